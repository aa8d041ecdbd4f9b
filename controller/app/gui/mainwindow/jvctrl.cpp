#include "controller/app/gui/mainwindow/jvctrl.h"

#include <chrono>

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "controller/app/core/commands/jvdevicehelpers.h"
#include "controller/app/core/plugins/server/jvserver.h"
#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/core/state/jvwatchdog.h"
#include "controller/app/gui/commands/configtoolactions.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/app/gui/dialogs/jvprogress.h"
#include "controller/app/gui/jvtestcontrol.h"
#include "controller/app/gui/jvtoolpictures.h"
#include "controller/app/gui/log/jvlogwnd.h"
#include "controller/app/gui/log/jvmsgbubble.h"
#include "controller/app/gui/startpage/devicepanel.h"
#include "controller/app/gui/startpage/jvclientarea.h"
#include "controller/app/gui/values/jvvxmcommanddialog.h"
#include "controller/device/commands/valuecatalogue.h"
#include "controller/device/config/configtool.h"
#include "controller/device/fetch/jvfetch.h"
#include "controller/device/fetch/valuerecorddecoder.h"
#include "controller/device/link/session/vxmprogramend.h"
#include "controller/device/models/jvvxmbase.h"
#include "controller/device/rqlist/jvpluginrecord.h"
#include "controller/device/rqlist/jvrqlist.h"
#include "controller/device/sampling/samplingsetup.h"
#include "controller/recording/recordingtriggerlist.h"
#include "controller/recording/triggerevent.h"
#include "src/gui/jvmodalloops.h"
#include "src/recfile/jvrec.h"
#include "src/shm/jvshm.h"

namespace yrk
{

namespace
{
JVRq PseudoValue(const char* name, const char* request, int dataType)
{
    JVRq rq;
    rq.SetName(name);
    rq.SetRequestString(request);
    rq.GetModes().SetAll();
    rq.SetDataType(dataType);
    rq.SetList(-1, -1);
    return rq;
}
} // namespace

JVCtrl::JVCtrl(bool& startupFailed)
    : m_shm(std::make_unique<wxSHM>(true)), m_state(this),
      m_requestList(std::make_unique<JVRqListManager>()),
      m_catalogue(std::make_unique<ValueCatalogue>()),
      m_triggers(std::make_unique<RecordingTriggerList>()),
      m_configTool(std::make_unique<ConfigTool>()),
      m_toolActions(std::make_unique<ConfigToolActions>(*m_configTool))
{
    // The values' descriptions come from the database in the user interface's language.
    m_catalogue->SetLanguage(JVSettings::LanguageCode());
    Create(nullptr, wxID_ANY, "Juvano", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
           "frame");
    StartWatchdog();
    m_logWnd = new JVLogWnd(this);
    JVLog::Get().SetTarget(this);

    SetIcon(JVAppIcon());
    m_state.ReplaceFlags(JVSTATE_IDLE);
    CreateStatusBar();
    CreateMenuBar();
    ScanPlugins();
    CreateToolBar();

    // A second controller finds the memory held and may only view recordings; one whose owner
    // died is taken over by wxSHM.
    if (m_shm->Allocate(SharedMemorySize))
    {
        m_state.SetRestricted(false);
        m_shm->InitHeader();
    }
    else
    {
        m_state.SetRestricted(true);
        JVLog::Warning(_(
            "The controller is in <a href=\"help:// restricted\">restricted mode</a>. You can only "
            "view existing records."));
    }
    m_state.SetMode(*JVNextMode(JVModeOccasion::Construction, m_state, false));

    // Without the plug-in server the controller cannot serve anyone.
    if (!OpenPluginServer())
    {
        startupFailed = true;
        return;
    }

    CreateClientArea();
    m_nextSerial = 1001;
    NewProject();
    m_valueDialog = new JVVXMCommandDialog(this, *this);
    CreateProgrammingDialog();
    m_requestList->AddInternalRequest(PseudoValue("DATE_MS", "*TST? 20", 6),
                                      m_catalogue->GetAllValues());
    m_requestList->AddInternalRequest(PseudoValue("TIME_MS", "*TST? 21", 7),
                                      m_catalogue->GetAllValues());
    m_toolActions->SetHandler(this);
    BindDeviceEvents();
    BindCommands();
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& event) { OnStartPluginCommand(event.GetId()); },
        plugin::FirstMenuId, plugin::FirstMenuId + plugin::MenuItems - 1);
    m_triggers->SetOwner(this);
    RecordingTriggerList::DebugLog debug;
    debug.enabled = [] { return JVLog::IsDebugEnabled(); };
    debug.write = [](const wxString& line) { JVLog::Debug(line); };
    m_triggers->SetDebugLog(debug);
    Bind(JVEVT_TRIGGER_RECORD_START, &JVCtrl::OnTriggerEvent, this);
    Bind(JVEVT_TRIGGER_RECORD_STOP, &JVCtrl::OnTriggerEvent, this);

    Bind(wxEVT_CLOSE_WINDOW, &JVCtrl::OnClose, this);
    Bind(JVEVT_BUBBLE_EXPIRED, &JVCtrl::OnBubbleExpired, this);
    Bind(JVEVT_RELAYOUT, &JVCtrl::OnRelayout, this);
    OpenTestControl();
    startupFailed = false;
}

