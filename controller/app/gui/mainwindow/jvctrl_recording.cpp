// The main window's recordings: continuous, step and triggered recordings of the requested
// values, the triggers' events, and a finished recording opened for viewing. The switches
// themselves happen once the plug-ins have stopped (OnAllPluginsAcked).
#include "controller/app/gui/mainwindow/jvctrl.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <vector>

#include "controller/app/core/commands/jvcommands.h"
#include "controller/app/core/commands/jvdevicehelpers.h"
#include "controller/app/core/pages/jvhtml.h"
#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/gui/dialogs/jvfiledialog.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/app/gui/startpage/devicepanel.h"
#include "controller/app/gui/startpage/jvclientarea.h"
#include "controller/device/commands/valuecatalogue.h"
#include "controller/device/fetch/valuerecorddecoder.h"
#include "controller/device/link/session/vxmsession.h"
#include "controller/device/models/jvvxmbase.h"
#include "controller/device/rqlist/jvrqlist.h"
#include "controller/devicegui/view/deviceviewpage.h"
#include "controller/recording/gui/jvrecdlg.h"
#include "controller/recording/recordingtriggerlist.h"
#include "controller/recording/triggerevent.h"
#include "src/common/jvhtmltext.h"
#include "src/files/jvfileproblem.h"
#include "src/recfile/jvrec.h"
#include "src/recheader/jvrecordheader.h"

