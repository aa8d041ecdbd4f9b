// Time-outs of the I/O layer run on the monotonic clock: a change of the wall
// clock never stretches or cuts a wait.
#pragma once

#include <chrono>

namespace yrk
{

class Deadline
{
public:
    using Clock = std::chrono::steady_clock;
    // A negative time-out never expires.
    explicit Deadline(long timeoutMs)
        : m_unlimited(timeoutMs < 0), m_end(Clock::now() + std::chrono::milliseconds(timeoutMs))
    {
    }
    bool Expired() const { return !m_unlimited && Clock::now() >= m_end; }
    // Milliseconds left, rounded up so that a wait never ends before the deadline;
    // -1 when unlimited.
    long RemainingMs() const
    {
        if (m_unlimited)
            return -1;
        const auto left = m_end - Clock::now();
        if (left <= Clock::duration::zero())
            return 0;
        return static_cast<long>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }

private:
    bool m_unlimited;
    Clock::time_point m_end;
};

} // namespace yrk
