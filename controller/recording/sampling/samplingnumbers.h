// The sampling pages' numbers without a window or an instrument: rates snapped to a whole
// decimation of the fastest rate, the longest duration the memory holds, the two spans of a
// transient and the one of a free recording with their clamping, the transfer time, and the
// value names the pickers list. Nothing here divides by a rate or a frequency that is not
// positive and finite, and every count saturates instead of wrapping.
#pragma once

#include "src/jvsamplingrq.h"
#include "src/jvwaveformparams.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace yrk
{

// A number the instrument or the user gave that can be divided by.
bool IsUsableRate(double value);
// floor(value) within 0 .. UINT32_MAX; NaN and negatives give 0.
uint32_t SaturatedCount(double value);
// The leading decimal digits of a count entry; 0 when it starts with none; UINT32_MAX when
// they do not fit.
uint32_t ReadCountEntry(const wxString& text);

// The rate limited to the fastest one, then that rate divided by the whole decimation
// floor(fastest / rate): the next rate at or above the request. 0 when either is not usable.
float SnappedRate(float fastest, float rate);
// 0.95 × n × memory / fastest with n = floor(fastest / rate), at least 1: the seconds the
// memory lasts when every n-th sample is kept. 0 when anything is not usable.
float MaxRecordingDuration(float rate, uint32_t memory, float fastest);

// One span of samples, given as a time and as a count at a rate, kept within a maximum.
class SampleSpan
{
public:
    void SetLimits(uint32_t maximum, double rate);
    uint32_t GetMaximum() const { return m_maximum; }
    double GetRate() const { return m_rate; }
    // The maximum over the rate; 0 at an unusable rate.
    double GetMaxSeconds() const;
    uint32_t GetSamples() const { return m_samples; }
    double GetSeconds() const { return m_seconds; }

    bool IsOutOfRange() const;
    // An out-of-range span becomes the maximum; one in range is left alone.
    void Clamp();
    // Entries written by the program, no clamping.
    void SetSamples(uint32_t samples) { m_samples = samples; }
    void SetSeconds(double seconds) { m_seconds = seconds; }
    // floor(seconds × rate), 0 at an unusable rate.
    uint32_t SamplesFor(double seconds) const;
    double SecondsFor(uint32_t samples) const;

private:
    uint32_t m_maximum = 0;
    double m_rate = 0.0;
    uint32_t m_samples = 0;
    double m_seconds = 0.0;
};

// Which sides a typed entry put back to their maximum.
struct SpanClamps
{
    bool before = false;
    bool after = false;
};

// The spans before and after a transient event. An unreadable time counts as 0 seconds.
class TransientSpans
{
public:
    void SetLimits(uint32_t maxBefore, uint32_t maxAfter, double rate);
    SpanClamps TypeTime(bool before, std::optional<double> seconds);
    SpanClamps TypeSamples(bool before, uint32_t samples);
    const SampleSpan& Before() const { return m_before; }
    const SampleSpan& After() const { return m_after; }

private:
    SpanClamps ClampBoth();

    SampleSpan m_before;
    SampleSpan m_after;
};

// The duration of a free recording and its count.
class RecordingDuration
{
public:
    enum class Enter
    {
        Nothing,     // the duration fits
        Clamped,     // the user kept the rate: the longest duration instead
        RateRequest, // the user wants a lower rate; the page looks for one
    };

    void SetLimits(uint32_t maximum, double rate);
    // false (the entry turns yellow, the count stays) when the duration does not fit.
    bool TypeDuration(std::optional<double> seconds);
    Enter EnterDuration(const std::function<bool()>& lowerTheRate);
    void TypeSamples(uint32_t samples);
    const SampleSpan& Span() const { return m_span; }
    // "(maximum %.9fs)".
    wxString MaximumText() const;

private:
    SampleSpan m_span;
};

// ceil(values × (before + after) / 2650): the seconds a transfer takes over the link.
uint32_t TransferSeconds(uint32_t values, uint32_t before, uint32_t after);
wxString TransferText(uint32_t seconds);

// The physical channels followed by the linked ones.
std::vector<int32_t> PageChannels(const JVWaveformParams& params);
// i, then u, then p for every channel.
std::vector<JVSamplingRq> SampledValues(const JVWaveformParams& params);
// Current amplitude and phase, voltage amplitude and phase, P, Q and S, each for every channel.
std::vector<JVSpectrumRq> SpectrumValues(const JVWaveformParams& params);
wxArrayString ShortNames(const std::vector<JVSamplingRq>& values);
wxArrayString Names(const std::vector<JVSpectrumRq>& values);
// The frequency first ("HFRQ"), then the chosen values.
std::vector<JVSpectrumRq> GetHarmonicRequests(const std::vector<JVSpectrumRq>& chosen);
// The sampled quantities the chosen spectrum values need, each once: i for a current, u for a
// voltage, i and u for a power.
std::vector<JVSamplingRq> GetWaveRequests(const std::vector<JVSpectrumRq>& chosen);
// "maximum analyzed frequency: %.2f Hz" of the single-precision product.
wxString MaxAnalysedFrequencyText(float fundamental, int32_t harmonics);

// The spectrum page's channel choice: "channel %i (%.4lf Hz)" per physical channel, the line
// of the sync channel when its frequency is known (else the first line; -1 without lines), and
// whether the selected line's frequency is known.
struct ChannelChoice
{
    wxArrayString lines;
    std::vector<int32_t> channels;
    int selected = -1;
    bool frequencyKnown = false;
};
ChannelChoice SpectrumChannelChoice(const JVWaveformParams& params);

} // namespace yrk