namespace yrk
{

namespace
{
// The file and comment given beforehand, as the start-recording dialog would give them.
std::function<bool(wxString&, wxString&)> Given(const wxString& file)
{
    return [file](wxString& path, wxString& comment)
    {
        path = file;
        comment.clear();
        return !file.empty();
    };
}

// The power channels the model has (a VXM360 those installed), not the query groups of its
// list values: a VXM240 has four channels in two groups.
std::vector<int> PowerChannels()
{
    std::vector<int> channels;
    if (g_device)
    {
        g_device->GetChannelList(channels);
    }
    return channels;
}

// A recording that could not be opened or rewritten: a FIFO or a device as such (no permission
// would make it a recording), anything else as the system refusing it.
void TellNotOpened(const JVRec& recording, const wxString& file)
{
    if (recording.GetOpenResult() == ReadFileResult::NotAFile)
    {
        JVLog::Error(JVFileProblemText(JVHtmlEscape(file), ReadFileResult::NotAFile, 0));
        return;
    }
    JVLog::Error(wxString::Format(_("Error opening file <i>%s</i>. Please check that you have "
                                    "permissions to access the file!"),
                                  JVHtmlEscape(file)));
}
} // namespace

bool IsOutdatedRecordingVersion(const wxString& version)
{
    // "<digit>.<two digits>"; files that say something else are not ours to update.
    long major = 0;
    long minor = 0;
    if (version.length() != 4 || version[1] != '.' || !version.Left(1).ToLong(&major) ||
        !version.Mid(2).ToLong(&minor))
    {
        return false;
    }
    return major * 100 + minor < 106;
}

bool JVCtrl::StartContinuousRecording(const wxString& path)
{
    return BeginRecording(JVRecordKind::Continuous, Given(path));
}

bool JVCtrl::StartStepRecording(const wxString& path)
{
    return BeginRecording(JVRecordKind::Step, Given(path));
}

bool JVCtrl::StartTriggeredRecording(const wxString& path)
{
    return BeginRecording(JVRecordKind::Triggered, Given(path));
}

bool JVCtrl::StartRecording(JVRecordKind kind)
{
    return BeginRecording(
        kind,
        [this](wxString& path, wxString& comment)
        {
            JVRecDlg dialog(this, m_requestList->GetRequests());
            dialog.SetFileSelector(
                [](wxWindow* parent)
                {
                    const JVRecDlg::FileRequest request = JVRecDlg::GetFileRequest();
                    return JVFileSelector(request.message, wxString(), wxString(), request.wildcard,
                                          request.style, parent, request.extension);
                });
            if (JVShowModal(dialog) != wxID_OK || dialog.GetFileName().empty())
            {
                return false;
            }
            path = dialog.GetFileName();
            comment = dialog.GetComment();
            return true;
        });
}

bool JVCtrl::BeginRecording(JVRecordKind kind,
                            const std::function<bool(wxString& path, wxString& comment)>& askFile)
{
    if (m_state.GetMode() != JVMODE_INTERACTIVE || m_recording)
    {
        JVTestNote("record refused");
        return false;
    }
    const bool wasFetching = static_cast<bool>(m_fetch);
    StopContinuousOutput();
    // A line lost is opened again first, as "Start all" opens it, and what the instrument no
    // longer offers is left out before the start's dialog shows the values and the recording's
    // header is made of them: the armed start that follows has nothing left to check.
    if (!ReopenLostLine())
    {
        return AbandonRecordingStart(wasFetching);
    }
    LeaveOutValuesNotOffered();
    m_state.ClearFlags(JVSTATE_STEP_RECORDING | JVSTATE_TRIGGERED_RECORDING);
    if (kind == JVRecordKind::Step)
    {
        m_state.SetFlags(JVSTATE_STEP_RECORDING);
    }
    else if (kind == JVRecordKind::Triggered)
    {
        m_state.SetFlags(JVSTATE_TRIGGERED_RECORDING);
    }
    // Both checks ask every channel: an instrument that has gone silent ends them at the first
    // question it leaves unanswered, and no recording starts on it.
    bool autoRange = false;
    wxArrayString overrange;
    if (!AskWhileAnswered(
            [&]
            {
                autoRange = IsAutoRangeOn();
                overrange = GetOverrangeChannels();
            },
            _("The recording was not started.")))
    {
        return AbandonRecordingStart(wasFetching);
    }
    if (autoRange)
    {
        JVLog::Warning(_("You have auto-range enabled for some channels.\nThis can cause problems "
                         "e.g. with energy measurements.\nPlease refer to your VXM's manual for "
                         "further information."));
    }
    if (!overrange.empty())
    {
        wxString text = _("The following channels are in overrange: ");
        for (const wxString& entry : overrange)
        {
            text += "\n" + entry;
        }
        if (JVLog::ErrorQuery(text) == wxID_CANCEL)
        {
            // The user holds here to look at the ranges: the acquisition stays paused.
            m_state.ClearFlags(JVSTATE_STEP_RECORDING | JVSTATE_TRIGGERED_RECORDING);
            m_state.SetFlags(JVSTATE_HOLD);
            StopPlugins();
            return false;
        }
    }
    if (!PrepareTriggerRequests())
    {
        return AbandonRecordingStart(wasFetching);
    }
    wxString path;
    wxString comment;
    if (!askFile(path, comment))
    {
        // The user cancelled the start-recording dialog.
        return AbandonRecordingStart(wasFetching);
    }
    auto recording =
        std::make_unique<JVRec>(JVREC_NORMAL, NewRecordHeader(m_requestList->GetRequests()));
    if (g_device)
    {
        recording->GetHeader()->SetDeviceIdn(g_device->GetDeviceData().GetIdnString());
    }
    // The comment is part of the header whose fit the file's creation checks: set afterwards, a
    // header that no longer fits would make every later write of it fail.
    if (!recording->SetComment(comment))
    {
        JVLog::Error(_("Failed to start record mode. The recording's header with this comment "
                       "does not fit the 30000 bytes a recording file keeps for it. Please "
                       "shorten the comment or record fewer values."));
        return AbandonRecordingStart(wasFetching);
    }
    if (!recording->Create(path))
    {
        LogCreateError(path, JVRecCreateProblem(*recording));
        return AbandonRecordingStart(wasFetching);
    }
    m_recording = std::move(recording);
    if (kind == JVRecordKind::Triggered)
    {
        m_triggers->Reset();
    }
    m_state.SetFlags(JVSTATE_RECORD_ARMED | JVSTATE_RESTART);
    m_state.ClearFlags(JVSTATE_HOLD);
    StopPlugins();
    return true;
}

bool JVCtrl::AskWhileAnswered(const std::function<void()>& questions, const wxString& outcome)
{
    {
        VXMAskRun run;
        questions();
    }
    if (!VXMSession::IsSilent())
    {
        return true;
    }
    TellInstrumentSilent(outcome);
    return false;
}

void JVCtrl::TellInstrumentSilent(const wxString& outcome)
{
    // Once per exchange: its later questions failed for the same reason.
    VXMSession::NoteTold();
    JVTestNote("instrument silent");
    JVLog::Error(_("The VXM device does not answer.") + (outcome.empty() ? "" : " " + outcome) +
                 "\n" + _("Please check the connection and that the VXM is switched on."));
}

bool JVCtrl::IsAutoRangeOn()
{
    for (int channel : PowerChannels())
    {
        for (const char* query : {"IAM%i?", "UAM%i?"})
        {
            int32_t on = 0;
            if (g_device->QueryInt(wxString::Format(query, channel), on) == 0 && on == 1)
            {
                return true;
            }
        }
    }
    return false;
}

wxArrayString JVCtrl::GetOverrangeChannels()
{
    wxArrayString entries;
    for (int channel : PowerChannels())
    {
        for (const auto& [query, letter] : {std::pair{"OVRI%i?", 'I'}, std::pair{"OVRU%i?", 'U'}})
        {
            float load = 0;
            if (g_device->QueryFloat(wxString::Format(query, channel), load) == 0 && load > 100)
            {
                // The number as the instrument meant it: a float's seven digits, not the
                // binary tail a double shows of it.
                double value = load;
                wxString::Format("%.7g", static_cast<double>(load)).ToCDouble(&value);
                entries.push_back(
                    wxString::Format("%c%u (%f%%)", letter, unsigned(channel), value));
            }
        }
    }
    return entries;
}

bool JVCtrl::PrepareTriggerRequests()
{
    if (!m_state.HasFlags(JVSTATE_TRIGGERED_RECORDING))
    {
        return true;
    }
    const std::vector<JVRq> requested = m_requestList->GetRequests();
    const bool anyInstrumentValue = std::any_of(
        requested.begin(), requested.end(),
        [](const JVRq& request) { return !request.GetRequestString().StartsWith("*"); });
    if (!anyInstrumentValue)
    {
        JVLog::Error(_("You must request some measuring values first for recording."));
        m_state.ClearFlags(JVSTATE_TRIGGERED_RECORDING);
        return false;
    }
    if (m_triggerProgrammer && !m_triggerProgrammer(this, *m_triggers))
    {
        m_state.ClearFlags(JVSTATE_TRIGGERED_RECORDING);
        return false;
    }
    // An incomplete programming is the user's to confirm: the dialog asked already, and "Yes"
    // records (a start by an event, a stop by hand).
    if (m_triggers->HasDigitalInputsTrigger())
    {
        const bool oneWord = g_device && g_device->GetDeviceData().GetModel() == "VXM12";
        for (const CatalogueValue& value : m_catalogue->GetAllValues())
        {
            if (value.GetShortName() != "DIST")
            {
                continue;
            }
            for (int channel : oneWord ? std::vector<int>{-1} : std::vector<int>{1, 2})
            {
                JVRq request;
                request.Init(value, channel, -1, -1);
                if (!AddTriggerRequest(request))
                {
                    return false;
                }
            }
        }
    }
    for (const JVRq& request : m_triggers->GetValueRequests())
    {
        if (!AddTriggerRequest(request))
        {
            return false;
        }
    }
    return true;
}

bool JVCtrl::AddTriggerRequest(const JVRq& request)
{
    if (AddRequest(request, nullptr, false) == JVRqListManager::TooLarge)
    {
        JVLog::Error(_("The measuring values needed for the programmed events cannot be added, "
                       "because the measuring value queue is full. Please remove some measuring "
                       "values first."));
        m_state.ClearFlags(JVSTATE_TRIGGERED_RECORDING);
        return false;
    }
    return true;
}

bool JVCtrl::RecordStep()
{
    if (m_state.GetMode() != JVMODE_RECORDING || !m_state.HasFlags(JVSTATE_STEP_RECORDING) ||
        !m_decoder)
    {
        return false;
    }
    return m_decoder->WriteRows(false);
}

void JVCtrl::EvaluateTriggers()
{
    // Fetch thread: the row just finished is the decoder's current record.
    ValueRecordDecoder& decoder = *m_decoder;
    const bool wasStarted = m_triggers->GetStartTime().IsValid();
    const bool wasStopped = m_triggers->IsStopPosted();
    // Whether this row went into the file already. Read before the evaluation: a start posts
    // its event to the window, whose handler switches appending on at once, possibly before
    // the check below, and the row that fired would be lost.
    const bool rowAppended = decoder.IsAppendingRows();
    const std::vector<double>& record = decoder.GetRecord();
    if (TriggersUsePCClock())
    {
        // An instrument whose clock was never set still starts at the PC's time.
        m_triggers->EvaluateTime(wxDateTime::Now());
    }
    else if (record.size() >= 2 && record[0] >= 0)
    {
        wxDateTime at(static_cast<time_t>(record[0]));
        at.SetMillisecond(
            static_cast<wxDateTime::wxDateTime_t>(static_cast<uint64_t>(record[1]) % 1000));
        m_triggers->EvaluateTime(at);
    }
    if (m_triggers->HasDigitalInputsTrigger())
    {
        // A word the instrument garbled (NaN, negative, beyond 32 bits) reads as no input on.
        const auto inputs = [&decoder](const char* name)
        {
            const double v = decoder.GetValueByName(name);
            return v >= 0 && v < 4294967296.0 ? static_cast<uint32_t>(v) : 0u;
        };
        const bool oneWord = g_device && g_device->GetDeviceData().GetModel() == "VXM12";
        const uint32_t word = oneWord ? inputs("DIST") : inputs("DIST2") * 64 + inputs("DIST1");
        m_triggers->EvaluateDigitalInputs(word);
    }
    const std::vector<JVRq> wanted = m_triggers->GetValueRequests();
    if (!wanted.empty())
    {
        std::vector<double> values;
        values.reserve(wanted.size());
        for (const JVRq& request : wanted)
        {
            values.push_back(decoder.GetValueOf(request));
        }
        m_triggers->EvaluateValues(values);
    }
    // The row that fires the start is the file's first and the one that fires the stop its last:
    // decided here, before the next row comes, not when the window gets the trigger's event.
    if (!wasStarted && m_triggers->GetStartTime().IsValid())
    {
        if (!rowAppended)
        {
            decoder.WriteRows(false);
        }
        decoder.SetAppendRows(true);
    }
    if (!wasStopped && m_triggers->IsStopPosted())
    {
        decoder.SetAppendRows(false);
        m_evaluateTriggers = false;
    }
}

void JVCtrl::OnTriggerEvent(TriggerEvent& event)
{
    if (m_state.GetMode() != JVMODE_RECORDING || !m_decoder)
    {
        return;
    }
    if (event.GetEventType() == JVEVT_TRIGGER_RECORD_START)
    {
        // A start queued before the stop that the fetch thread has already carried out.
        if (m_triggers->IsStopPosted())
        {
            return;
        }
        // The fetch thread has switched appending on with the row that fired: the device view,
        // not the switch, tells the first start from a repeated one.
        DevicePanel* panel = m_clientArea ? m_clientArea->GetDevicePanel() : nullptr;
        if (panel && m_recording && panel->GetRecordingState() != VXM_RECORDING)
        {
            panel->SetRecordingInfo(m_recording->GetPath(), VXM_RECORDING);
            JVTestNote("trigger record start");
        }
        m_decoder->WriteRows(true);
    }
    else if (event.GetEventType() == JVEVT_TRIGGER_RECORD_STOP)
    {
        JVTestNote("trigger record stop");
        m_decoder->SetAppendRows(false);
        m_evaluateTriggers = false;
        m_state.SetFlags(JVSTATE_HOLD);
        m_state.ClearFlags(JVSTATE_STEP_RECORDING);
        StopPlugins();
    }
}

bool JVCtrl::AbandonRecordingStart(bool wasFetching)
{
    // The output went off before the file was asked for: a recording that never began leaves
    // the controller as it found it, nothing armed and no step or trigger kind left behind,
    // its plug-ins not waiting on an output that stays off.
    m_state.ClearFlags(JVSTATE_RECORD_ARMED | JVSTATE_STEP_RECORDING | JVSTATE_TRIGGERED_RECORDING);
    if (m_decoder)
    {
        m_decoder->SetAppendRows(false);
    }
    JVTestNote("record not started");
    if (wasFetching && m_state.GetMode() == JVMODE_INTERACTIVE)
    {
        StopForRestart();
    }
    return false;
}

void JVCtrl::StopRecording()
{
    if (m_state.GetMode() != JVMODE_RECORDING)
    {
        return;
    }
    if (m_decoder)
    {
        m_decoder->SetAppendRows(false);
    }
    m_state.SetFlags(JVSTATE_HOLD);
    m_state.ClearFlags(JVSTATE_STEP_RECORDING);
    StopPlugins();
}

wxString JVCtrl::AskRecordingFile()
{
    const wxString types = _("VXM recording") + " (*.jvr)|*.jvr|" +
                           _("VXM sampling values recording") + " (*.jvs)|*.jvs|" +
                           _("VXM spectrum recording") + " (*.jvh)|*.jvh";
    return JVFileSelector(_("Please select the recording to open"),
                          JVSettings::ReadString(key::RecordDir), wxString(), types,
                          wxFD_OPEN | wxFD_FILE_MUST_EXIST, this, ".jvr");
}

void JVCtrl::OpenRecordingCommand()
{
    if (m_state.HasFlags(JVSTATE_CLOSE_ACK))
    {
        return;
    }
    // The file is asked for while the plug-ins still run: a cancel leaves their windows and
    // the acquisition as they were, and a chosen file is opened as before, once they closed.
    const wxString path = AskRecordingFile();
    // The dialog ran an event loop of its own: a close, a quit or a recording may have begun.
    if (path.empty() || m_pendingQuit || m_state.HasFlags(JVSTATE_CLOSE_ACK) ||
        !JVCommandShownEnabled(ID_OPEN_RECORDING, GetCommandState()))
    {
        JVTestNote("open recording cancelled");
        return;
    }
    m_pendingRecordingPath = path;
    m_pendingOpenRecording = true;
    CloseAllPlugins();
}

bool JVCtrl::OpenRecording(const wxString& path)
{
    // The fetch thread reads the mode and the recording that change below: it stops first.
    const bool wasFetching = static_cast<bool>(m_fetch);
    if (m_fetch)
    {
        StopContinuousOutput();
    }
    const JVMode left = m_state.GetMode();
    m_state.SetMode(JVMODE_NONE);
    SendModeToPlugins(JVPROTOCOL_NONEMODE);
    // A cancel or an unreadable file goes back to where the controller was, with its
    // acquisition running again; never left in mode none.
    auto goBack = [this, left, wasFetching]
    {
        if (left == JVMODE_CONFIGURATION)
        {
            SwitchToConfigMode();
        }
        else if (left == JVMODE_INTERACTIVE)
        {
            BackToInteractive();
            if (wasFetching && m_state.GetMode() == JVMODE_INTERACTIVE)
            {
                StopForRestart();
            }
        }
        else if (left == JVMODE_VIEW_RECORD && m_recording)
        {
            // The recording viewed before is still open: it is viewed again as when it was
            // opened (after the menu's open its plug-ins have closed: they start anew).
            m_state.SetFlags(JVSTATE_VIEWRECORD_PENDING | JVSTATE_RESTART);
            m_state.ClearFlags(JVSTATE_HOLD);
            StopPlugins();
        }
        return false;
    };
    const wxString file = path.empty() ? AskRecordingFile() : path;
    if (file.empty())
    {
        return goBack();
    }
    JVSettings::Write(key::RecordDir, wxFileName(file).GetPath());
    auto recording = std::make_unique<JVRec>();
    if (!recording->LoadFile(file))
    {
        // A damaged header is told as such, before any repair could rewrite the file.
        if (!recording->GetDamage().empty())
        {
            JVLog::Error(wxString::Format(
                _("The recording <i>%s</i> is damaged: in its header the list of <i>%s</i> ends "
                  "before it begins, so its columns cannot be told apart. The file was not opened "
                  "and is left as it is."),
                JVHtmlEscape(path), JVHtmlEscape(recording->GetDamage())));
            return goBack();
        }
        // A file that ends before its header does (an empty one, one cut short) is no recording
        // whatever its permissions: told as such.
        if (recording->IsShorterThanHeader())
        {
            JVLog::Error(
                recording->GetLoadedSize() == 0
                    ? wxString::Format(_("Error opening file <i>%s</i>. The file is empty (0 "
                                         "bytes): it holds no recording."),
                                       JVHtmlEscape(file))
                    : wxString::Format(_("Error opening file <i>%s</i>. The recording is damaged: "
                                         "it ends after %s bytes, inside its header of %u bytes. "
                                         "The file is left as it is."),
                                       JVHtmlEscape(file),
                                       wxString::Format("%llu", static_cast<unsigned long long>(
                                                                    recording->GetLoadedSize())),
                                       JVRec::HeaderSize));
            return goBack();
        }
        // Opened and long enough, but no header of ours is at its start.
        if (recording->GetOpenResult() == ReadFileResult::Ok)
        {
            JVLog::Error(wxString::Format(_("Error opening file <i>%s</i>. The recording is "
                                            "damaged: its header cannot be read. The file is left "
                                            "as it is."),
                                          JVHtmlEscape(file)));
            return goBack();
        }
        TellNotOpened(*recording, file);
        return goBack();
    }
    if (!recording->CheckNumRows() &&
        JVMessageBox(_("The recording you have loaded seems to be inconsistent.\nIf this is "
                       "caused by hardware or software failure, it can probably be corrected.\n"
                       "Should the recording be recovered?"),
                     _("Inconsistent recording"), wxYES_NO | wxICON_QUESTION, this) == wxID_YES &&
        !recording->RepairNumRows())
    {
        TellNotOpened(*recording, file);
        return goBack();
    }
    if (IsOutdatedRecordingVersion(recording->GetHeader()->GetVersion()) &&
        JVMessageBox(_("The recording has been made with an older version of Juvano and must be "
                       "updated.\nAfter this it cannot be read with older versions.\nShould the "
                       "recording be updated?"),
                     _("Outdated recording file"), wxYES_NO | wxICON_QUESTION, this) == wxID_YES &&
        !recording->UpdateTimeColumns())
    {
        TellNotOpened(*recording, file);
        return goBack();
    }
    m_recording = std::move(recording);
    m_state.SetFlags(JVSTATE_VIEWRECORD_PENDING | JVSTATE_RESTART);
    m_state.ClearFlags(JVSTATE_HOLD);
    StopPlugins();
    return true;
}

} // namespace yrk
