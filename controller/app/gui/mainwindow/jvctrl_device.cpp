// The user's instrument commands: the device tools' events (a configuration-tool action's
// progress and end, the tools' messages), the remote configuration and device information
// dialogs, reconnecting, the instrument's clock, the instrument's value and script-variable
// lists, and finding a project's instrument again.
#include "controller/app/gui/mainwindow/jvctrl.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include <wx/evtloop.h>
#include <wx/intl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "controller/app/core/commands/jvdevicehelpers.h"
#include "controller/app/core/pages/jvhtml.h"
#include "controller/app/core/project/jvprojectdevice.h"
#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/core/state/jvwatchdog.h"
#include "controller/app/gui/commands/configtoolactions.h"
#include "controller/app/gui/commands/jvremotedialogcommand.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/app/gui/dialogs/jvprogress.h"
#include "controller/app/gui/startpage/devicepanel.h"
#include "controller/app/gui/startpage/jvclientarea.h"
#include "controller/app/gui/startpage/jvwindowplace.h"
#include "controller/device/commands/valuecatalogue.h"
#include "controller/device/config/configtool.h"
#include "controller/device/fetch/jvfetch.h"
#include "controller/device/link/session/vxmprogramend.h"
#include "controller/device/link/session/vxmwaits.h"
#include "controller/device/models/jvvxmbase.h"
#include "controller/device/search/devicesearch.h"
#include "controller/device/tools/yrkevent.h"
#include "controller/devicegui/pages/vxmlistbox.h"
#include "src/gui/jvmodalloops.h"