JVCtrl::~JVCtrl()
{
    // The fetch thread first: it reads the transport and writes the shared memory and the
    // recording. Then the plug-ins (they point into the request list), the instrument, the
    // semaphores, the log window, the triggers, the catalogue and the request list; the shared
    // memory last.
    StopAcquisitionThread();
    FinishRecordingFile();
    if (m_clock)
    {
        m_clock->Stop();
    }
    m_testControl.reset();
    // A configuration-tool worker posts to this window: it ends first (its destructor waits).
    m_progress.reset();
    m_toolActions.reset();
    m_configTool.reset();
    StopWatchdog();
    // The dialog reads the catalogue and the request list: it goes before them.
    if (m_valueDialog)
    {
        m_valueDialog->Cancel();
        delete m_valueDialog;
        m_valueDialog = nullptr;
    }
    m_server.reset();
    StopAcquisitionThread();
    for (auto& plugin : m_plugins)
    {
        m_requestList->RemovePlugin(*plugin);
    }
    m_exclusive = nullptr;
    m_plugins.clear();
    // The server is closed and every plug-in record gone: a program this session started that
    // still runs has nobody left to talk to.
    const JVLaunchedPlugins::Ended ended = m_launched.EndLeftOvers(
        std::chrono::milliseconds(LeftOverGraceMs), std::chrono::milliseconds(LeftOverTermMs));
    for (const pid_t pid : ended.terminated)
    {
        JVTestNote(wxString::Format("plugin process ended: %ld", static_cast<long>(pid)));
    }
    for (const pid_t pid : ended.killed)
    {
        JVTestNote(wxString::Format("plugin process killed: %ld", static_cast<long>(pid)));
    }
    m_requestList->DeleteAll();
    DisconnectDevice();
    if (!m_state.IsRestricted())
    {
        m_shm->FreeAllSemaphores();
    }
    JVLog::Get().SetTarget(nullptr);
    for (JVMsgBubble* bubble : m_bubbles)
    {
        bubble->Destroy();
    }
    m_bubbles.clear();
    if (m_logWnd)
    {
        m_logWnd->Destroy();
        m_logWnd = nullptr;
    }
    DestroyProgrammingDialog();
    DestroySamplingDialog();
    m_triggers->SetOwner(nullptr);
    m_triggers.reset();
    m_catalogue.reset();
    m_requestList.reset();
    m_recording.reset();
    m_shm->Disconnect();
    m_shm.reset();
}

void JVCtrl::SetRecording(std::unique_ptr<JVRec> recording)
{
    m_recording = std::move(recording);
}

bool JVCtrl::IsInstrumentConnected() const
{
    return IsDeviceConnected();
}

void JVCtrl::ShowStatusText(const wxString& text, int field)
{
    if (wxStatusBar* bar = GetStatusBar(); bar && field < bar->GetFieldsCount())
    {
        bar->SetStatusText(text, field);
    }
}

void JVCtrl::DisconnectDevice()
{
    // The transport goes: no thread may still read it.
    StopAcquisitionThread();
    ReleaseDevice();
    m_lineLost = false;
}

void JVCtrl::FinishRecordingFile()
{
    // Rows still buffered go into the file before it closes (a file open for viewing has none).
    if (m_recording)
    {
        m_recording->Flush();
        m_recording->Close();
    }
}

// ---------------------------------------------------------------------------

