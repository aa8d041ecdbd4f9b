// The common base of the three instrument models: binary queries (answers as IEEE 488.2
// definite-length blocks after "FRMT 1") and the model differences as virtual operations.
#pragma once

#include "controller/device/settings/vxmconfigdevice.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace yrk
{

class JVVXMBase : public VXMConfigDevice
{
public:
    JVVXMBase() = default;
    explicit JVVXMBase(const DeviceData& data);
    ~JVVXMBase() override = default;

    // Model differences, in the order the instrument manual groups them.
    virtual int GetQueryChannelCount() = 0;
    virtual double QueryFilterCutoff(int group) = 0;
    virtual double QueryFilterSamplingRate(int group) = 0;
    virtual double GetFilterCutoff(int filter) = 0;
    virtual double GetSamplingRateForFilter(int filter) = 0;
    virtual int GetFilterIndex(float frequency) = 0;
    virtual int QueryWiring(int channel) = 0;
    virtual bool IsSamplingRateAllowed(double rate) = 0;
    virtual bool SetSampledSignals(const wxArrayString& signals) = 0;
    virtual double GetMaxSamplingRate() = 0;
    virtual double GetMaxSamplingRateForFilter(int filter);
    virtual bool ConfigureSampling(float rate, float duration) = 0;
    virtual bool SetRecordingRate(float& rate) = 0;
    virtual bool SetSamplingMode() = 0;
    virtual bool SetSamplingRunning(bool on) = 0;
    virtual int QuerySamplingState() = 0;
    virtual uint32_t QuerySamplingMemory() = 0;

    // Names under which the sampling panels call the same operations.
    bool SetSampledValues(const wxArrayString& signals) { return SetSampledSignals(signals); }
    bool ApplySamplingRate(float& rate) { return SetRecordingRate(rate); }

    // Binary queries.
    bool WriteRaw(const wxString& text, int count = -1);
    int QueryInt(const wxString& command, int32_t& value);
    int QueryFloat(const wxString& command, float& value);
    int QueryByte(const wxString& command, uint8_t& value);
    bool QueryText(const wxString& command, wxString& text);
    // "*OPC?"; the time-out is the one of every binary byte (5000 ms) unless a longer one is
    // given, which the sampling panels do after switching filters.
    bool WaitOperationComplete(int timeoutMs = 0);
    bool QueryMeasuringMode(int& mode);
    bool QueryChannelInts(const wxString& name, std::vector<int32_t>& values);
    bool QueryChannelFloats(const wxString& name, std::vector<float>& values);
    bool QueryIndexedInts(const wxString& name, std::vector<int32_t>& values, int count);
    bool QueryIndexedFloats(const wxString& name, std::vector<float>& values, int count);

    // Which step of the last sampling set-up failed ("" after a successful one). The set-up
    // operations only return bool; callers that report the failure add this text.
    const wxString& GetSetupFailure() const { return m_setupFailure; }

    // The lines of the per-group and per-index queries (also used by the sampling job).
    wxString ChannelQueryLine(const wxString& name);
    static wxString IndexedQueryLine(const wxString& name, int count);

protected:
    // Records the failing step and returns false, so set-ups can `return Fail(...)`.
    bool Fail(const wxString& step);
    void ClearFailure() { m_setupFailure.clear(); }
    // Send that reports a failed step by name.
    bool SendStep(const wxString& command);

    // What the two models that sample by measuring cycle and multiplier share
    // (jvvxmcycle.cpp). signalFactor is the memory words each sampled signal takes.
    static double CycleModelCutoff(int filter);
    static int CycleModelFilterIndex(float frequency);
    bool SendSignalMask(const wxArrayString& signals);
    uint32_t QueryMemoryPerSignal(uint32_t signalFactor);
    int QueryFreezeState();
    bool ConfigureCycleSampling(float rate, float duration);
    bool SetCycleRecordingRate(float& rate);

    // QueryInt of a filter query, then the filter's cut-off or its rate; -1 on failure.
    double QueryFilterProperty(const wxString& query, bool cutoff);

private:
    bool QueryWords(const wxString& line, size_t count, std::vector<uint8_t>& bytes);
    template <class T> int QueryWord(const wxString& command, T& value);
    template <class T> bool QueryList(const wxString& line, int count, std::vector<T>& values);

    wxString m_setupFailure;
};

// The controller's one current instrument object (null while none is connected).
extern JVVXMBase* g_device;

// The model object for an identity's model word ("VXM12", "VXM240", "VXM360", compared
// exactly); null for any other word. The caller owns it and connects it.
JVVXMBase* CreateModelObject(const DeviceData& data);

} // namespace yrk
