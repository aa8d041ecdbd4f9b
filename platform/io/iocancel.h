// What may cut a transport's waits short. The I/O layer only asks whether its waits are
// cancelled; who decides that (a worker's stop, the program's end, an instrument found silent)
// is the device layer's business.
#pragma once

namespace yrk
{

class wxIOCancel
{
public:
    virtual ~wxIOCancel() = default;
    // Once true, every wait of a transport that sees it ends as if its time had run out.
    virtual bool IsCancelled() const = 0;
};

} // namespace yrk
