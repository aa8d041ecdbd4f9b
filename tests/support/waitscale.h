// The limits of the tests' bounded waits, stretched on a slow run: JUVANO_TEST_WAIT_SCALE (a
// factor of at least 1; scripts/test-sanitizers sets it, as its builds run many times slower)
// multiplies every limit, so that a slow build gets the time a normal one needs while the limits
// of a normal run stay as they are. Every wait of a test takes its limit from here.
#pragma once

#include <chrono>
#include <cstdlib>

namespace yrk::test
{

// The factor; 1 when JUVANO_TEST_WAIT_SCALE is unset or not a number above 1.
inline double WaitScale()
{
    static const double scale = []
    {
        const char* text = std::getenv("JUVANO_TEST_WAIT_SCALE");
        const double factor = text ? std::strtod(text, nullptr) : 1.0;
        return factor > 1.0 ? factor : 1.0;
    }();
    return scale;
}

// A wait's limit as this run allows it.
template <typename Rep, typename Period>
std::chrono::milliseconds Scaled(std::chrono::duration<Rep, Period> limit)
{
    // Rounded up: a limit below a millisecond must not become no wait at all.
    const std::chrono::duration<double, std::milli> stretched =
        std::chrono::duration<double, std::milli>(limit) * WaitScale();
    return std::chrono::ceil<std::chrono::milliseconds>(stretched);
}

inline int ScaledMs(int ms)
{
    return static_cast<int>(Scaled(std::chrono::milliseconds(ms)).count());
}

inline int ScaledSeconds(int seconds)
{
    return static_cast<int>(Scaled(std::chrono::seconds(seconds)).count() / 1000);
}

// The moment a wait of that limit, begun now, gives up.
template <typename Rep, typename Period>
std::chrono::steady_clock::time_point DeadlineIn(std::chrono::duration<Rep, Period> limit)
{
    return std::chrono::steady_clock::now() + Scaled(limit);
}

} // namespace yrk::test
