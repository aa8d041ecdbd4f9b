// Cycle and multiplier searches of the models that sample by measuring cycle, with the
// numbers worked out by hand (first row) and in an independent single-precision script.
#include "controller/device/models/jvvxmrates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace yrk::vxmrate;

namespace
{

constexpr float kMax240 = 49342.105469f;
constexpr float kMax12 = 99378.882813f;

struct SamplingCase
{
    float maxRate;
    uint32_t memory;
    float rate;
    float duration;
    CycleResult result;
    float cycle;
    int multiplier;
};

} // namespace

TEST(SamplingCycle, ChoosesTheLongestCycleTheMemoryHoldsAtTheRate)
{
    const SamplingCase cases[] = {
        // k = 49, x = 4.934: the multiplier grows until one more would exceed the divisor.
        {kMax240, 10000, 1000, 1, CycleResult::Ok, 0.05f, 194},
        {kMax240, 10000, 100, 10, CycleResult::Ok, 0.10f, 997},
        // At the maximum rate the divisor is 1: the first cycle covering the duration stays.
        {kMax240, 10000, kMax240, 0.1f, CycleResult::Ok, 0.05f, 3},
        {kMax12, 100000, 5000, 2, CycleResult::Ok, 0.05f, 362},
        {kMax240, 10000, 1, 100, CycleResult::Ok, 10.05f, 995},
        // 1.5 s at 10000/s needs 15000 samples of a 10000-sample memory.
        {kMax240, 10000, 10000, 1.5f, CycleResult::MemoryTooSmall, 0, 0},
    };
    for (const SamplingCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " duration " << c.duration);
        CycleChoice choice;
        ASSERT_EQ(ChooseSamplingCycle(c.maxRate, c.memory, c.rate, c.duration, choice), c.result);
        if (c.result != CycleResult::Ok)
            continue;
        EXPECT_FLOAT_EQ(choice.cycle, c.cycle);
        EXPECT_EQ(choice.multiplier, c.multiplier);
        // What the instrument then records: j cycles at M / q fit the memory.
        const int64_t q = CycleDecimation(choice.multiplier, choice.cycle, c.maxRate / c.memory);
        EXPECT_LE(choice.multiplier * choice.cycle * (c.maxRate / q), c.memory * 1.0001f);
    }
}

TEST(SamplingCycle, RefusesWhatCannotTakePartInADivision)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct
    {
        float maxRate;
        uint32_t memory;
        float rate;
        float duration;
    } cases[] = {
        {kMax240, 10000, 0, 1},      {kMax240, 10000, -5, 1},    {kMax240, 0, 1000, 1},
        {-1, 10000, 1000, 1},        {0, 10000, 1000, 1},        {kMax240, 10000, nan, 1},
        {kMax240, 10000, 1000, nan}, {kMax240, 10000, 1000, -1}, {kMax240, 10000, inf, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.maxRate << " " << c.memory << " " << c.rate << " " << c.duration);
        CycleChoice choice;
        EXPECT_EQ(ChooseSamplingCycle(c.maxRate, c.memory, c.rate, c.duration, choice),
                  CycleResult::Unusable);
        int64_t q = 0;
        EXPECT_EQ(ChooseRecordingCycle(c.maxRate, c.memory, c.rate, choice, q),
                  c.memory == 0 || !(c.rate > 0) || !(c.maxRate > 0) || std::isinf(c.rate)
                      ? CycleResult::Unusable
                      : CycleResult::Ok);
    }
}

TEST(RecordingCycle, PicksCycleMultiplierAndDecimation)
{
    struct
    {
        float maxRate;
        uint32_t memory;
        float rate;
        float cycle;
        int multiplier;
        int64_t decimation;
    } cases[] = {
        {kMax240, 10000, 1000, 0.05f, 194, 49},
        {kMax240, 10000, 50, 0.20f, 998, 986},
        // The fastest rate: the very first pair already exceeds the divisor 1.
        {kMax12, 100000, kMax12, 0.05f, 1, 2},
        // Far below what any cycle reaches: the longest cycle and multiplier.
        {kMax240, 10000, 0.001f, 60.0f, 1000, 296054},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate);
        CycleChoice choice;
        int64_t q = 0;
        ASSERT_EQ(ChooseRecordingCycle(c.maxRate, c.memory, c.rate, choice, q), CycleResult::Ok);
        EXPECT_FLOAT_EQ(choice.cycle, c.cycle);
        EXPECT_EQ(choice.multiplier, c.multiplier);
        EXPECT_EQ(q, c.decimation);
    }
}

TEST(RateDivisor, WholeDivisorsOfTheMaximumRate)
{
    EXPECT_EQ(RateDivisor(3000000, 3000000), 1);
    EXPECT_EQ(RateDivisor(3000000, 5000000), 1); // above the maximum: the maximum itself
    EXPECT_EQ(RateDivisor(3000000, 1000000), 3);
    EXPECT_EQ(RateDivisor(3000000, 999999), 3);
    EXPECT_FLOAT_EQ(AchievableRate(3000000, 999999), 1000000);
    EXPECT_FLOAT_EQ(AchievableRate(3000000, 1100000), 1500000);
    // A tiny rate gives a huge divisor that must not overflow.
    EXPECT_GT(RateDivisor(3000000, 1e-30f), 0);
    EXPECT_EQ(RateDivisor(3000000, 0), 0);
    EXPECT_EQ(AchievableRate(-1, 1000), 0);
}
