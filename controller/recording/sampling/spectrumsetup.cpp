/*
 * Works out a recording rate and duration from the analysis settings, sends mode, filter and
 * sampling commands in that order, and finally asks the instrument which rate it uses. The two
 * kinds of analysis differ in how they fill the parameters and the first rate; the filter and
 * timing steps after that are shared. CheckSpectrumSettings must pass first, because the later
 * casts and divisions rely on it. A failure after that check returns with ok false but can leave
 * params and the instrument partly changed.
 */
#include "controller/recording/sampling/spectrumsetup.h"

#include "controller/device/models/jvvxmbase.h"
#include "controller/recording/sampling/samplingnumbers.h"
#include "controller/recording/sampling/samplingpages.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace yrk
{

namespace
{

wxString RateTooHigh()
{
    return _("The required recording rate is too high.\nPlease reduce the number of harmonics or "
             "the fundamental frequency.");
}

wxString RateNotSet()
{
    return _("The required recording rate could not be set!\nPlease reduce number of harmonics "
             "or interharmonics.");
}

wxString DurationNotSet()
{
    return _("The required recording duration could not be set!\nPlease reduce the fundamental "
             "frequency or the number of interharmonics.");
}

bool Finite(const std::optional<double>& v)
{
    // The test for a value comes first, so the dereference is valid; a stored NaN or infinity is
    // refused as well.
    return v && std::isfinite(*v);
}

// The maximum itself (asked for "always record with maximum recording rate"; 0 without it) is
// a rate every model can record at.
bool RateAllowed(JVVXMBase& dev, float rate, float fastest)
{
    // Exact equality works because the caller copies rate from fastest. If the filter step
    // replaces the rate with a different one, IsSamplingRateAllowed decides again.
    return IsUsableRate(rate) &&
           ((fastest > 0.0f && rate == fastest) || dev.IsSamplingRateAllowed(rate));
}

int32_t SaturatedInt(double value)
{
    // Written as a negation so that NaN also gives 0.
    if (!(value > 0.0))
        return 0;
    // The limit is tested before the cast, since casting a double outside the int32_t range is
    // undefined. Smaller values are rounded down, 99.9 to 99.
    return value >= 2147483647.0 ? std::numeric_limits<int32_t>::max()
                                 : static_cast<int32_t>(std::floor(value));
}

} // namespace

wxString CheckSpectrumSettings(const SpectrumSettings& s)
{
    if (s.harmonicAnalysis)
    {
        // The float is tested besides the double because the float is what gets stored: 1e-60 is
        // above 0 as a double but becomes 0 as a float.
        if (!Finite(s.fundamental) || !(*s.fundamental > 0.0) ||
            !IsUsableRate(float(*s.fundamental)))
            return _("The fundamental frequency must be above 0 Hz.");
        return wxString();
    }
    // Start and end are compared as floats, the form they are used in. 100000000 and 100000001 Hz
    // become the same float and are refused as an empty range. A start of exactly 0 Hz is
    // accepted.
    if (!Finite(s.stepSize) || !Finite(s.fromFrequency) || !Finite(s.toFrequency) ||
        !IsUsableRate(float(*s.stepSize)) || *s.fromFrequency < 0.0 ||
        !(float(*s.toFrequency) > float(*s.fromFrequency)))
        return _("The step size must be above 0 Hz and the end above the start frequency.");
    return wxString();
}

SpectrumSetupResult ApplySpectrumSettings(JVVXMBase* device, JVWaveformParams& params,
                                          const SpectrumSettings& s, bool transientStart,
                                          const SamplingMessages& messages)
{
    SpectrumSetupResult result;
    // StartSampling has run this check already; repeating it keeps the dereferences below valid
    // for a direct caller too.
    const wxString refusal = CheckSpectrumSettings(s);
    if (!refusal.empty())
    {
        messages.Error(refusal);
        return result;
    }
    if (!device)
    {
        messages.Error(_("Error communicating with VXM."));
        return result;
    }
    JVVXMBase& dev = *device;

    // 1. The measuring mode.
    if (transientStart)
        dev.SetSamplingMode();
    else
        dev.Send("MODE 0");
    params.m_useTransientRecording = transientStart;

    // 2., 3. The analysis. Each path writes every field the analysis reads, so that nothing of
    // an earlier analysis of the other kind is left behind.
    params.m_noFilter = s.noFilter;
    params.m_useMaximumRecordingRate = s.useMaximumRate;
    float rate = 0.0f;
    // Periods of the fundamental, or of the step, that the recording must span.
    int32_t periods = 1;
    params.m_spectrumRequests = GetHarmonicRequests(s.chosen);
    if (s.harmonicAnalysis)
    {
        params.m_syncChannel = s.autoChannel;
        params.m_fundamentalFrequency = float(*s.fundamental);
        // At least one harmonic keeps the rate above 0, and the upper limits keep the + 1 for the
        // periods far from overflow.
        params.m_maximumHarmonic = std::clamp<int32_t>(s.harmonics, 1, 100000);
        params.m_numberOfInterharmonics = std::clamp<int32_t>(s.interharmonics, 0, 10000);
        params.m_startFrequency = 0.0f;
        // Sampling needs twice the highest frequency analysed: 40 harmonics of 50 Hz reach 2000 Hz
        // and ask for 4000 Hz.
        rate = float(params.m_maximumHarmonic) * 2.0f * params.m_fundamentalFrequency;
        // Resolution is the inverse of the duration. At 50 Hz, no interharmonics need one period
        // of 0.02 s; 4 interharmonics need 5 periods, 0.1 s, which resolves 10 Hz.
        periods = params.m_numberOfInterharmonics + 1;
    }
    else
    {
        params.m_stepSize = float(*s.stepSize);
        params.m_startFrequency = float(*s.fromFrequency);
        params.m_endFrequency = float(*s.toFrequency);
        rate = 2.0f * params.m_endFrequency;
        // The step takes the place of the fundamental, so the shared duration formula below gives
        // 1 / step: 1 s for a step of 1 Hz.
        params.m_fundamentalFrequency = params.m_stepSize;
        // The range counted in whole steps: an end of 100 Hz with a step of 30 Hz gives 3.
        params.m_maximumHarmonic =
            SaturatedInt(double(params.m_endFrequency) / double(params.m_stepSize));
        params.m_numberOfInterharmonics = 0;
    }

    // 4., 5. Only a set-up that records at the maximum asks for it: on a VXM360 the question
    // reads every filter in use, and a failing one would refuse a start that needs no maximum.
    float fastest = 0.0f;
    if (s.useMaximumRate)
    {
        const double top = dev.GetMaxSamplingRate();
        if (!IsUsableRate(top))
        {
            messages.Error(_("Error communicating with VXM."));
            return result;
        }
        fastest = float(top);
        // Replaces the rate derived from the analysis; RateAllowed then accepts it by equality
        // with fastest.
        rate = fastest;
    }
    if (!RateAllowed(dev, rate, fastest))
    {
        messages.Error(RateTooHigh());
        return result;
    }

    // 6., 7. The filter on every channel.
    int filter = dev.GetFilterIndex(rate / 2.0f);
    if (s.noFilter)
    {
        messages.Warning(_("Filter deactivated. Aliasing effects may occur."));
        // Index 0 stands for no filter, both in the command and in the oversampling test further
        // down.
        filter = 0;
    }
    else if (filter == 0)
    {
        messages.Warning(_("The required recording rate is too high to be filtered. Aliasing "
                           "effects may occur."));
    }
    else
    {
        // The chosen filter now sets the rate, even if the maximum was asked for: an answer of
        // 5000 gives 10000 Hz.
        rate = float(2.0 * dev.GetSamplingRateForFilter(filter));
    }
    // All channels are set in one line, the first without a channel number. Filter 2 on three
    // channels gives "FILT 2;FILT 2,1;FILT 2,2". The max keeps a negative index from becoming a
    // huge unsigned number.
    wxString line = wxString::Format("FILT %u", unsigned(std::max(filter, 0)));
    for (int c = 1; c < dev.GetQueryChannelCount(); ++c)
        line += wxString::Format(";FILT %u,%u", unsigned(std::max(filter, 0)), unsigned(c));
    dev.Send(line);
    dev.WaitOperationComplete(3000);
    result.filter = filter;

    // 8., 9. Without a filter the rate oversamples instead.
    if (filter == 0 && !s.useMaximumRate)
        rate *= 1.5f;
    // Checked again because the rate may have changed since the first check, through the filter or
    // the factor: 4000 Hz becomes 6000 Hz without a filter.
    if (!RateAllowed(dev, rate, fastest))
    {
        messages.Error(RateTooHigh());
        return result;
    }

    // 10. The window that resolves the interharmonics, or one step.
    const float duration = float(periods) * (1.0f / params.m_fundamentalFrequency);
    result.rate = rate;
    result.duration = duration;

    if (transientStart)
    {
        // 11.
        float applied = rate;
        if (!dev.ApplySamplingRate(applied))
        {
            dev.WaitOperationComplete(3000);
            // Reset so that the second attempt asks for the rate worked out, whatever the first
            // call left in the variable.
            applied = rate;
            if (!dev.ApplySamplingRate(applied))
            {
                messages.Error(RateNotSet());
                return result;
            }
        }
        if (!IsUsableRate(applied))
        {
            messages.Error(_("Error communicating with VXM."));
            return result;
        }
        // Samples for the whole duration plus a margin of 20: 0.02 s at 10000 Hz gives 200 + 20 =
        // 220.
        const uint32_t count = SaturatedCount(std::ceil(double(duration * applied))) + 20u;
        const uint32_t memory = dev.QuerySamplingMemory();
        if (memory == 0)
        {
            messages.Error(_("Error communicating with VXM."));
            return result;
        }
        JVTransientParams& t = params.m_transientParams;
        if (ModelWord(device) == "VXM360")
        {
            // On this model the count must fit into half of the reported memory: 400 is too little
            // for 220 samples, 440 is enough.
            if (memory / 2 < count)
            {
                messages.Error(DurationNotSet());
                return result;
            }
        }
        else
        {
            dev.Send("TPRE 0.0");
            t.m_pretrigger = 0.0f;
            // The same margin of 20 samples expressed as time: at 10000 Hz, 0.002 s + 0.02 s =
            // 0.022 s. Windows shorter than 0.01 s are raised to that length.
            const float window = std::max(0.01f, 20.0f / applied + duration);
            if (memory < count || window > 60.0f)
            {
                messages.Error(DurationNotSet());
                return result;
            }
            // FromCDouble writes a decimal point in any locale, so the command does not change
            // with the user's language.
            dev.Send("TREC " + wxString::FromCDouble(window, 8));
            t.m_recordingDuration = window;
        }
        // Nothing is kept from before the trigger; the whole count follows it.
        t.m_preCount = 0;
        t.m_postCount = static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX));
        t.m_continuedSearch = false;
    }
    else if (!dev.ConfigureSampling(rate, duration))
    {
        // 12.
        dev.WaitOperationComplete(3000);
        // One more attempt with unchanged values after the wait, as on the transient path.
        if (!dev.ConfigureSampling(rate, duration))
        {
            messages.Error(RateNotSet());
            return result;
        }
    }

    // 13. What the instrument samples at now.
    float answer = 0.0f;
    if (dev.QueryFloat("GFRQ?", answer) != 0)
        return result;
    if (!IsUsableRate(answer))
    {
        messages.Error(_("Error communicating with VXM."));
        return result;
    }
    // The instrument's answer is stored, not the rate requested, and the sample count is based on
    // it too, so the recording covers the duration at the real rate.
    params.m_recordRate = answer;
    const float product = answer * duration;
    // An answer of 6000 Hz over 0.02 s gives 120 + 20 = 140 samples.
    result.sampleCount = SaturatedCount(std::ceil(double(product)) + 20.0);
    result.ok = true;
    return result;
}

} // namespace yrk
