/*
 * Drives an instrument with up to four measuring groups, whose top sampling rate depends on the
 * filters set and whose memory is shared among the channels. Both set-ups, ConfigureSampling and
 * SetRecordingRate, run the same chain: BeginSetup finds memory and top rate, the wanted rate is
 * turned into an achievable one, HoldsCycles checks the memory, ProgramTimeBase sets and verifies
 * the time base, and QueryRate reads back the result. The first failing step ends the chain and
 * leaves its reason through Fail. Commands already sent are not taken back.
 */
#include "controller/device/models/jvvxm360.h"
#include "controller/device/models/jvvxmrates.h"

#include <algorithm>
#include <cmath>

namespace yrk
{

namespace
{

// Rows must stay in descending order of cut-off, because GetFilterIndex stops at the first cut-off
// below the frequency. FindFilter compares the stored index and not the position, so gaps such as
// 8 or 13 simply give null.
struct FilterRow
{
    int index;
    double cutoff;
    double value;
};

// Cut-off (Hz) and the frequency belonging to each filter (Hz; callers double it for the
// sampling rate). Indexes missing here have no filter.
constexpr FilterRow kFilters[] = {
    {1, 270000, 375000}, {2, 150000, 750000}, {3, 138000, 249000}, {4, 90000, 187500},
    {5, 42000, 93750},   {6, 30000, 15000},   {7, 21000, 46875},   {9, 11000, 23437.5},
    {10, 10000, 50000},  {11, 9200, 16600},   {12, 6000, 12500},   {14, 2800, 6250},
    {16, 2000, 10000},   {17, 1400, 3125},    {20, 700, 1562.5},   {22, 350, 750},
    {23, 175, 390.625},  {24, 87.5, 195.313}, {25, 60, 200},       {26, 30, 150},
};

const FilterRow* FindFilter(int filter)
{
    for (const FilterRow& row : kFilters)
        if (row.index == filter)
            return &row;
    return nullptr;
}

// The fastest rate of the instrument, and the rate with any filter set.
constexpr double kTopRate = 3000000.0;
constexpr double kFilteredRate = 1500000.0;
constexpr double kNarrowFilteredRate = 100000.0;

// Wirings that use the second channel of a group.
bool WiringUsesSecondGroup(int32_t w)
{
    return (w >= 1 && w <= 5) || w == 10 || w == 15;
}

// The memory is set by the time base "GBAS" (seconds per 200 samples), checked by "GFRQ?".
constexpr float kTimeBaseSamples = 200.0f;
// Absolute, in seconds. It has to absorb the rounding of the sent text to six decimals: at 1500000
// samples/s the base 0.00013333 goes out as 0.000133.
constexpr float kTimeBaseTolerance = 0.00001f;
// From 1 sample/s upwards neighbouring float values lie further apart than this, so the reported
// rate has to match exactly.
constexpr float kRateTolerance = 0.0000001f;
// The memory must hold 1.7 measuring cycles.
constexpr float kCyclesInMemory = 1.7f;

} // namespace

JVVXM360::JVVXM360(const DeviceData& data) : JVVXMBase(data)
{
}

int JVVXM360::GetQueryChannelCount()
{
    // The per-channel queries of the base class follow this count: they ask for indexes 0 to 3 in
    // one line and expect 16 bytes back.
    return 4;
}

double JVVXM360::QueryFilterCutoff(int group)
{
    return QueryFilterProperty(wxString::Format("FILT? %i", group), true);
}

double JVVXM360::QueryFilterSamplingRate(int group)
{
    return QueryFilterProperty(wxString::Format("FILT? %i", group), false);
}

double JVVXM360::GetFilterCutoff(int filter)
{
    const FilterRow* row = FindFilter(filter);
    return row ? row->cutoff : 0.0;
}

double JVVXM360::GetSamplingRateForFilter(int filter)
{
    const FilterRow* row = FindFilter(filter);
    return row ? row->value : 0.0;
}

int JVVXM360::GetFilterIndex(float frequency)
{
    // From the widest filter down: a frequency above a cut-off takes the filter before it.
    int chosen = 0;
    // For 100000 the rows 1, 2 and 3 are passed, then 100000 > 90000 returns 3. Above 270000 the
    // result is 0, no filter; at 30 or below it is the last row, 26. A frequency equal to a
    // cut-off takes that row.
    for (const FilterRow& row : kFilters)
    {
        if (frequency > row.cutoff)
            return chosen;
        chosen = row.index;
    }
    return chosen;
}

int JVVXM360::QueryWiring(int channel)
{
    int32_t w0 = 0;
    int32_t w1 = 0;
    if (QueryInt("WIRE? 0", w0) != 0 || QueryInt("WIRE? 1", w1) != 0)
        return -1;
    if (channel == 1)
        return 0;
    // Channels 1 to 4 follow the first wiring, higher ones the second, whose groups are numbered
    // from 2. Channel 6 becomes n = 2 with base 2, so it gives 3 when the second wiring is 10 and
    // 2 otherwise.
    const int32_t w = channel <= 4 ? w0 : w1;
    const int n = channel <= 4 ? channel : channel - 4;
    const int base = channel <= 4 ? 0 : 2;
    switch (n)
    {
    case 2:
        return w == 10 ? base + 1 : base;
    case 3:
        return (w == 2 || w == 15) ? base + 1 : base;
    case 4:
        return (w != 0 && w != 15) ? base + 1 : base;
    default:
        return 0;
    }
}

bool JVVXM360::IsSamplingRateAllowed(double rate)
{
    return rate <= kTopRate;
}

// The VXM360 samples every signal of every channel at once.
bool JVVXM360::SetSampledSignals(const wxArrayString& /*signals*/)
{
    return true;
}

double JVVXM360::GetMaxSamplingRateForFilter(int filter)
{
    // A negative index gives -1, which wins the minimum in GetMaxSamplingRate and makes BeginSetup
    // fail.
    if (filter < 0)
        return -1.0;
    if (filter == 0)
        return kTopRate;
    if (filter <= 9)
        return kFilteredRate;
    return kNarrowFilteredRate;
}

// The fastest rate that the filters of all groups in use allow.
double JVVXM360::GetMaxSamplingRate()
{
    std::vector<int> groups{0};
    int32_t w = 0;
    if (QueryInt("WIRE? 0", w) == 0)
    {
        if (WiringUsesSecondGroup(w))
            groups.push_back(1);
        if (QueryInt("WIRE? 1", w) == 0)
        {
            // An answer of -1 leaves out groups 2 and 3, since WiringUsesSecondGroup is false for
            // it too.
            if (w != -1)
                groups.push_back(2);
            if (WiringUsesSecondGroup(w))
                groups.push_back(3);
        }
    }
    double rate = kTopRate;
    for (int g : groups)
    {
        int32_t filter = 0;
        // One unanswered filter makes the whole result -1.0: a rate taken from the remaining
        // groups could be too high for this one.
        if (QueryInt(wxString::Format("FILT? %i", g), filter) != 0)
            return -1.0;
        // The slowest group decides: filters 0 and 12 allow 3000000 and 100000, so the result is
        // 100000.
        rate = std::min(rate, GetMaxSamplingRateForFilter(filter));
    }
    return rate;
}

uint32_t JVVXM360::QuerySamplingMemory()
{
    int32_t memory = 0;
    if (QueryInt("GMEM?", memory) != 0 || memory <= 0)
        return 0;
    std::vector<int> channels;
    GetChannelList(channels);
    // Channels 1 to 4 and the higher ones are counted apart, and the fuller side sets the share.
    // With channels 1, 2, 3 and 5 and an answer of 2400000, that is 2400000 / 8 / 3 = 100000
    // samples.
    const auto low = std::count_if(channels.begin(), channels.end(), [](int c) { return c <= 4; });
    const auto high = static_cast<long>(channels.size()) - low;
    const long larger = std::max<long>(low, high);
    // Without any power channel there is nothing to share the memory among.
    if (larger == 0)
        return 0;
    return static_cast<uint32_t>((memory / 8) / larger);
}

bool JVVXM360::BeginSetup(uint32_t& memory, float& maxRate)
{
    ClearFailure();
    if (!SendStep("FRZ OFF"))
        return false;
    // A memory of 0, from a failed query or no channels, is not refused here; HoldsCycles turns it
    // down later.
    memory = QuerySamplingMemory();
    maxRate = static_cast<float>(GetMaxSamplingRate());
    // Written as a negation so that a NaN would fail as well as -1.
    if (!(maxRate > 0.0f))
        return Fail("the maximum sampling rate could not be asked");
    return true;
}

bool JVVXM360::HoldsCycles(uint32_t memory, float achievable, float cycle)
{
    // The same as memory >= 1.7 * cycle * rate: 0.1 s at 100000 samples/s needs about 17000
    // samples. The callers make sure that the rate is positive.
    if ((static_cast<float>(memory) / kCyclesInMemory) / cycle >= achievable)
        return true;
    return Fail(wxString::Format("the sampling memory (%u) cannot hold 1.7 cycles at %g samples/s",
                                 memory, achievable));
}

bool JVVXM360::ProgramTimeBase(float achievable)
{
    const float timeBase = kTimeBaseSamples / achievable;
    // FromCDouble writes a decimal point whatever the user's locale, as the command needs; the
    // wxString::Format texts are only messages.
    if (!SendStep("FRZ ON") || !SendStep("FRZ OFF") ||
        !SendStep("GBAS " + wxString::FromCDouble(timeBase, 6)))
        return false;
    // The result is not looked at, because the \"GBAS?\" check that follows decides whether the
    // step worked.
    WaitOperationComplete();
    float base = 0.0f;
    if (QueryFloat("GBAS?", base) != 0)
        return Fail("\"GBAS?\" was not answered");
    if (std::fabs(base - timeBase) > kTimeBaseTolerance)
        return Fail(wxString::Format("\"GBAS?\" reported %g instead of %g", base, timeBase));
    return true;
}

bool JVVXM360::QueryRate(float& reported)
{
    // Both questions are asked before either result is tested. A failed query leaves the value
    // alone, so the last answer that came is kept.
    const bool first = QueryFloat("GFRQ?", reported) == 0;
    const bool second = QueryFloat("GFRQ?", reported) == 0;
    // Without any answer the instrument's rate is unknown: that is no success.
    if (!first && !second)
        return Fail("\"GFRQ?\" was not answered");
    return true;
}

bool JVVXM360::ConfigureSampling(float rate, float duration)
{
    uint32_t memory = 0;
    float maxRate = 0.0f;
    if (!BeginSetup(memory, maxRate))
        return false;
    // A rate that is too high is refused here, whereas SetRecordingRate lowers it to the maximum.
    if (rate > maxRate)
        return Fail(wxString::Format("the rate %g is above the maximum rate %g", rate, maxRate));
    const float achievable = vxmrate::AchievableRate(maxRate, rate);
    // A NaN duration has to be stopped here, since the memory comparison below would be false for
    // it and let it pass.
    if (achievable <= 0.0f || !std::isfinite(duration))
        return Fail(
            wxString::Format("the rate %g or the duration %g cannot be used", rate, duration));
    if (static_cast<float>(memory) < achievable * duration)
        return Fail(wxString::Format("the sampling memory (%u) cannot hold %g s at %g samples/s",
                                     memory, duration, achievable));
    const float cycle = vxmrate::kCycleStep;
    if (!HoldsCycles(memory, achievable, cycle) ||
        !SendStep("CYCL " + wxString::FromCDouble(cycle, 2)) || !ProgramTimeBase(achievable))
        return false;
    float reported = 0.0f;
    if (!QueryRate(reported))
        return false;
    if (std::fabs(reported - achievable) > kRateTolerance)
        return Fail(wxString::Format("\"GFRQ?\" reported %g instead of %g", reported, achievable));
    return true;
}

bool JVVXM360::SetRecordingRate(float& rate)
{
    uint32_t memory = 0;
    float maxRate = 0.0f;
    if (!BeginSetup(memory, maxRate))
        return false;
    // The caller's variable changes here already, so after a later failure it may hold the lowered
    // rate.
    rate = std::min(rate, maxRate);
    const float achievable = vxmrate::AchievableRate(maxRate, rate);
    if (achievable <= 0.0f)
        return Fail(wxString::Format("the rate %g cannot be used", rate));
    // The cycle already set in the instrument is kept and only checked against the memory;
    // ConfigureSampling sends its own.
    float cycle = 0.0f;
    if (QueryFloat("CYCL?", cycle) != 0)
        return Fail("\"CYCL?\" was not answered");
    if (!std::isfinite(cycle) || cycle <= 0.0f)
        return Fail(wxString::Format("\"CYCL?\" reported the cycle %g", cycle));
    if (!HoldsCycles(memory, achievable, cycle) || !ProgramTimeBase(achievable))
        return false;
    float reported = 0.0f;
    if (!QueryRate(reported))
        return false;
    if (!std::isfinite(reported) || reported <= 0.0f)
        return Fail(wxString::Format("\"GFRQ?\" reported the rate %g", reported));
    // The caller gets the rate the instrument reports, which need not equal the achievable one:
    // only a finite, positive value is required.
    rate = reported;
    return true;
}

bool JVVXM360::SetSamplingMode()
{
    return Send("MODE 0") >= 0;
}

bool JVVXM360::SetSamplingRunning(bool on)
{
    return Send(wxString::Format("TCTL %i", on ? 1 : 0)) >= 0;
}

int JVVXM360::QuerySamplingState()
{
    // The state is passed on as reported; -1 stands for no answer.
    int32_t state = 0;
    if (QueryInt("TSTA?", state) != 0)
        return -1;
    return state;
}

} // namespace yrk
