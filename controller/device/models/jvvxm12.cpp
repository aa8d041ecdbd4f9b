#include "controller/device/models/jvvxm12.h"

namespace yrk
{

namespace
{

// The frequency belonging to each filter (Hz); callers double it for the sampling rate.
double FilterValue(int filter)
{
    static const double kValues[] = {0,    49689, 10000,  16600, 200,     25000,   12500,
                                     6250, 3125,  1562.5, 750,   390.625, 195.313, 150};
    if (filter < 1 || filter > 13)
        return 0.0;
    return kValues[filter];
}

} // namespace

JVVXM12::JVVXM12(const DeviceData& data) : JVVXMBase(data)
{
}

int JVVXM12::GetQueryChannelCount()
{
    return 1;
}

// The VXM12 has a single filter for all its inputs: the group is not part of the query.
double JVVXM12::QueryFilterCutoff(int /*group*/)
{
    return QueryFilterProperty("FILT?", true);
}

double JVVXM12::QueryFilterSamplingRate(int /*group*/)
{
    return QueryFilterProperty("FILT?", false);
}

double JVVXM12::GetFilterCutoff(int filter)
{
    return CycleModelCutoff(filter);
}

double JVVXM12::GetSamplingRateForFilter(int filter)
{
    return FilterValue(filter);
}

int JVVXM12::GetFilterIndex(float frequency)
{
    return CycleModelFilterIndex(frequency);
}

int JVVXM12::QueryWiring(int /*channel*/)
{
    return 0;
}

bool JVVXM12::IsSamplingRateAllowed(double rate)
{
    return rate < GetMaxSamplingRate();
}

bool JVVXM12::SetSampledSignals(const wxArrayString& signals)
{
    return SendSignalMask(signals);
}

double JVVXM12::GetMaxSamplingRate()
{
    return 99378.882813;
}

bool JVVXM12::ConfigureSampling(float rate, float duration)
{
    return ConfigureCycleSampling(rate, duration);
}

bool JVVXM12::SetRecordingRate(float& rate)
{
    return SetCycleRecordingRate(rate);
}

bool JVVXM12::SetSamplingMode()
{
    return Send("MODE 4") >= 0;
}

bool JVVXM12::SetSamplingRunning(bool on)
{
    return Send(on ? "START" : "STOP") >= 0;
}

int JVVXM12::QuerySamplingState()
{
    return QueryFreezeState();
}

// Each sampled signal takes one memory word per sample.
uint32_t JVVXM12::QuerySamplingMemory()
{
    return QueryMemoryPerSignal(1);
}

} // namespace yrk
