/*
 * Carries out the pages' edits on the instrument and keeps the resulting limits. In free sampling,
 * a successful change of values or rate ends in Refresh, which reads the rate, memory and fastest
 * rate back and limits the duration by them. The transient steps take their limits from the
 * waveform parameters and set just the rate on the instrument. Both classes write into the
 * caller's JVWaveformParams, which must outlive them, and hold a device pointer that may be null.
 * Failures are reported through SamplingMessages.
 */
#include "controller/recording/sampling/samplingpages.h"

#include "controller/device/models/jvvxmbase.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace yrk
{

namespace
{

wxString CommunicationError()
{
    return _("Error communicating with VXM.");
}

wxString RateNotAboveZero()
{
    return _("The recording rate must be above 0.");
}

uint32_t SpanCount(int32_t count)
{
    // Without the test a negative count would wrap on conversion, turning -1 into 4294967295.
    return count > 0 ? static_cast<uint32_t>(count) : 0u;
}

} // namespace

wxString ModelWord(JVVXMBase* device)
{
    return device ? device->GetDeviceData().GetModel() : wxString();
}

FreeSamplingSteps::FreeSamplingSteps(JVVXMBase* device, JVWaveformParams& params,
                                     SamplingMessages messages)
    : m_device(device), m_params(params), m_messages(std::move(messages))
{
}

bool FreeSamplingSteps::ProgramValues(const std::vector<JVSamplingRq>& chosen)
{
    if (!m_device || !m_device->SetSampledValues(ShortNames(chosen)))
    {
        m_messages.Error(_("Failed to set the requested values."));
        return false;
    }
    // The result tells only whether the values were accepted; if this reading fails, it shows its
    // own error and true is still returned.
    Refresh();
    return true;
}

void FreeSamplingSteps::Refresh()
{
    float rate = 0.0f;
    if (m_device && m_device->QueryFloat("GFRQ?", rate) == 0 && IsUsableRate(rate))
        m_params.m_recordRate = rate;
    else
        m_messages.Error(CommunicationError());
    const float longest = GetMaxDuration(m_params.m_recordRate, true);
    // Multiplied in double precision. A failed reading makes the longest duration 0, and with it
    // the maximum count.
    const double samples = double(m_params.m_recordRate) * double(longest);
    m_duration.SetLimits(SaturatedCount(samples), m_params.m_recordRate);
}

// Without a fresh reading, the memory and fastest rate of the last one are used again.
float FreeSamplingSteps::GetMaxDuration(float rate, bool freshReading)
{
    if (freshReading)
    {
        m_memory = m_device ? m_device->QuerySamplingMemory() : 0;
        const double fastest = m_device ? m_device->GetMaxSamplingRate() : 0.0;
        m_fastest = IsUsableRate(fastest) ? float(fastest) : 0.0f;
        // Both are cleared if either is unusable, so a later test of m_memory alone tells whether
        // the reading succeeded.
        if (m_memory == 0 || m_fastest == 0.0f)
        {
            m_memory = 0;
            m_fastest = 0.0f;
            m_messages.Error(CommunicationError());
        }
    }
    return MaxRecordingDuration(rate, m_memory, m_fastest);
}

wxString FreeSamplingSteps::GetRateText() const
{
    // FromCDouble writes a decimal point whatever the locale, so 250 reads "250.00".
    return wxString::FromCDouble(m_params.m_recordRate, 2);
}

bool FreeSamplingSteps::ApplyRate(std::optional<double> rate,
                                  const std::vector<JVSamplingRq>& chosen)
{
    if (chosen.empty())
    {
        m_messages.Error(_("You must select at least one value type first."));
        return false;
    }
    if (!rate || !IsUsableRate(*rate))
    {
        m_messages.Error(RateNotAboveZero());
        return false;
    }
    if (!m_device)
    {
        m_messages.Error(CommunicationError());
        return false;
    }
    double fastest = m_device->GetMaxSamplingRate();
    if (!IsUsableRate(fastest))
    {
        m_messages.Error(CommunicationError());
        return false;
    }
    // The cap lies just under the largest float, so the narrowing cannot overflow.
    float wanted = static_cast<float>(std::min(*rate, 3.0e38));
    // On other models a rate above the fastest one is not asked about; SnappedRate simply limits
    // it.
    if (ModelWord(m_device) == "VXM360" && wanted > fastest)
    {
        if (m_messages.Ask(_("The selected recording rate cannot be used, because a filter is set "
                             "on the VXM. Should a filter with higher frequency be set?"),
                           _("Filter selection")))
        {
            const int filter = m_device->GetFilterIndex(wanted);
            if (filter == 0)
                m_messages.Warning(_("The required recording rate is too high to be filtered. "
                                     "Aliasing effects may occur."));
            // Builds one command line for all channels: filter 2 on three channels gives "FILT
            // 2;FILT 2,1;FILT 2,2".
            wxString line = wxString::Format("FILT %u", unsigned(filter));
            for (int c = 1; c < m_device->GetQueryChannelCount(); ++c)
                line += wxString::Format(";FILT %u,%u", unsigned(filter), unsigned(c));
            m_device->Send(line);
            m_device->WaitOperationComplete(3000);
        }
        else
        {
            wanted = static_cast<float>(fastest);
        }
        // Read again because snapping must use the fastest rate in force after the filter command,
        // not the one that prompted the question.
        fastest = m_device->GetMaxSamplingRate();
        if (!IsUsableRate(fastest))
        {
            m_messages.Error(CommunicationError());
            return false;
        }
    }
    return ApplySnapped(SnappedRate(static_cast<float>(fastest), wanted));
}

// Uses m_device unchecked, so callers must have ruled out null, as ApplyRate and LowerRateFor do.
// Refresh then stores the rate the instrument reports rather than the one requested.
bool FreeSamplingSteps::ApplySnapped(float rate)
{
    if (!m_device->ApplySamplingRate(rate))
    {
        m_messages.Error(_("Failed to set the recording rate."));
        return false;
    }
    Refresh();
    return true;
}

// Tries whole decimations in rising order and sets the first that fits. With fastest 1000, current
// rate 250, memory 6000 and a wanted 25 seconds, the search starts at n = 5, where rate 200 lasts
// about 28.5 seconds and is taken.
bool FreeSamplingSteps::LowerRateFor(std::optional<double> duration,
                                     const std::vector<JVSamplingRq>& chosen)
{
    if (chosen.empty())
    {
        m_messages.Error(_("You must select at least one value type first."));
        return false;
    }
    if (!m_device || !duration)
        return false;
    const double fastest = m_device->GetMaxSamplingRate();
    if (!IsUsableRate(fastest) || !IsUsableRate(m_params.m_recordRate))
    {
        m_messages.Error(CommunicationError());
        return false;
    }
    const float m = static_cast<float>(fastest);
    // One step below the current rate.
    double n = std::floor(double(m) / double(m_params.m_recordRate)) + 1.0;
    float r = float(double(m) / n);
    // Called for its side effect of refreshing m_memory and m_fastest, which the loop then uses
    // without querying the instrument at every step.
    GetMaxDuration(r, true);
    if (m_memory == 0)
        return false;
    // The lower bound ends the search when no rate gives a long enough recording.
    while (r >= 0.01f)
    {
        if (!(*duration > double(MaxRecordingDuration(r, m_memory, m_fastest))))
            return ApplySnapped(r);
        n += 1.0;
        r = float(double(m) / n);
    }
    m_messages.Error(_("The required recording rate is too low to be set."));
    return false;
}

TransientSteps::TransientSteps(JVVXMBase* device, JVWaveformParams& params,
                               SamplingMessages messages)
    : m_device(device), m_params(params), m_messages(std::move(messages))
{
}

std::vector<JVSamplingRq> TransientSteps::DefaultChoice() const
{
    return m_params.m_transientParams.GetSignalRequests(ModelWord(m_device));
}

// Asks the instrument nothing, and puts both spans back to their maxima, dropping counts typed
// before.
void TransientSteps::Refresh()
{
    const JVTransientParams& t = m_params.m_transientParams;
    const auto [before, after] = t.GetSampleCounts();
    m_spans.SetLimits(SpanCount(before), SpanCount(after), t.m_recordingRate);
}

wxString TransientSteps::GetRateText() const
{
    return wxString::FromCDouble(m_params.m_transientParams.m_recordingRate, 2);
}

bool TransientSteps::ApplyRate(std::optional<double> rate)
{
    if (!rate || !IsUsableRate(*rate))
    {
        m_messages.Error(RateNotAboveZero());
        return false;
    }
    float applied = static_cast<float>(std::min(*rate, 3.0e38));
    // The parameters are changed only after this test, so a refused rate leaves the previous one
    // and its spans in place.
    if (!m_device || !m_device->ApplySamplingRate(applied) || !IsUsableRate(applied))
    {
        m_messages.Error(_("Error setting the recording rate."));
        return false;
    }
    // Must come before Refresh, which takes the rate from these parameters.
    m_params.m_transientParams.m_recordingRate = applied;
    Refresh();
    return true;
}

uint32_t TransientSteps::GetTransferSeconds(size_t chosenValues) const
{
    // Limited before the cast, so a size_t beyond 32 bits saturates instead of losing its upper
    // bits.
    const uint32_t values =
        static_cast<uint32_t>(std::min<size_t>(chosenValues, std::numeric_limits<uint32_t>::max()));
    return TransferSeconds(values, m_spans.Before().GetSamples(), m_spans.After().GetSamples());
}

} // namespace yrk
