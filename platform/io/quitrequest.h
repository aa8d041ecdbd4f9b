// The program's quit, as every wait on the instrument sees it. A quit signal's handler (and the
// close of the last window) raises it; from then on every timed wait of a transport ends as if
// its time had run out, on every thread at once, so that no exchange under way holds the quit
// for an instrument's time-out. Raising it is async-signal-safe: a lock-free atomic, nothing else.
#pragma once

namespace yrk
{

class QuitRequest
{
public:
    static void Raise() noexcept;
    static bool IsRaised() noexcept;
    // For a process that goes on after a quit it made itself (a test's own windows).
    static void Lower() noexcept;
};

} // namespace yrk