void JVCtrl::SendToAll(const JVProtocol_Data& packet, bool lastFirst)
{
    if (lastFirst)
    {
        for (auto it = m_plugins.rbegin(); it != m_plugins.rend(); ++it)
        {
            SendPacketTo(**it, packet);
        }
    }
    else
    {
        for (auto& plugin : m_plugins)
        {
            SendPacketTo(*plugin, packet);
        }
    }
}

void JVCtrl::SendModeToPlugins(uint32_t code)
{
    const wxString path = m_recording ? m_recording->GetPath() : wxString();
    if (m_clientArea)
    {
        // The device view shows the recording the plug-ins are switched to.
        int kind = 0;
        if (code == JVPROTOCOL_VIEWRECORDMODE)
            kind = 4;
        else if (code == JVPROTOCOL_RECORDMODE)
            kind = m_state.HasFlags(JVSTATE_TRIGGERED_RECORDING) ? 3
                   : m_state.HasFlags(JVSTATE_STEP_RECORDING)    ? 2
                                                                 : 1;
        m_clientArea->SetRecordingInfo(kind == 0 ? wxString() : path, kind);
        if (code == JVPROTOCOL_RECORDMODE)
            m_clientArea->HidePlugins();
    }
    const uint32_t serial = m_exclusive ? static_cast<uint32_t>(m_exclusive->GetSerial()) : 0u;
    SendToAll(JVModePacket(code, path, serial), false);
}

void JVCtrl::SwitchToConfigMode()
{
    if (m_clientArea)
        m_clientArea->ShowPlugins();
    m_state.SetMode(JVMODE_CONFIGURATION);
    SendModeToPlugins(JVPROTOCOL_CONFIGMODE);
    m_state.SetFlags(JVSTATE_HOLD);
    m_state.ClearFlags(JVSTATE_RESTART);
    if (m_clientArea)
    {
        m_clientArea->GetDevicePanel()->SetConfigurationState();
        if (!IsInstrumentConnected())
            m_clientArea->GetDevicePanel()->SetDisconnected();
    }
}

bool JVCtrl::SwitchMode(JVModeOccasion occasion)
{
    const std::optional<JVMode> next = JVNextMode(occasion, m_state, !m_plugins.empty());
    if (!next)
    {
        return false;
    }
    if (*next == JVMODE_CONFIGURATION)
    {
        SwitchToConfigMode();
        return true;
    }
    m_state.SetMode(*next);
    if (*next == JVMODE_EXCLUSIVE)
    {
        JVLog::Message(_(
            "Starting exclusive mode. <u>You cannot request new values until the plugin requiring "
            "exclusive mode exits.</u>"));
    }
    if (const uint32_t code = JVCtrlState::ModeCode(*next))
    {
        SendModeToPlugins(code);
    }
    return true;
}

// ---------------------------------------------------------------------------

void JVCtrl::OnClose(wxCloseEvent& event)
{
    switch (m_state.DecideClose(event.CanVeto()))
    {
    case JVCloseDecision::Veto:
        event.Veto();
        return;
    case JVCloseDecision::Forced:
        ShutDownNow();
        return;
    case JVCloseDecision::Quit:
        break;
    }
    // The user is asked about the project; the window goes once every plug-in has closed.
    m_pendingQuit = true;
    if (CloseProject() == wxCANCEL)
    {
        m_pendingQuit = false;
        event.Veto();
        return;
    }
    if (m_pendingQuit)
    {
        m_state.ClearFlags(JVSTATE_RESTART);
        // A save under way (Yes) may still fail and turn the quit back: the program's end waits
        // for it (FinishSaveProject).
        if (!m_state.HasFlags(JVSTATE_CONFIG_ACK))
        {
            EndProgram();
        }
    }
}

void JVCtrl::EndProgram()
{
    // From here the quit cannot be turned back: every wait on the instrument ends, and nothing
    // but the goodbye goes to it any more.
    VXMProgramEnd::Raise();
    JVTestNote("program end");
}

void JVCtrl::BeginQuit()
{
    // The window goes once every plug-in has closed, last first (AfterPluginsClosed).
    m_pendingQuit = true;
    m_state.ClearFlags(JVSTATE_RESTART);
    EndProgram();
    CloseAllPlugins();
}

