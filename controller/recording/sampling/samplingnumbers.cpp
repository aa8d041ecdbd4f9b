/*
 * Does the arithmetic behind the sampling pages and builds the lists of values they offer and
 * request. SampleSpan holds a time and a count that are set separately, so its owners must bring
 * the two into line after a change. TransientSpans does so on every typed entry, while
 * RecordingDuration lets a duration that is too long stand until EnterDuration settles it. The
 * remaining functions turn waveform parameters and chosen values into request lists, names and
 * texts, and keep no state.
 */
#include "controller/recording/sampling/samplingnumbers.h"

#include <wx/datetime.h>
#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace yrk
{

bool IsUsableRate(double value)
{
    return std::isfinite(value) && value > 0.0;
}

uint32_t SaturatedCount(double value)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // up as 0.
    if (!(value > 0.0))
        return 0;
    // Tested before the cast because converting a double beyond the range of uint32_t is undefined
    // behaviour.
    if (value >= 4294967295.0)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(std::floor(value));
}

uint32_t ReadCountEntry(const wxString& text)
{
    uint64_t value = 0;
    for (wxUniChar c : text)
    {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checking after each digit keeps the 64-bit value far from overflow however long the text
        // is. "12a5" gives 12, and "4294967296" gives UINT32_MAX.
        if (value > std::numeric_limits<uint32_t>::max())
            return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(value);
}

float SnappedRate(float fastest, float rate)
{
    if (!IsUsableRate(fastest) || !IsUsableRate(rate))
        return 0.0f;
    rate = std::min(rate, fastest);
    // With a fastest rate of 1000 and a request of 300, floor(3.33) is 3 and the result is 333.33.
    const float decimation = std::max(1.0f, std::floor(fastest / rate));
    return fastest / decimation;
}

float MaxRecordingDuration(float rate, uint32_t memory, float fastest)
{
    if (!IsUsableRate(fastest) || !IsUsableRate(rate) || memory == 0)
        return 0.0f;
    // The lower bound of 1 matters when the rate exceeds the fastest one, since floor would then
    // give 0 and so a duration of 0. For fastest 1000, rate 500 and memory 6000, n is 2 and the
    // result is about 11.4 seconds.
    const float n = std::max(1.0f, std::floor(fastest / rate));
    return 0.95f * n * static_cast<float>(memory) / fastest;
}

// Leaves the current time and count untouched, so the caller has to overwrite or clamp them
// afterwards.
void SampleSpan::SetLimits(uint32_t maximum, double rate)
{
    m_maximum = maximum;
    // A stored rate of 0 marks an unusable one; the conversions test for it before dividing.
    m_rate = IsUsableRate(rate) ? rate : 0.0;
}

double SampleSpan::GetMaxSeconds() const
{
    return m_rate > 0.0 ? m_maximum / m_rate : 0.0;
}

bool SampleSpan::IsOutOfRange() const
{
    // Both halves are tested because after a typed entry one of them is new while the other still
    // belongs to the previous entry.
    return m_samples > m_maximum || m_seconds > GetMaxSeconds();
}

void SampleSpan::Clamp()
{
    if (!IsOutOfRange())
        return;
    m_samples = m_maximum;
    m_seconds = GetMaxSeconds();
}

uint32_t SampleSpan::SamplesFor(double seconds) const
{
    // The fraction is dropped: 0.255 seconds at a rate of 100 is 25.5, giving 25 samples.
    return SaturatedCount(seconds * m_rate);
}

double SampleSpan::SecondsFor(uint32_t samples) const
{
    return m_rate > 0.0 ? samples / m_rate : 0.0;
}

void TransientSpans::SetLimits(uint32_t maxBefore, uint32_t maxAfter, double rate)
{
    for (auto [span, maximum] : {std::pair<SampleSpan*, uint32_t>{&m_before, maxBefore},
                                 std::pair<SampleSpan*, uint32_t>{&m_after, maxAfter}})
    {
        span->SetLimits(maximum, rate);
        span->SetSamples(maximum);
        span->SetSeconds(span->GetMaxSeconds());
        span->Clamp();
    }
}

SpanClamps TransientSpans::ClampBoth()
{
    // The flags are taken first, since after Clamp neither side would report being out of range.
    const SpanClamps clamps{m_before.IsOutOfRange(), m_after.IsOutOfRange()};
    m_before.Clamp();
    m_after.Clamp();
    return clamps;
}

SpanClamps TransientSpans::TypeTime(bool before, std::optional<double> seconds)
{
    SampleSpan& side = before ? m_before : m_after;
    // A missing, negative or NaN time becomes 0. NaN must not get into the span, because it would
    // compare as within range.
    side.SetSeconds(seconds && *seconds > 0.0 ? *seconds : 0.0);
    const SpanClamps clamps = ClampBoth();
    // Derived after clamping, so the count follows the limited time. With a maximum of 1000
    // samples at rate 500, typing 1.5 gives 750, and typing 3 is cut to 2 seconds and gives 1000.
    side.SetSamples(side.SamplesFor(side.GetSeconds()));
    return clamps;
}

SpanClamps TransientSpans::TypeSamples(bool before, uint32_t samples)
{
    SampleSpan& side = before ? m_before : m_after;
    side.SetSamples(samples);
    const SpanClamps clamps = ClampBoth();
    side.SetSeconds(side.SecondsFor(side.GetSamples()));
    return clamps;
}

// A duration of 0, whether never set or left by an unreadable entry, is replaced by the longest
// one. Any other duration is kept as far as it fits and its count recomputed: 2 seconds at rate
// 500 are 1000 samples, and at rate 250 they become 500.
void RecordingDuration::SetLimits(uint32_t maximum, double rate)
{
    m_span.SetLimits(maximum, rate);
    if (m_span.GetSeconds() == 0.0)
    {
        m_span.SetSeconds(m_span.GetMaxSeconds());
        m_span.SetSamples(maximum);
    }
    else
    {
        m_span.SetSeconds(std::min(m_span.GetSeconds(), m_span.GetMaxSeconds()));
        m_span.SetSamples(m_span.SamplesFor(m_span.GetSeconds()));
    }
    m_span.Clamp();
}

bool RecordingDuration::TypeDuration(std::optional<double> seconds)
{
    m_span.SetSeconds(seconds && *seconds > 0.0 ? *seconds : 0.0);
    // The overlong time stays stored next to the old count, and EnterDuration later finds it
    // there.
    if (m_span.GetSeconds() > m_span.GetMaxSeconds())
        return false;
    m_span.SetSamples(m_span.SamplesFor(m_span.GetSeconds()));
    return true;
}

RecordingDuration::Enter RecordingDuration::EnterDuration(const std::function<bool()>& lowerTheRate)
{
    if (m_span.GetSeconds() <= m_span.GetMaxSeconds())
        return Enter::Nothing;
    // The span is not clamped on this path, so the wanted duration survives the search for a lower
    // rate. An empty callback counts as a refusal.
    if (lowerTheRate && lowerTheRate())
        return Enter::RateRequest;
    // The longest duration and its count: the maximum itself, which floor(maximum / rate ×
    // rate) could miss by one through rounding.
    m_span.Clamp();
    return Enter::Clamped;
}

void RecordingDuration::TypeSamples(uint32_t samples)
{
    m_span.SetSamples(samples);
    // Only the count decides here. The stored time may still be an overlong one from TypeDuration,
    // and an unconditional Clamp would then replace a fitting count with the maximum.
    if (samples > m_span.GetMaximum())
        m_span.Clamp();
    m_span.SetSeconds(m_span.SecondsFor(m_span.GetSamples()));
}

wxString RecordingDuration::MaximumText() const
{
    return wxString::Format(_("(maximum %.9fs)"), m_span.GetMaxSeconds());
}

uint32_t TransferSeconds(uint32_t values, uint32_t before, uint32_t after)
{
    // Widened before adding, so two large spans do not wrap at 32 bits.
    const uint64_t span = uint64_t(before) + after;
    const uint64_t n =
        std::min<uint64_t>(uint64_t(values) * span, std::numeric_limits<uint32_t>::max());
    // Adding 2649 rounds the division up: 3 values over 500 + 500 samples make 3000, which takes 2
    // seconds, while 0 stays 0.
    return static_cast<uint32_t>((n + 2649) / 2650);
}

wxString TransferText(uint32_t seconds)
{
    // Without hours in the format, %M carries the total minutes, so 3700 seconds read as 61m 40s.
    return wxTimeSpan::Seconds(seconds).Format(_("transfer of values requires ca. %Mm %Ss"));
}

std::vector<int32_t> PageChannels(const JVWaveformParams& params)
{
    std::vector<int32_t> channels;
    for (uint32_t c : params.m_physicalChannels)
        channels.push_back(static_cast<int32_t>(c));
    for (uint32_t c : params.m_linkedChannels)
        channels.push_back(static_cast<int32_t>(c));
    return channels;
}

std::vector<JVSamplingRq> SampledValues(const JVWaveformParams& params)
{
    const std::vector<int32_t> channels = PageChannels(params);
    std::vector<JVSamplingRq> values;
    // The letter is the outer loop, so channels 1 and 2 give i1, i2, u1, u2, p1, p2.
    for (char letter : {'i', 'u', 'p'})
        for (int32_t c : channels)
            values.emplace_back(letter, c, 0, 0);
    return values;
}

std::vector<JVSpectrumRq> SpectrumValues(const JVWaveformParams& params)
{
    static const char kKinds[][2] = {{'I', 'A'}, {'I', 'P'}, {'U', 'A'}, {'U', 'P'},
                                     {'P', 'A'}, {'Q', 'A'}, {'S', 'A'}};
    const std::vector<int32_t> channels = PageChannels(params);
    std::vector<JVSpectrumRq> values;
    for (const auto& kind : kKinds)
        for (int32_t c : channels)
            values.emplace_back(kind[0], kind[1], c);
    return values;
}

// Keeps the order of the requests, so a position in the names is also a position in the values.
wxArrayString ShortNames(const std::vector<JVSamplingRq>& values)
{
    wxArrayString names;
    for (const JVSamplingRq& v : values)
        names.Add(v.GetShortName());
    return names;
}

wxArrayString Names(const std::vector<JVSpectrumRq>& values)
{
    wxArrayString names;
    for (const JVSpectrumRq& v : values)
        names.Add(v.GetName());
    return names;
}

std::vector<JVSpectrumRq> GetHarmonicRequests(const std::vector<JVSpectrumRq>& chosen)
{
    // Chosen values are shifted by one: chosen[0] sits at index 1. An empty choice still yields
    // the frequency request.
    std::vector<JVSpectrumRq> requests{JVSpectrumRq('F', 'F', 1)};
    requests.insert(requests.end(), chosen.begin(), chosen.end());
    return requests;
}

std::vector<JVSamplingRq> GetWaveRequests(const std::vector<JVSpectrumRq>& chosen)
{
    std::vector<JVSamplingRq> requests;
    const auto add = [&requests](char letter, int32_t channel)
    {
        const JVSamplingRq rq(letter, channel, 0, 0);
        if (std::find(requests.begin(), requests.end(), rq) == requests.end())
            requests.push_back(rq);
    };
    for (const JVSpectrumRq& v : chosen)
    {
        switch (v.GetLetter())
        {
        case 'I':
            add('i', v.GetChannel());
            break;
        case 'U':
            add('u', v.GetChannel());
            break;
        case 'P':
        case 'Q':
        case 'S':
            add('i', v.GetChannel());
            add('u', v.GetChannel());
            break;
        default:
            break;
        }
    }
    return requests;
}

wxString MaxAnalysedFrequencyText(float fundamental, int32_t harmonics)
{
    const float top = fundamental * static_cast<float>(harmonics);
    return wxString::Format(_("maximum analyzed frequency: %.2f Hz"), double(top));
}

ChannelChoice SpectrumChannelChoice(const JVWaveformParams& params)
{
    ChannelChoice choice;
    // Channels count from 1 and the frequencies from index 0. A channel outside the list gives
    // NaN, which stands for an unknown frequency below.
    const auto frequencyOf = [&params](int32_t channel)
    {
        return channel >= 1 && size_t(channel) <= params.m_baseFrequencies.size()
                   ? double(params.m_baseFrequencies[size_t(channel - 1)])
                   : std::nan("");
    };
    for (uint32_t c : params.m_physicalChannels)
    {
        const int32_t channel = static_cast<int32_t>(c);
        choice.channels.push_back(channel);
        choice.lines.Add(
            wxString::Format(_("channel %i (%.4lf Hz)"), channel, frequencyOf(channel)));
        // The channel has already been appended, so the last index is its own line. If channel 2
        // is the sync channel but its frequency is NaN, nothing is selected here and the first
        // line is taken after the loop.
        if (choice.selected < 0 && channel == params.m_syncChannel &&
            !std::isnan(frequencyOf(channel)))
            choice.selected = int(choice.channels.size()) - 1;
    }
    if (choice.selected < 0 && !choice.channels.empty())
        choice.selected = 0;
    choice.frequencyKnown =
        choice.selected >= 0 && !std::isnan(frequencyOf(choice.channels[size_t(choice.selected)]));
    return choice;
}

} // namespace yrk