namespace yrk
{

namespace
{
// The progress dialog of a device-tool action counts to 100.
constexpr int kToolProgressMaximum = 100;
// How often the GUI thread looks whether a wait's worker has finished.
constexpr int kWorkerPollMs = 20;

// Runs `work` on a thread of its own while the GUI thread runs an event loop: the windows
// repaint and a quit signal is read, every window taking no input as under a modal box. A quit
// ends the loop as it ends a box: the work's stop request is set, which cuts its waits on the
// instrument, and the thread is joined. False when a quit ended it or had begun already.
bool RunWhileAnswering(const std::function<void(const std::atomic<bool>& stop)>& work)
{
    if (JVModalLoops::IsQuitting())
        return false;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker(
        [&]
        {
            try
            {
                work(stop);
            }
            catch (...)
            {
                failure = std::current_exception();
            }
            done = true;
        });
    {
        wxGUIEventLoop loop;
        JVModalLoops::Own own(
            [&]
            {
                stop = true;
                if (loop.IsRunning())
                    loop.ScheduleExit();
            });
        wxWindowDisabler noInput;
        wxTimer poll;
        poll.Bind(wxEVT_TIMER,
                  [&](wxTimerEvent&)
                  {
                      if (done && loop.IsRunning())
                          loop.ScheduleExit();
                  });
        poll.Start(kWorkerPollMs);
        if (!done && !stop)
            loop.Run();
        poll.Stop();
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return !stop && !JVModalLoops::IsQuitting();
}
} // namespace

void JVCtrl::BindDeviceEvents()
{
    Bind(YRKEVT_STATUS, &JVCtrl::OnToolProgress, this);
    Bind(YRKEVT_THREAD_START, &JVCtrl::OnToolStarted, this);
    Bind(YRKEVT_THREAD_EXIT, &JVCtrl::OnToolFinished, this);
    Bind(YRKEVT_MESSAGE, &JVCtrl::OnDeviceToolStatus, this);
    Bind(YRKEVT_DEVICE_SELECTED, &JVCtrl::OnConnectDevice, this);
    Bind(JVEVT_CONFIGURE_DEVICE, &JVCtrl::OnConfigureDevice, this);
    Bind(JVEVT_SHOW_DEVICE_INFO, &JVCtrl::OnShowDeviceInfo, this);
    Bind(JVEVT_RECONNECT, &JVCtrl::OnReconnect, this);
}

void JVCtrl::OnToolProgress(YRKEvent& event)
{
    if (!m_progress || m_progress->WasCancelled())
        return;
    const wxString text = event.GetText() == YRK_STATUS_NOCHANGE ? wxString() : event.GetText();
    // An action's own count may reach the end early (a report template holds more entries than
    // its estimate reckons with): at its maximum the dialog hides itself, and its Cancel with
    // it, while the action still runs. Only the action's end fills it.
    const int value = std::min(event.GetValue(), kToolProgressMaximum - 1);
    if (!m_progress->Update(value, text))
    {
        // Waits until the worker has reached its next stop check; its end follows as an event.
        m_toolActions->Cancel();
    }
}

void JVCtrl::OnToolStarted(YRKEvent&)
{
    JVLog::Message(_("Search for devices started"));
}

void JVCtrl::OnToolFinished(YRKEvent& event)
{
    // Only the end of the tool's own worker gives the instrument back; the probes of a device
    // search end here too.
    Thread* worker = m_configTool->GetActionThread();
    const bool ours =
        event.GetUserValue() <= 0 && worker && event.GetThreadId() == worker->GetThreadId();
    m_toolActions->OnActionFinished(event);
    if (!ours)
        return;
    JVTestNote(wxString::Format("tool finished %d", event.GetValue()));
    // An action that waited for this one has started: it goes on with the same dialog and the
    // tool's connection.
    if (!m_toolActions->IsIdle())
        return;
    if (m_progress)
    {
        m_progress->Update(kToolProgressMaximum, event.GetText());
        m_progress.reset();
    }
    RestoreAfterToolAction();
}

void JVCtrl::RestoreAfterToolAction()
{
    VXMConfigDevice& tool = m_configTool->GetDevice();
    if (tool.IsConnected())
        tool.Close();
    if (g_device)
    {
        g_device->Connect();
        g_device->Write("FRMT 1\n");
    }
}

void JVCtrl::OnDeviceToolStatus(YRKEvent& event)
{
    // The tools' texts are plain; the log shows HTML.
    const wxString text = JVHtmlEscape(event.GetText());
    if (event.GetValue() >= 1)
        JVLog::Message(text);
    else if (event.GetValue() < 0)
        JVLog::Error(text);
    else
        JVLog::Warning(text);
}

void JVCtrl::OnConnectDevice(YRKEvent& event)
{
    const DeviceData identity = event.GetDeviceData();
    if (ConnectToDevice(identity) < 0)
    {
        JVLog::Warning(wxString::Format(_("Cannot connect to device <i>%s</i>\nPlease check the "
                                          "connection or use 'search for devices'"),
                                        JVHtmlEscape(DescribeDevice(identity))));
    }
}

void JVCtrl::OnConfigureDevice(JVEvent&)
{
    // The dialog talks to the instrument over its transport: nothing else may read it then.
    if (!IsInstrumentConnected() || m_fetch)
        return;
    JVBusyMessage busy(_("Starting remote configuration..."), this);
    g_device->SetLanguage(VXMDevice::kLanguageShort);
    g_device->Write("*CLS;FRMT 0\n");
    JVTestNote("remote configuration");
    if (m_remoteDialog)
    {
        JVRemoteMenuAsker asker(*g_device);
        m_remoteDialog(this, _("VXM Setup Dialog"), g_device->GetIO(), &asker,
                       VXMWaitMs(VXMWait::Answer), "remoteVxmDialog");
    }
    g_device->Write("*CLS;FRMT 1\n");
    int mode = 0;
    if (g_device->QueryMeasuringMode(mode))
        m_measuringMode = MeasuringMode(mode);
    // A question the program's end forbade is no failure, and silence is told on its own.
    else if (IsFailureToReport(g_device->GetLastAnswer()))
        JVLog::Error(_("Error updating measuring mode"));
    m_catalogue->Build(g_device->GetDeviceData(), m_measuringMode);
}

void JVCtrl::OnShowDeviceInfo(JVEvent&)
{
    if (!IsInstrumentConnected() || m_fetch)
        return;
    const DeviceData identity = g_device->GetDeviceData();
    const wxString resource =
        wxString::Format("%s/dist/vxmlistbox.rsc", JVSettings::ReadString(key::AppDir));
    {
        JVBusyMessage busy(_("Accessing device information..."), this);
        // The dialog reads the instrument over a connection of its own.
        g_device->Close();
    }
    JVTestNote("device information");
    if (m_deviceInfo)
        m_deviceInfo(this, identity, resource, _("VXM Information"), "vxminfodialog",
                     wxSize(600, 500));
    if (g_device)
    {
        g_device->Connect();
        InitSession();
    }
}

void JVCtrl::OnReconnect(JVEvent&)
{
    Disconnect();
    const DeviceData last = LoadDeviceParams();
    // The last instrument is looked for on its port as a search would: the search's end
    // connects the first one found there, as what it says it is now (another instrument may
    // have taken the port). An identity without a port would make that a search of every
    // interface.
    DevicePanel* panel = m_clientArea->GetDevicePanel();
    const bool searched = last.IsValid() && panel->SearchForDevice(last) >= 0;
    if (searched && panel->GetSearch().GetFoundCount() > 0)
        return;
    // The port or address opened, and the instrument there did not answer: that is what the
    // user is told, not that the connection failed. A quit that cut the search short is none.
    if (searched && panel->GetSearch().GetUnansweredCount() > 0)
        TellInstrumentSilent(wxString());
    else if (!VXMProgramEnd::IsRaised())
        JVLog::Warning(_("Error connecting to last used device. Please check the connection or "
                         "use 'search for devices'"));
}

void JVCtrl::SetSearchResults(const std::vector<DeviceData>& results)
{
    if (!m_clientArea)
        return;
    VXMListBox* list = m_clientArea->GetDevicePanel()->GetResultList();
    list->Clear();
    for (const DeviceData& device : results)
        list->AddDevice(device);
}

void JVCtrl::AddSearchResult(const DeviceData& result)
{
    if (m_clientArea)
        m_clientArea->GetDevicePanel()->GetResultList()->AddDevice(result);
}

std::vector<DeviceData> JVCtrl::GetSearchResults() const
{
    return m_clientArea ? m_clientArea->GetDevicePanel()->GetFoundDevices()
                        : std::vector<DeviceData>();
}

void JVCtrl::OnRelayout(JVEvent&)
{
    JVFitToContents(*this);
}

void JVCtrl::Disconnect()
{
    m_state.SetFlags(JVSTATE_HOLD);
    m_state.ClearFlags(JVSTATE_RESTART);
    StopPlugins();
    DisconnectDevice();
    if (m_clientArea)
    {
        DevicePanel* panel = m_clientArea->GetDevicePanel();
        panel->SetDevice(DeviceData(), false);
        panel->SetConfigurationState();
        panel->SetDisconnected();
    }
    UpdateTitle();
}

void JVCtrl::OnSetDeviceTime(const wxDateTime& when)
{
    if (!IsInstrumentConnected())
        return;
    const wxString date = when.Format("DATE %Y,%m,%d\n");
    const wxString time = when.Format("TIME %H,%M,%S\n");
    if (m_fetch)
    {
        // While the output streams, the answers belong to the fetch thread: the clock is set,
        // but the error queue cannot be asked.
        WriteToInstrument(date.utf8_str().data());
        WriteToInstrument(time.utf8_str().data());
        return;
    }
    g_device->Write(date);
    g_device->Write(time);
    // The controller's connection answers in blocks (binary output format).
    wxString errors;
    if (!g_device->QueryText("ERRALL?", errors) || !errors.Trim(false).StartsWith("0"))
        JVLog::Error(_("Could not set VXM date and time."));
    g_device->ClearStatus();
}

void JVCtrl::StartDeviceToolAction(int action, const wxString& title)
{
    // The tool takes the instrument over a connection of its own: no acquisition may still
    // read the controller's.
    if (m_fetch)
    {
        JVLog::Warning(_("Action has been aborted"));
        return;
    }
    // Once a quit is decided no action starts: the connection stays as it is for the goodbye.
    if (VXMProgramEnd::IsRaised())
        return;
    if (g_device)
        g_device->Close();
    VXMConfigDevice& tool = m_configTool->GetDevice();
    if (!tool.IsConnected() && g_device)
    {
        tool.SetDeviceData(g_device->GetDeviceData());
        tool.Connect();
    }
    if (tool.IsConnected())
    {
        tool.Write("*CLS;FRMT 0\n");
        tool.ClearStatus();
    }
    // An instrument that did not take these lines does not answer the action either: it is not
    // started, and the job says so once. The controller takes the tool's open connection back as
    // its own: opening the port again would give the instrument another whole time-out.
    if (VXMSession::IsSilent())
    {
        JVTestNote(wxString::Format("tool action %d not started", action));
        if (g_device && tool.IsConnected())
            g_device->AttachIO(tool.ReleaseIO());
        else
            RestoreAfterToolAction();
        return;
    }
    const int result = m_toolActions->RunAction(action);
    JVTestNote(wxString::Format("tool action %d result %d", action, result));
    if (result != ConfigToolActions::Started)
    {
        if (m_toolActions->Cancel() == 0)
            JVLog::Warning(_("Action has been aborted"));
        else
            JVLog::Error(_("Error: Could not start action"));
        RestoreAfterToolAction();
        return;
    }
    if (!m_progress)
        m_progress =
            std::make_unique<JVProgress>(title, wxString(' ', 100), kToolProgressMaximum, this);
}

namespace
{
// The watchdog sleeps while the GUI thread blocks in a long read, also when the read throws.
class WatchdogPause
{
public:
    explicit WatchdogPause(JVWatchdog* watchdog) : m_watchdog(watchdog)
    {
        if (m_watchdog)
            m_watchdog->SetPaused(true);
    }
    ~WatchdogPause()
    {
        if (m_watchdog)
            m_watchdog->SetPaused(false);
    }

private:
    JVWatchdog* m_watchdog;
};
} // namespace

void JVCtrl::ReadMeasuringValueList()
{
    if (!IsInstrumentConnected())
        return;
    WatchdogPause pause(m_watchdog.get());
    JVBusyMessage busy(_("Retrieving measuring value list from VXM..."), this);
    ReadValueNames();
    m_catalogue->Build(g_device->GetDeviceData(), m_measuringMode);
}

void JVCtrl::ReadValueNames()
{
    // The script's variables are read with the names: the catalogue keeps them apart, and a
    // list built from the names alone would offer none of them.
    wxArrayString names;
    if (g_device->QuerySettingNames(names) == 0)
        m_catalogue->SetSupportedCommands(names);
    ReadScriptVariables();
}

void JVCtrl::ReadScriptVariables()
{
    if (!IsInstrumentConnected())
        return;
    Refresh();
    JVBusyMessage busy(_("Retrieving script variable list from VXM..."), this);
    wxString answer;
    if (!g_device->QueryText("*TST? 10", answer))
        return;
    m_catalogue->Build(g_device->GetDeviceData(), m_measuringMode);
    CatalogueValueList removed, changed;
    m_catalogue->UpdateScriptVariables(answer, removed, changed);
    wxString read;
    for (const CatalogueValue& value : m_catalogue->GetScriptVariables())
        read += (read.empty() ? "" : ",") + value.GetShortName();
    JVTestNote("script variables " + read);
}

int JVCtrl::ConnectProjectDevice(const DeviceData& identity)
{
    // The start-up search may hold the port the project's instrument is probed on.
    if (m_clientArea)
        m_clientArea->GetDevicePanel()->GiveUpSearch();
    ProjectDeviceSearch search;
    search.connected = [](DeviceData& current)
    {
        if (!IsDeviceConnected())
            return false;
        current = g_device->GetDeviceData();
        return true;
    };
    search.results = GetSearchResults();
    search.probe = [this](const DeviceData& saved, DeviceData* found)
    {
        const int result = ProbeWhileAnswering(saved, found);
        JVTestNote(wxString::Format("probe %s %d", saved.GetPort(), result));
        return result;
    };
    // Once a quit has begun, nothing more is connected.
    search.connect = [this](const DeviceData& found)
    { return JVModalLoops::IsQuitting() ? -1 : ConnectToDevice(found); };
    return FindProjectDevice(identity, search);
}

int JVCtrl::ProbeWhileAnswering(const DeviceData& saved, DeviceData* found)
{
    int result = -1;
    DeviceData answered;
    // The probe gets a copy of its own: nothing it uses is the window's.
    const bool ended = RunWhileAnswering([&result, &answered, saved](const std::atomic<bool>& stop)
                                         { result = ProbeDevice(saved, &answered, &stop); });
    if (!ended)
        return -1;
    if (found && result >= 0)
        *found = answered;
    return result;
}

} // namespace yrk