void JVCtrl::QuitOnSignal(int signal)
{
    JVTestNote(wxString::Format("quit on signal %d", signal));
    // The window is going already (a quit that ended meanwhile): nothing more to do.
    if (m_shutDown)
    {
        return;
    }
    // A second signal, or plug-ins that do not close in time, end the session at once.
    if (m_quitTimer)
    {
        ShutDownNow();
        return;
    }
    const int timerId = wxWindow::NewControlId();
    m_quitTimer = std::make_unique<wxTimer>(this, timerId);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { ShutDownNow(); }, timerId);
    m_quitTimer->StartOnce(SignalQuitMs);
    // A signal cannot be refused as a close can: a running recording ends and is kept (the
    // stop of the plug-ins flushes and closes it), and a quit or a close of all plug-ins under
    // way goes on to its end.
    if (m_pendingQuit)
    {
        return;
    }
    if (m_state.HasFlags(JVSTATE_CLOSE_ACK))
    {
        m_pendingQuit = true;
        m_state.ClearFlags(JVSTATE_RESTART);
        return;
    }
    BeginQuit();
}

void JVCtrl::ShutDownNow()
{
    if (m_shutDown)
    {
        return;
    }
    m_shutDown = true;
    EndProgram();
    if (m_quitTimer)
    {
        m_quitTimer->Stop();
    }
    // The session ends and the close cannot be refused: nothing may be left running or unwritten.
    // The output goes off by a plain write (the fetch thread still reads the transport), the
    // thread is stopped and joined, and only then is the recording it wrote to flushed and closed.
    if (IsInstrumentConnected() && !m_state.HasFlags(JVSTATE_IDLE))
    {
        g_device->SendGoodbye("CONT OFF");
    }
    StopAcquisitionThread();
    FinishRecordingFile();
    SendToAll(JVProtocol_Data(JVPROTOCOL_STOP), false);
    SendToAll(JVProtocol_Data(JVPROTOCOL_CLOSE), true);
    m_pendingQuit = true;
    DestroyWhenNoModalLoop();
}

void JVCtrl::DestroyWhenNoModalLoop()
{
    // A box or dialog open now (About, Options, the watchdog's report, ...) runs inside code that
    // still uses this window, and the window owns it: freed under its loop, it would be freed
    // twice. So the quit ends every open one as its cancel button would, opens none any more,
    // and the window goes once the last has returned to the main loop.
    wxWeakRef<JVCtrl> self(this);
    JVModalLoops::QuitWhenNoneOpen(
        [self]
        {
            if (self)
            {
                self->Destroy();
            }
        });
}

// ---------------------------------------------------------------------------

void JVCtrl::AddLogEntry(int level, const wxString& text)
{
    JVTestNote(wxString::Format("log %d %s", level, text));
    if (m_logWnd)
    {
        m_logWnd->AddEntry(level, text);
    }
}

void JVCtrl::OpenBubble(int level, const wxString& text)
{
    // A burst of messages opens no more than a handful of windows.
    while (m_bubbles.size() >= MaxBubbles)
    {
        m_bubbles.front()->Destroy();
        m_bubbles.erase(m_bubbles.begin());
    }
    // The bubble's page is HTML: the log's line breaks become the page's.
    wxString page = text;
    page.Replace("\n", "<br>");
    m_bubbles.push_back(new JVMsgBubble(this, level, page));
    LayoutBubbles();
}

void JVCtrl::LayoutBubbles()
{
    if (m_clientArea)
    {
        m_clientArea->LayoutBubbles(m_bubbles);
        return;
    }
    // Newest at the bottom of the window, older ones stacked above it.
    const wxRect area = GetScreenRect();
    int bottom = area.GetBottom() - 10;
    for (auto it = m_bubbles.rbegin(); it != m_bubbles.rend(); ++it)
    {
        JVMsgBubble* bubble = *it;
        const int h = std::max(bubble->GetOpeningHeight(), 1);
        bubble->SetSize(area.x + 10, bottom - h, JVMsgBubble::Width, h);
        bottom -= JVMsgBubble::FullHeight + 5;
    }
}

void JVCtrl::OnBubbleExpired(JVEvent& event)
{
    auto* bubble = dynamic_cast<JVMsgBubble*>(event.GetEventObject());
    const auto it = std::find(m_bubbles.begin(), m_bubbles.end(), bubble);
    if (it != m_bubbles.end())
    {
        m_bubbles.erase(it);
        bubble->Destroy();
        LayoutBubbles();
    }
}

} // namespace yrk
