// The VXM12 and the VXM240 sample into their memory at the maximum rate divided by a whole
// number that follows from the measuring cycle ("CYCL") and the time-base multiplier ("GMUL"):
// the memory holds one multiplier's worth of cycles. Both models share this code.
#include "controller/device/models/jvvxmbase.h"
#include "controller/device/models/jvvxmrates.h"

#include <algorithm>
#include <bitset>
#include <cmath>

namespace yrk
{

namespace
{

struct FilterRow
{
    int index;
    double cutoff;
};

// Cut-off frequency (Hz) of each filter of the two models.
constexpr FilterRow kCutoffs[] = {
    {1, 10000}, {2, 2000}, {3, 9200}, {4, 60},   {5, 18000}, {6, 6000}, {7, 2800},
    {8, 1400},  {9, 700},  {10, 350}, {11, 175}, {12, 87.5}, {13, 30},
};

// The narrowest filter whose cut-off is not below the frequency, by ascending cut-off.
constexpr FilterRow kByCutoff[] = {
    {13, 30},  {4, 60},   {12, 87.5}, {11, 175}, {10, 350},  {9, 700},   {8, 1400},
    {2, 2000}, {7, 2800}, {6, 6000},  {3, 9200}, {1, 10000}, {5, 18000},
};

// Two decimals are enough because cycles are multiples of 0.05 s, and FromCDouble writes a decimal
// point in every locale: three steps give "CYCL 0.15".
wxString CycleText(float cycle)
{
    return "CYCL " + wxString::FromCDouble(cycle, 2);
}

} // namespace

double JVVXMBase::CycleModelCutoff(int filter)
{
    for (const FilterRow& row : kCutoffs)
        if (row.index == filter)
            return row.cutoff;
    return 0.0;
}

// Takes the first row that is high enough, so kByCutoff must stay in ascending order: 100 Hz
// passes over 30, 60 and 87.5 and stops at 175, filter 11. Above 18000 Hz no row fits and the
// result is 0.
int JVVXMBase::CycleModelFilterIndex(float frequency)
{
    for (const FilterRow& row : kByCutoff)
        if (frequency <= row.cutoff)
            return row.index;
    return 0;
}

// Only the first letter of each name counts, in lower case, and names that share it set the same
// bit. "u1" and "i1" give 16 + 8, sent as "SSAM 24"; an empty list sends "SSAM 0".
bool JVVXMBase::SendSignalMask(const wxArrayString& signals)
{
    int32_t mask = 0;
    for (const wxString& s : signals)
    {
        if (s.empty())
            continue;
        switch (static_cast<char>(s[0].GetValue()))
        {
        case 'i':
            mask |= 1 << 3;
            break;
        case 'u':
            mask |= 1 << 4;
            break;
        case 'p':
            mask |= 1 << 5;
            break;
        default:
            break;
        }
    }
    return Send(wxString::Format("SSAM %i", mask)) >= 0;
}

// Divides the reported memory by the words the selected signals take together: 12000 words, a mask
// of 24 (two bits) and a factor of 2 give 12000 / (2 * 2) = 3000. An empty mask counts as one
// signal, which keeps the divisor above zero as long as signalFactor is not 0. A failed query
// gives 0, which the cycle searches reject as unusable.
uint32_t JVVXMBase::QueryMemoryPerSignal(uint32_t signalFactor)
{
    int32_t memory = 0;
    int32_t signals = 0;
    if (QueryInt("GMEM?", memory) != 0 || QueryInt("SSAM?", signals) != 0 || memory <= 0)
        return 0;
    const uint32_t count =
        static_cast<uint32_t>(std::bitset<32>(static_cast<uint32_t>(signals)).count());
    return static_cast<uint32_t>(memory) / (signalFactor * std::max<uint32_t>(1, count));
}

int JVVXMBase::QueryFreezeState()
{
    int32_t frozen = 0;
    if (QueryInt("FRZ?", frozen) != 0)
        return -1;
    return frozen == 1 ? 3 : 1;
}

// With a maximum rate of 100, a memory of 100, rate 10 and duration 5, the divisor is 10 and the
// search lengthens to 180 cycles of 0.05 s, sent as "CYCL 0.05" and then "GMUL 180".
bool JVVXMBase::ConfigureCycleSampling(float rate, float duration)
{
    ClearFailure();
    const uint32_t memory = QuerySamplingMemory();
    const float maxRate = static_cast<float>(GetMaxSamplingRate());
    vxmrate::CycleChoice choice;
    switch (vxmrate::ChooseSamplingCycle(maxRate, memory, rate, duration, choice))
    {
    case vxmrate::CycleResult::Unusable:
        return Fail(wxString::Format("sampling memory %u, maximum rate %g, rate %g or duration %g "
                                     "cannot be used",
                                     memory, maxRate, rate, duration));
    case vxmrate::CycleResult::MemoryTooSmall:
        return Fail(wxString::Format("the sampling memory (%u) cannot hold %g s at %g samples/s",
                                     memory, duration, rate));
    case vxmrate::CycleResult::Ok:
        break;
    }
    if (!SendStep(CycleText(choice.cycle)))
        return false;
    return SendStep(wxString::Format("GMUL %i", choice.multiplier));
}

bool JVVXMBase::SetCycleRecordingRate(float& rate)
{
    ClearFailure();
    const uint32_t memory = QuerySamplingMemory();
    const float maxRate = static_cast<float>(GetMaxSamplingRate());
    const int64_t divisor = vxmrate::RateDivisor(maxRate, rate);
    if (divisor == 0)
        return Fail(wxString::Format("maximum rate %g or rate %g cannot be used", maxRate, rate));
    int mode = -1;
    if (!QueryMeasuringMode(mode))
        return Fail("\"MODE?\" was not answered");

    int multiplier = 0;
    if (mode == 4)
    {
        // In this mode the divisor itself is the multiplier: a maximum rate of 1000 and a wanted
        // 300 give 3, so 333.3 is expected.
        multiplier = static_cast<int>(std::min<int64_t>(divisor, vxmrate::kMaxMultiplier));
        rate = maxRate / static_cast<float>(multiplier);
    }
    else
    {
        vxmrate::CycleChoice choice;
        int64_t decimation = 0;
        // The divisor was checked above, so only a memory of 0 can fail here; mode 4 does not use
        // the memory.
        if (vxmrate::ChooseRecordingCycle(maxRate, memory, rate, choice, decimation) !=
            vxmrate::CycleResult::Ok)
            return Fail(wxString::Format("sampling memory %u cannot be used", memory));
        if (!SendStep(CycleText(choice.cycle)))
            return false;
        multiplier = choice.multiplier;
        rate = maxRate / static_cast<float>(decimation);
    }
    // The instrument refuses nothing here that "GFRQ?" would not show.
    Send(wxString::Format("GMUL %i", multiplier));
    float reported = 0.0f;
    // From here on rate holds the computed value, so after a failure the caller no longer has its
    // requested one.
    if (QueryFloat("GFRQ?", reported) != 0)
        return Fail("\"GFRQ?\" was not answered");
    if (!std::isfinite(reported) || reported <= 0.0f)
        return Fail(wxString::Format("\"GFRQ?\" reported the rate %g", reported));
    rate = reported;
    return true;
}

} // namespace yrk
