// The program's end, as every wait on the instrument sees it: raised once a quit can no longer be
// turned back (after the quit's own save, at a quit signal, at a forced shut-down). From then on
// every wait of the device layer ends at once, on every thread, and nothing goes to the
// instrument but the goodbye. Raising it is async-signal-safe: a lock-free atomic, nothing else.
#pragma once

namespace yrk
{

class VXMProgramEnd
{
public:
    static void Raise() noexcept;
    static bool IsRaised() noexcept;
    // A quit that was turned back after all (a process that goes on: a test's own windows).
    static void Lower() noexcept;
};

} // namespace yrk
