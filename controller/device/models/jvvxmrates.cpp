#include "controller/device/models/jvvxmrates.h"

#include <cmath>
#include <limits>

namespace yrk::vxmrate
{

namespace
{

// Bound for whole numbers made from floats, far above any divisor the instrument can use and
// far below the point where the conversion to a 64-bit integer would overflow.
constexpr float kWholeLimit = 1.0e15f;

bool Usable(float v)
{
    return std::isfinite(v) && v > 0.0f;
}

int64_t TruncClamped(float v)
{
    if (std::isnan(v))
        return 0;
    if (v > kWholeLimit)
        return static_cast<int64_t>(kWholeLimit);
    if (v < -kWholeLimit)
        return -static_cast<int64_t>(kWholeLimit);
    return static_cast<int64_t>(std::trunc(v));
}

} // namespace

int64_t RateDivisor(float maxRate, float rate)
{
    if (!Usable(maxRate) || !Usable(rate))
        return 0;
    const int64_t k = TruncClamped(std::floor(maxRate / rate));
    return k < 1 ? 1 : k;
}

float AchievableRate(float maxRate, float rate)
{
    const int64_t k = RateDivisor(maxRate, rate);
    if (k == 0)
        return 0.0f;
    return maxRate / static_cast<float>(k);
}

int64_t CycleDecimation(int multiplier, float cycle, float memoryRatio)
{
    return TruncClamped(std::ceil(static_cast<float>(multiplier) * cycle * memoryRatio)) + 1;
}

CycleResult ChooseSamplingCycle(float maxRate, uint32_t memory, float rate, float duration,
                                CycleChoice& out)
{
    const int64_t k = RateDivisor(maxRate, rate);
    if (k == 0 || memory == 0 || !std::isfinite(duration) || duration < 0.0f)
        return CycleResult::Unusable;
    const float x = maxRate / static_cast<float>(memory);
    if (TruncClamped(std::ceil(x * duration)) > k)
        return CycleResult::MemoryTooSmall;

    // The shortest cycle for which some multiplier covers the duration.
    int found = 0;
    int j = 0;
    for (int i = 1; i <= kMaxCycleSteps && found == 0; ++i)
    {
        const float c = static_cast<float>(i) * kCycleStep;
        for (int jj = 1; jj <= kMaxMultiplier; ++jj)
        {
            if (static_cast<float>(jj) * c > duration)
            {
                found = i;
                j = jj;
                break;
            }
        }
    }
    if (found == 0)
    {
        out = {60.0f, 1000};
        return CycleResult::Ok;
    }
    float c = static_cast<float>(found) * kCycleStep;
    if (CycleDecimation(j, c, x) > k)
    {
        // The memory at that rate does not reach one multiplier further: one step shorter.
        if (found > 1)
            c = static_cast<float>(found - 1) * kCycleStep;
        out = {c, j};
        return CycleResult::Ok;
    }
    // Lengthen as far as the rate allows: the last pair before the decimation exceeds k.
    for (int i = found; i <= kMaxCycleSteps; ++i)
    {
        const float ci = static_cast<float>(i) * kCycleStep;
        for (int jj = 1; jj <= kMaxMultiplier; ++jj)
        {
            if (CycleDecimation(jj, ci, x) > k)
            {
                // jj is never 1 here (the pair at the found cycle stayed within k), but a
                // multiplier of 0 must never reach the instrument.
                out = {ci, jj > 1 ? jj - 1 : 1};
                return CycleResult::Ok;
            }
        }
    }
    out = {60.0f, 1000};
    return CycleResult::Ok;
}

CycleResult ChooseRecordingCycle(float maxRate, uint32_t memory, float rate, CycleChoice& out,
                                 int64_t& decimation)
{
    const int64_t k = RateDivisor(maxRate, rate);
    if (k == 0 || memory == 0)
        return CycleResult::Unusable;
    const float x = maxRate / static_cast<float>(memory);
    CycleChoice choice{60.0f, 1000};
    bool done = false;
    for (int i = 1; i <= kMaxCycleSteps && !done; ++i)
    {
        const float c = static_cast<float>(i) * kCycleStep;
        for (int jj = 1; jj <= kMaxMultiplier; ++jj)
        {
            if (CycleDecimation(jj, c, x) > k)
            {
                if (jj > 1)
                    choice = {c, jj - 1};
                else if (i > 1)
                    choice = {static_cast<float>(i - 1) * kCycleStep, kMaxMultiplier};
                else
                    choice = {kCycleStep, 1};
                done = true;
                break;
            }
        }
    }
    out = choice;
    decimation = CycleDecimation(choice.multiplier, choice.cycle, x);
    return CycleResult::Ok;
}

} // namespace yrk::vxmrate
