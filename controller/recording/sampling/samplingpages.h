// What the free-sampling and the transient page do with the instrument while the user edits:
// the sampled values programmed, rates snapped and set, the longest duration and the spans
// read from the instrument. The windows hand over numbers already read from their entries
// (nullopt for a text that is no number) and show what these classes keep.
#pragma once

#include "controller/recording/sampling/samplingmessages.h"
#include "controller/recording/sampling/samplingnumbers.h"

#include <memory>
#include <optional>
#include <vector>

namespace yrk
{

class JVVXMBase;

// The model word of the connected instrument ("" without one).
wxString ModelWord(JVVXMBase* device);

class FreeSamplingSteps
{
public:
    FreeSamplingSteps(JVVXMBase* device, JVWaveformParams& params, SamplingMessages messages);

    // Programs the chosen values; then Refresh. false (and the error) when they were refused.
    bool ProgramValues(const std::vector<JVSamplingRq>& chosen);
    // The record rate from "GFRQ?" (kept on a failure), the memory and the fastest rate read
    // afresh, and the duration's limits.
    void Refresh();
    // The longest recording at the rate, in seconds; 0 when the memory or the fastest rate
    // read is not usable.
    float GetMaxDuration(float rate, bool freshReading);
    // Enter in the rate entry. false when nothing was set.
    bool ApplyRate(std::optional<double> rate, const std::vector<JVSamplingRq>& chosen);
    // The duration's rate request: the first lower rate whose memory holds the duration.
    bool LowerRateFor(std::optional<double> duration, const std::vector<JVSamplingRq>& chosen);

    float GetRecordRate() const { return m_params.m_recordRate; }
    wxString GetRateText() const;
    RecordingDuration& Duration() { return m_duration; }
    uint32_t GetSampleCount() const { return m_duration.Span().GetSamples(); }

private:
    bool ApplySnapped(float rate);

    JVVXMBase* m_device;
    JVWaveformParams& m_params;
    SamplingMessages m_messages;
    uint32_t m_memory = 0;
    float m_fastest = 0.0f;
    RecordingDuration m_duration;
};

class TransientSteps
{
public:
    TransientSteps(JVVXMBase* device, JVWaveformParams& params, SamplingMessages messages);

    // What the picker pre-selects when nothing is chosen: what the transient trigger watches.
    std::vector<JVSamplingRq> DefaultChoice() const;
    // The spans' limits from the transient parameters at their rate.
    void Refresh();
    // Enter in the rate entry. false (and the error) when the rate is refused or not set.
    bool ApplyRate(std::optional<double> rate);

    float GetRecordingRate() const { return m_params.m_transientParams.m_recordingRate; }
    wxString GetRateText() const;
    TransientSpans& Spans() { return m_spans; }
    uint32_t GetTransferSeconds(size_t chosenValues) const;

private:
    JVVXMBase* m_device;
    JVWaveformParams& m_params;
    SamplingMessages m_messages;
    TransientSpans m_spans;
};

// A page's steps on the instrument connected now: made anew when it changed since they were
// made, since a dialog built once outlives a reconnection.
template <class Steps>
Steps& StepsOnDevice(std::unique_ptr<Steps>& steps, JVVXMBase*& madeFor, JVVXMBase* device,
                     JVWaveformParams& params, const SamplingMessages& messages)
{
    if (!steps || madeFor != device)
    {
        steps = std::make_unique<Steps>(device, params, messages);
        madeFor = device;
    }
    return *steps;
}

} // namespace yrk
