// The VXM12 model.
#pragma once

#include "controller/device/models/jvvxmbase.h"

namespace yrk
{

// Works with a single measuring group, so the filter queries ignore their group argument and
// QueryWiring reports 0 for every channel. Sampling set-up goes through inherited cycle helpers,
// as in JVVXM240, but a sampled signal costs one memory word here instead of three, and a rate
// must stay below 99378.882813.
class JVVXM12 : public JVVXMBase
{
public:
    JVVXM12() = default;
    explicit JVVXM12(const DeviceData& data);
    ~JVVXM12() override = default;

    int GetQueryChannelCount() override;
    double QueryFilterCutoff(int group) override;
    double QueryFilterSamplingRate(int group) override;
    double GetFilterCutoff(int filter) override;
    double GetSamplingRateForFilter(int filter) override;
    int GetFilterIndex(float frequency) override;
    int QueryWiring(int channel) override;
    bool IsSamplingRateAllowed(double rate) override;
    bool SetSampledSignals(const wxArrayString& signals) override;
    double GetMaxSamplingRate() override;
    bool ConfigureSampling(float rate, float duration) override;
    bool SetRecordingRate(float& rate) override;
    bool SetSamplingMode() override;
    bool SetSamplingRunning(bool on) override;
    int QuerySamplingState() override;
    uint32_t QuerySamplingMemory() override;
};

} // namespace yrk
