/*
 * Answers the model-specific questions of an instrument with two measuring groups: its filter
 * table, its wiring and its sampling limits. The group number becomes part of each filter query,
 * and the filter index that comes back is turned into a frequency through the virtual lookups
 * defined here. Sampling set-up is handed to inherited cycle helpers.
 */
#include "controller/device/models/jvvxm240.h"

namespace yrk
{

namespace
{

// The frequency belonging to each filter (Hz); callers double it for the sampling rate.
double FilterValue(int filter)
{
    static const double kValues[] = {0,    50000, 3500,   16600, 200,     24000, 12500,
                                     6250, 3125,  1562.5, 750,   390.625, 195,   150};
    // Index 0 is only a placeholder in the table; it and indexes above 13 give 0.0, which also
    // keeps the array access in range.
    if (filter < 1 || filter > 13)
        return 0.0;
    return kValues[filter];
}

} // namespace

JVVXM240::JVVXM240(const DeviceData& data) : JVVXMBase(data)
{
}

int JVVXM240::GetQueryChannelCount()
{
    return 2;
}

double JVVXM240::QueryFilterCutoff(int group)
{
    return QueryFilterProperty(wxString::Format("FILT? %i", group), true);
}

double JVVXM240::QueryFilterSamplingRate(int group)
{
    return QueryFilterProperty(wxString::Format("FILT? %i", group), false);
}

double JVVXM240::GetFilterCutoff(int filter)
{
    return CycleModelCutoff(filter);
}

double JVVXM240::GetSamplingRateForFilter(int filter)
{
    return FilterValue(filter);
}

int JVVXM240::GetFilterIndex(float frequency)
{
    return CycleModelFilterIndex(frequency);
}

// Channels 3 and 4 take part in the second measuring group when the wiring makes one.
int JVVXM240::QueryWiring(int channel)
{
    int32_t wiring = 0;
    if (QueryInt("WIRE? 0", wiring) != 0)
        return -1;
    // With wiring 1, channel 3 gives 0 and channel 4 gives 1; with wiring 2 both give 1. Channels
    // 1 and 2 stay in group 0, and -1 means the wiring was not answered.
    if (channel == 3)
        return (wiring == 2 || wiring == 6 || wiring == 7) ? 1 : 0;
    if (channel == 4)
        return wiring != 0 ? 1 : 0;
    return 0;
}

bool JVVXM240::IsSamplingRateAllowed(double rate)
{
    // The limit itself is refused, unlike on the VXM360.
    return rate < GetMaxSamplingRate();
}

bool JVVXM240::SetSampledSignals(const wxArrayString& signals)
{
    return SendSignalMask(signals);
}

double JVVXM240::GetMaxSamplingRate()
{
    return 49342.105469;
}

bool JVVXM240::ConfigureSampling(float rate, float duration)
{
    return ConfigureCycleSampling(rate, duration);
}

bool JVVXM240::SetRecordingRate(float& rate)
{
    return SetCycleRecordingRate(rate);
}

bool JVVXM240::SetSamplingMode()
{
    return Send("MODE 4") >= 0;
}

bool JVVXM240::SetSamplingRunning(bool on)
{
    return Send(on ? "START" : "STOP") >= 0;
}

int JVVXM240::QuerySamplingState()
{
    return QueryFreezeState();
}

// Each sampled signal takes three memory words per sample.
uint32_t JVVXM240::QuerySamplingMemory()
{
    return QueryMemoryPerSignal(3);
}

} // namespace yrk
