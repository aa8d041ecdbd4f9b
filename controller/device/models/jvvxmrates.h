// Sampling-rate and cycle arithmetic of the instrument models, kept apart from any I/O so that
// the searches can be checked number by number. Everything is single precision, as the
// instrument computes it; every rate or count the instrument reported is checked before it
// divides anything.
#pragma once

#include <cstdint>

namespace yrk::vxmrate
{

// The measuring cycle is set in steps of 0.05 s, from one step up to 1200 steps (60 s).
constexpr float kCycleStep = 0.05f;
constexpr int kMaxCycleSteps = 1200;
constexpr int kMaxMultiplier = 999;

// The instrument samples at its maximum rate M divided by a whole number k.
// k = max(1, trunc(floor(M / r))); 0 when M or r is not a usable (positive, finite) rate.
// Huge quotients are clamped so that nothing overflows.
int64_t RateDivisor(float maxRate, float rate);

// R(r) = M / k, the rate the instrument really samples at; 0 when no rate is usable.
float AchievableRate(float maxRate, float rate);

// A measuring cycle (seconds) and the multiplier of the memory time base.
struct CycleChoice
{
    float cycle = 0.0f;
    int multiplier = 0;
};

enum class CycleResult
{
    Ok,
    Unusable,      // a rate, duration or memory size that cannot take part in a division
    MemoryTooSmall // the memory cannot hold the duration at that rate
};

// Cycle and multiplier for a sampling of duration d at rate r on the models that set their
// sampling by cycle and multiplier (memory m samples per signal, maximum rate M).
CycleResult ChooseSamplingCycle(float maxRate, uint32_t memory, float rate, float duration,
                                CycleChoice& out);

// Cycle and multiplier for a recording rate r outside the sampling mode; q is the decimation
// that follows from them (the rate becomes M / q).
CycleResult ChooseRecordingCycle(float maxRate, uint32_t memory, float rate, CycleChoice& out,
                                 int64_t& decimation);

// trunc(ceil(j * c * x)) + 1: the decimation at which m samples cover j cycles of c seconds.
int64_t CycleDecimation(int multiplier, float cycle, float memoryRatio);

} // namespace yrk::vxmrate
