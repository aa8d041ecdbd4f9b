// The VXM360 model.
#pragma once

#include "controller/device/models/jvvxmbase.h"

namespace yrk
{

class JVVXM360 : public JVVXMBase
{
public:
    JVVXM360() = default;
    explicit JVVXM360(const DeviceData& data);
    ~JVVXM360() override = default;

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
    double GetMaxSamplingRateForFilter(int filter) override;
    bool ConfigureSampling(float rate, float duration) override;
    bool SetRecordingRate(float& rate) override;
    bool SetSamplingMode() override;
    bool SetSamplingRunning(bool on) override;
    int QuerySamplingState() override;
    uint32_t QuerySamplingMemory() override;

private:
    // "FRZ OFF", the memory and the maximum rate, as both set-ups begin.
    bool BeginSetup(uint32_t& memory, float& maxRate);
    // The memory must hold 1.7 measuring cycles at the rate.
    bool HoldsCycles(uint32_t memory, float achievable, float cycle);
    // Restarts the memory with the time base of the rate and checks it ("GBAS?").
    bool ProgramTimeBase(float achievable);
    // The rate the instrument reports ("GFRQ?" is asked twice; one answer is enough).
    bool QueryRate(float& reported);
};

} // namespace yrk
