// The main window's sampling dialog: made once over the window's sampling set-up, its
// messages through the controller's boxes and log, and what a start leaves in it turned into
// the capture's choices.
#include "controller/app/gui/mainwindow/jvctrl.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "controller/app/gui/dialogs/jvfiledialog.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/app/gui/dialogs/jvprogress.h"
#include "controller/device/models/jvvxmbase.h"
#include "controller/device/sampling/samplingsetup.h"
#include "controller/recording/sampling/gui/jvsamplingdialog.h"
#include "controller/recording/sampling/samplingnumbers.h"
#include "controller/recording/sampling/samplingstart.h"

namespace yrk
{

namespace
{

SamplingMessages ControllerMessages(wxWindow* parent)
{
    SamplingMessages messages;
    messages.error = [](const wxString& text) { JVLog::ErrorBox(text); };
    messages.warning = [](const wxString& text) { JVLog::Warning(text); };
    messages.ask = [parent](const wxString& text, const wxString& caption)
    {
        wxWindow* over = wxGetTopLevelParent(wxGetActiveWindow());
        return JVMessageBox(text, caption, wxYES_NO | wxICON_QUESTION | wxSTAY_ON_TOP,
                            over ? over : parent) == wxID_YES;
    };
    return messages;
}

// What a start of the dialog left in the set-up, with its kind, quantities and count, as the
// capture's choices; false when there is nothing to capture.
bool ChoicesFromStart(const JVWaveformParams& params, int kind,
                      const std::vector<JVSamplingRq>& quantities, uint32_t count,
                      JVCaptureChoices& choices)
{
    switch (kind)
    {
    case 1:
        choices.kind = JVCaptureKind::Spectrum;
        break;
    case 2:
        choices.kind = JVCaptureKind::Transient;
        break;
    case 3:
        choices.kind = JVCaptureKind::Samples;
        break;
    default:
        return false;
    }
    // "wait for transient" on the spectrum page: the samples come from a transient's span.
    choices.waitForTransient =
        choices.kind == JVCaptureKind::Spectrum && params.m_useTransientRecording;
    choices.quantities = quantities;
    choices.count = count;
    choices.preCount = params.m_transientParams.m_preCount;
    choices.postCount = params.m_transientParams.m_postCount;
    choices.continuedSearch = params.m_transientParams.m_continuedSearch;
    choices.spectra.clear();
    if (choices.kind == JVCaptureKind::Spectrum)
    {
        choices.spectra = params.m_spectrumRequests;
        choices.fundamentalFrequency = params.m_fundamentalFrequency;
        choices.maximumHarmonic = params.m_maximumHarmonic;
        choices.interharmonics = params.m_numberOfInterharmonics;
    }
    return !choices.quantities.empty();
}

} // namespace

void JVCtrl::DestroySamplingDialog()
{
    if (!m_samplingDialog)
        return;
    // At once: its pages must not hear events once the instrument they were made for is gone.
    delete m_samplingDialog;
    m_samplingDialog = nullptr;
}

bool JVCtrl::ChooseSamplingValues(SamplingSetup& setup, JVCaptureChoices& choices)
{
    if (!m_samplingDialog)
    {
        m_samplingDialog = new JVSamplingDialog(
            setup, this, wxID_ANY, _("Select sampling values to transfer"), wxPoint(10, 120),
            wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "samplingdialog",
            ControllerMessages(this),
            [](const wxString& text, wxWindow* over) -> std::shared_ptr<void>
            {
                auto busy = std::make_shared<JVBusyMessage>(text, over);
                // Painted before the instrument is programmed; a test's door is not read here.
                if (!JVDialogsRecorded())
                    wxSafeYield(nullptr, true);
                return busy;
            });
    }
    JVTestNote("sampling shown");
    const int answer = m_samplingDialog->ShowModal();
    JVTestNote(wxString::Format("sampling ended %d", answer));
    if (answer != wxID_OK)
        return false;

    if (!ChoicesFromStart(setup.GetWaveformParams(), m_samplingDialog->GetRecordingKind(),
                          m_samplingDialog->GetRequests(), m_samplingDialog->GetSampleCount(),
                          choices))
        return false;
    choices.path = JVFileSelector(_("Please select a filename for the record file"), wxString(),
                                  wxString(), _("VXM sampling values recording") + " (*.jvs)|*.jvs",
                                  wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this, ".jvs");
    if (choices.path.empty())
        return false;
    // A recording's kind goes by its extension: any other name becomes a ".jvs". The dialog
    // asked about the name as typed, not about the file this one names; a continued search
    // writes only numbered files beside it, and asks itself.
    if (choices.path.Lower().EndsWith(".jvs"))
        return true;
    choices.path += ".jvs";
    const bool numbered = choices.continuedSearch &&
                          (choices.kind == JVCaptureKind::Transient || choices.waitForTransient);
    return numbered || MayReplaceFile(choices.path);
}

bool JVCtrl::StartSamplingAsChosen(SamplingSetup& setup, JVCaptureChoices& choices)
{
    // What the pages would hold with these choices entered, and their start button pressed.
    SamplingStartRequest request;
    JVWaveformParams& params = setup.GetWaveformParams();
    switch (choices.kind)
    {
    case JVCaptureKind::Spectrum:
    {
        request.page = SAMPLING_PAGE_SPECTRUM;
        if (choices.waitForTransient)
            request.button = kSamplingWaitForTransient;
        SpectrumSettings& s = request.spectrum;
        s.fundamental = choices.fundamentalFrequency;
        s.harmonics = choices.maximumHarmonic;
        s.interharmonics = choices.interharmonics;
        // The amplitude and phase of every voltage and current chosen, picked on the page.
        for (const JVSamplingRq& q : choices.quantities)
        {
            const char letter = static_cast<char>(std::toupper(q.GetLetter()));
            if (letter == 'U' || letter == 'I')
            {
                s.chosen.emplace_back(letter, 'A', q.GetChannel());
                s.chosen.emplace_back(letter, 'P', q.GetChannel());
            }
        }
        request.requests = GetWaveRequests(s.chosen);
        break;
    }
    case JVCaptureKind::Transient:
    {
        request.page = SAMPLING_PAGE_TRANSIENT;
        request.requests = choices.quantities;
        // Without counts, what the instrument's trigger gives, as the page shows it.
        const auto [before, after] = params.m_transientParams.GetSampleCounts();
        request.samplesBefore =
            static_cast<uint32_t>(std::max(0, choices.preCount.value_or(before)));
        request.samplesAfter =
            static_cast<uint32_t>(std::max(0, choices.postCount.value_or(after)));
        request.continuous = choices.continuedSearch;
        break;
    }
    case JVCaptureKind::Samples:
        request.page = SAMPLING_PAGE_FREE;
        request.requests = choices.quantities;
        request.freeSampleCount = choices.count;
        break;
    }
    const SamplingStartResult result =
        StartSampling(g_device, params, request, ControllerMessages(this));
    if (result.endWith != kSamplingStart)
        return false;
    return ChoicesFromStart(params, RecordingKindOf(request.page), request.requests,
                            result.sampleCount, choices);
}

} // namespace yrk
