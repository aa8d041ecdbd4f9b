/*
 * Carries out a press of one of the dialog's buttons and keeps the instrument's mode in step with
 * the page. StartSampling runs its checks in order: abort, empty selection, spectrum entries, then
 * the values offered to the instrument. Only after these does the page's own branch fill the
 * waveform parameters. Each refusal shows a message and returns with endWith still 0.
 */
#include "controller/recording/sampling/samplingstart.h"

#include "controller/device/models/jvvxmbase.h"
#include "controller/recording/sampling/samplingnumbers.h"

#include <wx/intl.h>

#include <algorithm>
#include <limits>

namespace yrk
{

namespace
{

// The transient counts are signed, so 3000000000 becomes 2147483647 here instead of turning
// negative.
int32_t SaturatedInt32(uint32_t value)
{
    return static_cast<int32_t>(
        std::min<uint32_t>(value, uint32_t(std::numeric_limits<int32_t>::max())));
}

} // namespace

int RecordingKindOf(int page)
{
    switch (page)
    {
    case SAMPLING_PAGE_SPECTRUM:
        return 1;
    case SAMPLING_PAGE_TRANSIENT:
        return 2;
    case SAMPLING_PAGE_FREE:
        return 3;
    default:
        return 0;
    }
}

void FollowPage(JVVXMBase* device, int page)
{
    // Without an instrument a page change has no effect.
    if (!device)
        return;
    if (page == SAMPLING_PAGE_TRANSIENT)
        device->SetSamplingMode();
    else
        device->Send("MODE 0");
}

SamplingStartResult StartSampling(JVVXMBase* device, JVWaveformParams& params,
                                  const SamplingStartRequest& request,
                                  const SamplingMessages& messages)
{
    SamplingStartResult result;
    if (request.button == kSamplingAbort)
    {
        // Answered before any check, so the dialog can be left with nothing selected and no
        // instrument connected.
        result.endWith = kSamplingAbort;
        return result;
    }
    if (request.requests.empty())
    {
        messages.Error(_("You must select at least one sampling value type."));
        return result;
    }
    // Entries that cannot be worked with are refused before the instrument hears anything.
    if (request.page == SAMPLING_PAGE_SPECTRUM && request.button != kSamplingAbort)
    {
        const wxString refusal = CheckSpectrumSettings(request.spectrum);
        if (!refusal.empty())
        {
            messages.Error(refusal);
            return result;
        }
    }
    // Values the instrument did not take would be recorded as something else.
    if (!device || !device->SetSampledValues(ShortNames(request.requests)))
    {
        messages.Error(_("Failed to set the requested values."));
        return result;
    }
    // The device is non-null from here on, because the check above returns for a missing one.
    switch (request.page)
    {
    case SAMPLING_PAGE_SPECTRUM:
    {
        // Only the wait-for-transient button makes this a triggered recording; the plain start
        // records at once.
        const SpectrumSetupResult set =
            ApplySpectrumSettings(device, params, request.spectrum,
                                  request.button == kSamplingWaitForTransient, messages);
        // ApplySpectrumSettings has its own messages, so none is added here.
        if (!set.ok)
            return result;
        result.sampleCount = set.sampleCount;
        break;
    }
    case SAMPLING_PAGE_TRANSIENT:
    {
        // sampleCount stays 0 on this page; the length is given by the counts before and after the
        // trigger.
        params.m_useTransientRecording = true;
        JVTransientParams& t = params.m_transientParams;
        t.m_preCount = SaturatedInt32(request.samplesBefore);
        t.m_postCount = SaturatedInt32(request.samplesAfter);
        t.m_continuedSearch = request.continuous;
        device->SetSamplingMode();
        break;
    }
    case SAMPLING_PAGE_FREE:
        // Cleared explicitly, since params may still carry the flag of an earlier transient start.
        params.m_useTransientRecording = false;
        result.sampleCount = request.freeSampleCount;
        break;
    default:
        break;
    }
    // Both start buttons end the dialog with kSamplingStart; the difference between them survives
    // only in params.
    result.endWith = kSamplingStart;
    return result;
}

} // namespace yrk
