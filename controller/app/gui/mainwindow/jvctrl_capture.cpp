// The main window's capture of sampling values: the instrument's sampling memory read into a
// sampling-value recording (the latest samples, or one file per transient event), optionally
// turned into spectra, then opened for viewing. Everything runs in the GUI thread under
// application-modal progress dialogs; the choices come from JVCaptureChoices.
#include "controller/app/gui/mainwindow/jvctrl.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "controller/app/core/pages/jvhtml.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/app/gui/dialogs/jvprogress.h"
#include "controller/app/gui/jvtestcontrol.h"
#include "controller/device/link/session/vxmprogramend.h"
#include "controller/device/models/jvvxmbase.h"
#include "controller/device/sampling/samplingsetup.h"
#include "src/gui/jvmodalloops.h"
#include "src/recfile/jvrec.h"
#include "src/recheader/jvwaverecordheader.h"

namespace yrk
{

namespace
{

void ShowMessage(const wxString& text, wxWindow* parent)
{
    JVMessageBox(text, _("Message"), wxOK | wxICON_INFORMATION, parent);
}

// The instrument's error queue is cleared once the user has read of the failed transfer; not
// when a quit answered the box: the quit's goodbye is the last the instrument hears.
void TellTransferError(JVVXMBase& device)
{
    // An instrument that went silent is said to be so, once, and nothing more is asked of it.
    if (VXMSession::IsSilent())
    {
        JVCtrl::TellInstrumentSilent(_("The sampling values were not captured."));
        return;
    }
    JVLog::ErrorBox(_("Error while transferring sampling values."));
    if (!JVModalLoops::IsQuitting())
    {
        device.ClearStatus();
    }
}

} // namespace

// While a capture runs the window is busy in its own loop: door lines wait for its end,
// except the one that presses the progress dialog's abort button.
class JVCtrl::CaptureGuard
{
public:
    explicit CaptureGuard(JVCtrl& ctrl) : m_ctrl(ctrl) { m_ctrl.m_capturing = true; }
    ~CaptureGuard()
    {
        m_ctrl.m_capturing = false;
        m_ctrl.m_captureAbort = false;
        m_ctrl.m_captureProgress.reset();
        if (!m_ctrl.m_heldTestLines.empty())
        {
            std::vector<wxString> lines;
            lines.swap(m_ctrl.m_heldTestLines);
            JVCtrl& ctrl = m_ctrl;
            ctrl.CallAfter(
                [&ctrl, lines]
                {
                    for (const wxString& line : lines)
                        ctrl.RunTestCommand(line);
                });
        }
    }
    CaptureGuard(const CaptureGuard&) = delete;
    CaptureGuard& operator=(const CaptureGuard&) = delete;

private:
    JVCtrl& m_ctrl;
};

SamplingProgress JVCtrl::MakeSamplingProgress()
{
    SamplingProgress progress;
    progress.open = [this](const wxString& title, const wxString& text, int maximum)
    {
        m_captureProgressArgs = {title, text, maximum};
        m_captureProgress = std::make_unique<JVProgress>(title, text, maximum, this);
    };
    progress.update = [this](int value)
    {
        // No event loop runs here while boxes are recorded: the door is read in between.
        if (m_testControl)
        {
            m_testControl->Notify();
        }
        if (m_captureAbort)
        {
            m_captureAbort = false;
            return false;
        }
        const bool goOn = !m_captureProgress || m_captureProgress->Update(value, wxString());
        // A quit (read while the dialog let events through) presses its abort button: a
        // continued search would otherwise wait on, and the quit with it.
        return goOn && !JVModalLoops::IsQuitting();
    };
    progress.close = [this] { m_captureProgress.reset(); };
    progress.confirm = [this](const wxString& text, const wxString& caption)
    {
        // A quit is not asked about; one that came while the question was open answered it No,
        // which here would mean to go on.
        if (JVModalLoops::IsQuitting())
        {
            return true;
        }
        const bool yes = JVMessageBox(text, caption, wxYES_NO | wxICON_QUESTION, this) == wxID_YES;
        if (JVModalLoops::IsQuitting())
        {
            return true;
        }
        if (!yes && m_captureProgress)
        {
            // A cancelled dialog stays cancelled: the search goes on under a fresh one.
            const CaptureProgressArgs& a = m_captureProgressArgs;
            m_captureProgress.reset();
            m_captureProgress = std::make_unique<JVProgress>(a.title, a.text, a.maximum, this);
        }
        return yes;
    };
    return progress;
}

void JVCtrl::AbortCapture()
{
    if (!m_capturing)
    {
        JVTestNote("abort ignored");
        return;
    }
    m_captureAbort = true;
}

void JVCtrl::CaptureSamplingValues()
{
    // A door line's choices stand for its own capture only.
    const bool choicesGiven = std::exchange(m_captureChoicesGiven, false);
    if (!g_device || m_state.GetMode() != JVMODE_CONFIGURATION || m_capturing)
    {
        JVTestNote("capture refused");
        return;
    }
    CaptureGuard guard(*this);
    JVVXMBase& device = *g_device;
    JVCaptureChoices choices = m_captureChoices;

    float cycle = -1.0f;
    if (device.QueryFloat("CYCL?", cycle) == 0 && cycle == 0.0f)
    {
        device.Send("CYCL 0.05");
    }
    if (!m_sampling)
    {
        m_sampling = std::make_unique<SamplingSetup>(g_device, MakeSamplingProgress());
    }
    m_sampling->SetDevice(g_device);
    SamplingSetup& setup = *m_sampling;
    bool ready = false;
    {
        JVBusyMessage busy(_("Updating VXM status..."), this);
        ready = setup.SetupMemory() == 0 && setup.SetupTrigger();
    }
    device.Send("MODE 0");
    if (!ready)
    {
        TellTransferError(device);
        NoteLostLine();
        JVTestNote("capture ended");
        return;
    }
    // Every range change clears the sampling memory while it fills. The check asks every
    // channel: an instrument that has gone silent ends it at its first unanswered question.
    bool autoRange = false;
    if (!AskWhileAnswered([&] { autoRange = IsAutoRangeOn(); },
                          _("The sampling values were not captured.")))
    {
        device.ClearStatus();
        JVTestNote("capture ended");
        return;
    }
    if (autoRange)
    {
        device.Send("GTL");
        JVLog::WarningBox(
            _("You have auto-range enabled for some channels.\nIt is strongly recommended to "
              "turn auto-range off for all channels for the recording of sampling values,\n"
              "because every change of the range will clear the sampling value memory."));
    }
    // A quit that answered the box ends the capture before it programs the instrument.
    if (JVModalLoops::IsQuitting())
    {
        JVTestNote("capture ended");
        return;
    }

    if (!(choicesGiven ? StartSamplingAsChosen(setup, choices)
                       : ChooseSamplingValues(setup, choices)))
    {
        JVTestNote("capture ended");
        return;
    }
    m_captureChoices = choices;

    // What the sampling dialog decides.
    JVWaveformParams& params = setup.GetWaveformParams();
    const bool transient = choices.kind == JVCaptureKind::Transient ||
                           (choices.kind == JVCaptureKind::Spectrum && choices.waitForTransient);
    params.m_useTransientRecording = transient;
    if (choices.quantities.empty() || choices.path.empty() || setup.SetupMemory() != 0)
    {
        JVTestNote("capture ended");
        return;
    }
    setup.SetRequests(choices.quantities);
    // The start wrote the counts, the search and a spectrum's analysis into the parameters
    // already; spectra an earlier spectrum capture left there are none of this one.
    if (choices.kind != JVCaptureKind::Spectrum)
    {
        params.m_spectrumRequests.clear();
    }

    std::unique_ptr<JVRec> captured =
        transient ? CaptureTransients(setup, choices) : CaptureLatestSamples(setup, choices);
    // The files written so far stay; nothing is viewed (and no plug-in started) for a program
    // that is about to end.
    if (captured && JVModalLoops::IsQuitting())
    {
        captured->Close();
        captured.reset();
    }
    if (!captured)
    {
        JVTestNote("capture ended");
        return;
    }
    std::unique_ptr<JVRec> current;
    if (!params.m_spectrumRequests.empty() && MayWriteSpectrumBeside(*captured))
    {
        JVBusyMessage busy(_("Computing spectrum for harmonic or frequency analysis..."), this);
        current = WriteSpectrumRecording(*captured);
        captured->Close();
    }
    else
    {
        // A spectrum file the user keeps is no failure: the capture itself, saved already, is
        // viewed instead.
        current = std::move(captured);
    }
    if (!current)
    {
        // The spectrum step said why (its file's reason) itself.
        JVTestNote("capture ended");
        return;
    }
    JVTestNote("captured " + current->GetPath());
    SetRecording(std::move(current));
    m_state.SetMode(JVMODE_CAPTURED);
    m_state.ReplaceFlags(JVSTATE_IDLE);
    StopPlugins();
}

std::unique_ptr<JVRec> JVCtrl::CaptureTransients(SamplingSetup& setup,
                                                 const JVCaptureChoices& choices)
{
    JVVXMBase& device = *g_device;
    SamplingJob job(setup, choices.continuedSearch);
    job.SetFileName(choices.path);
    bool refused = false;
    job.SetOverwriteQuestion(
        [this, &refused](const wxString& path)
        {
            refused = !MayReplaceFile(path);
            return !refused;
        });
    int result = job.RunTransient();
    while (choices.continuedSearch && result == 0)
    {
        result = job.WaitForTransients();
        if (result == 0)
        {
            result = job.FetchAndStore(5);
        }
    }
    auto finish = [&device]
    {
        device.SetSamplingRunning(false);
        device.Send("MODE 0");
    };
    if (result < 0)
    {
        // A file the disk refused is no failure of the instrument: its reason is told instead,
        // and the instrument's status is left as it is.
        if (!job.GetCreateProblem().empty())
        {
            LogCreateError(job.GetWriteFailedFile(), job.GetCreateProblem());
        }
        else if (job.GetWriteError() != 0)
        {
            LogSaveError(job.GetWriteFailedFile(), JVSystemErrorText(job.GetWriteError()));
        }
        // A file the user kept is no failure of the transfer.
        else if (!refused)
        {
            TellTransferError(device);
            NoteLostLine();
        }
        finish();
        return nullptr;
    }
    if (result == 1)
    {
        ShowMessage(wxString::Format(_("Transient search aborted by user.\nRecorded %u transient "
                                       "events."),
                                     job.GetCount()),
                    this);
    }
    finish();
    if (job.GetCount() == 0)
    {
        return nullptr;
    }
    auto first = std::make_unique<JVRec>();
    if (!first->LoadFile(job.MakeFileName(0)))
    {
        return nullptr;
    }
    // The file keeps no frequency analysis's start, step and end: read back, its spectrum
    // would begin at 0 Hz. They come from the set-up, as they do for the latest samples.
    if (auto* header = dynamic_cast<JVWaveRecordHeader*>(first->GetHeader()))
    {
        JVWaveformParams& read = header->GetWaveformParams();
        const JVWaveformParams& made = setup.GetWaveformParams();
        read.m_stepSize = made.m_stepSize;
        read.m_startFrequency = made.m_startFrequency;
        read.m_endFrequency = made.m_endFrequency;
    }
    return first;
}

std::unique_ptr<JVRec> JVCtrl::CaptureLatestSamples(SamplingSetup& setup,
                                                    const JVCaptureChoices& choices)
{
    JVVXMBase& device = *g_device;
    const int recorded = setup.RecordSamples(choices.count);
    // An instrument lost or silent while its memory filled: said so, not the range's advice.
    if (recorded < 0 && VXMSession::IsCancelled() && !VXMProgramEnd::IsRaised())
    {
        TellTransferError(device);
        NoteLostLine();
        return nullptr;
    }
    if (recorded < 0)
    {
        JVLog::ErrorBox(_("Could not record enough sampling values. Transfer aborted.\nThis "
                          "problem can be probably avoided by switching off auto-range for all "
                          "channels."));
        return nullptr;
    }
    if (recorded == 1)
    {
        return nullptr;
    }
    JVWaveformParams& params = setup.GetWaveformParams();
    auto* header = static_cast<JVWaveRecordHeader*>(NewWaveRecordHeader(setup.GetRequests()));
    header->SetDeviceIdn(device.GetDeviceData().GetIdnString());
    header->SetWaveformParams(params);
    auto recording = std::make_unique<JVRec>(JVREC_SAMPLING, header);
    if (!recording->Create(choices.path))
    {
        LogCreateError(choices.path, JVRecCreateProblem(*recording));
        return nullptr;
    }
    header->SetTime(static_cast<int64_t>(wxDateTime::Now().GetTicks()));
    const int result =
        setup.TransferSamples(setup.FreeTransferStart(choices.count), params.m_memoryStop,
                              SamplingSetup::BlockSize, 5, recording.get());
    device.Send("FRZ OFF");
    // Written before anything is said of the transfer: a write the disk refused (now or during
    // the transfer) ends the capture with its reason, and the file, cut, counts only the rows
    // it holds.
    const bool flushed = recording->Flush();
    if (!flushed || recording->GetWriteError() != 0)
    {
        LogSaveError(choices.path, JVSystemErrorText(recording->GetWriteError()));
        recording->Close();
        return nullptr;
    }
    if (result < 0)
    {
        recording->Close();
        TellTransferError(device);
        NoteLostLine();
        return nullptr;
    }
    if (result == 1)
    {
        recording->Close();
        return nullptr;
    }
    ShowMessage(_("Transfer of sampling values successfully completed."), this);
    JVLog::Message(
        wxString::Format(_("Your record was saved to '%s'"), JVHtmlEscape(choices.path)));
    return recording;
}

} // namespace yrk
