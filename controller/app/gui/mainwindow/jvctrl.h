// The controller's one main window: the host of every plug-in program. It owns the shared
// memory, the request list, the value catalogue, the current recording, the trigger list and the
// controller state with its mode; every decision reaches it in the GUI thread.
#pragma once

#include <wx/datetime.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "controller/app/core/commands/jvcommands.h"
#include "controller/app/core/plugins/launch/jvlaunchedplugins.h"
#include "controller/app/core/plugins/launch/jvpluginscan.h"
#include "controller/app/core/plugins/launch/jvpluginstart.h"
#include "controller/app/core/project/jvproject.h"
#include "controller/app/core/state/jvctrlstate.h"
#include "controller/app/core/state/jvmodeswitch.h"
#include "controller/app/gui/log/jvlog.h"
#include "controller/app/gui/values/jvvalueselectionhost.h"
#include "controller/device/fetch/jvfetchowner.h"
#include "controller/device/sampling/capturechoices.h"
#include "src/common/jvcommon.h"
#include "src/protocol/jvprotocol.h"

namespace yrk
{

class ConfigTool;
class JVClientArea;
class ConfigToolActions;
class JVLogWnd;
class JVProgress;
class JVTestControl;
class YRKEvent;
class wxIOBase;
class VXMMenuAsker;
class JVWatchdog;
class JVVXMCommandDialog;
class JVWatchdogEvent;
struct JVAckWaitingInfo;
class JVMsgBubble;
class JVPluginRecord;
struct JVPluginPeer;
struct JVPortRefusals;
class JVRec;
class JVRqListManager;
class JVServer;
class JVFetch;
class DeviceData;
class ValueRecordDecoder;
class JVSocket;
class RecordingTriggerList;
class RecordProgrammingDialog;
class JVSamplingDialog;
class SamplingSetup;
struct SamplingProgress;
class TriggerEvent;
struct JVRecordingStats;
class ValueCatalogue;
class CatalogueValue;
class wxSHM;

// A recording made before version 1.06 must be updated before it is viewed.
bool IsOutdatedRecordingVersion(const wxString& version);

class JVCtrl : public wxFrame,
               public JVCtrlStateOwner,
               public JVLogTarget,
               public JVFetchOwner,
               public JVValueSelectionHost
{
public:
    static constexpr size_t SharedMemorySize = 0x40000;
    // Bubbles open at once; a newer one makes the oldest go.
    static constexpr size_t MaxBubbles = 8;

    // Sets startupFailed when the window cannot serve (the application then ends).
    explicit JVCtrl(bool& startupFailed);
    ~JVCtrl() override;

    JVCtrlState& GetState() { return m_state; }
    JVLogWnd* GetLogWindow() const { return m_logWnd; }
    RecordingTriggerList& GetTriggerList() { return *m_triggers; }
    JVRqListManager& GetRequestList() override { return *m_requestList; }
    ValueCatalogue& GetCatalogue() override { return *m_catalogue; }
    const std::vector<JVMsgBubble*>& GetBubbles() const { return m_bubbles; }
    // Places the open bubbles along the client area's bottom edge.
    void LayoutBubbles();
    std::vector<std::unique_ptr<JVPluginRecord>>& GetPlugins() { return m_plugins; }
    // The recording being written or viewed; the window owns it.
    void SetRecording(std::unique_ptr<JVRec> recording);
    JVRec* GetRecording() const { return m_recording.get(); }

    // How one packet reaches one plug-in; the plug-in server provides it. Without one nothing
    // is sent (and no plug-in can be connected).
    using PacketSender = std::function<void(JVPluginRecord&, const JVProtocol_Data&)>;
    void SetPacketSender(const PacketSender& sender) { m_sendPacket = sender; }

    // Announces the mode's code to every plug-in, in connection order.
    void SendModeToPlugins(uint32_t code);
    // Mode 6 with its code to every plug-in; holds the acquisition and drops a pending restart.
    void SwitchToConfigMode();
    // Goes to the mode the occasion leads to and announces it; false when the mode stays.
    bool SwitchMode(JVModeOccasion occasion);
    int CheckAccess(int kind, JVPluginRecord& record) { return m_state.CheckAccess(kind, record); }
    void SetExclusivePlugin(JVPluginRecord* record) { m_exclusive = record; }
    // Gives the instrument back to its front panel and drops the model object.
    void DisconnectDevice();
    // Holds and stops everything, then lets the instrument go.
    void Disconnect();

    // JVCtrlStateOwner
    JVPluginRecord* GetExclusivePlugin() const override { return m_exclusive; }
    bool IsInstrumentConnected() const override;
    void ShowStatusText(const wxString& text, int field) override;

    // JVLogTarget
    void AddLogEntry(int level, const wxString& text) override;
    void OpenBubble(int level, const wxString& text) override;
    wxWindow* GetLogBoxParent() override { return this; }

    bool IsQuitPending() const { return m_pendingQuit; }
    // SIGTERM, SIGINT or SIGHUP: the quit of a close, which a signal cannot veto; when the
    // plug-ins have not closed after SignalQuitMs, or at a second signal, the session ends at
    // once (ShutDownNow).
    void QuitOnSignal(int signal);
    static constexpr int SignalQuitMs = 5000;
    // How long, at the window's end, the plug-in programs it started have to end by themselves
    // before they are told to (a plug-in that was closed ends within a few milliseconds), and
    // how long those told to end then have before they are killed (a plug-in ends at once on
    // SIGTERM; one that does not is stuck). Together they keep the window's end as short as a
    // single three-second wait.
    static constexpr int LeftOverGraceMs = 2000;
    static constexpr int LeftOverTermMs = 1000;

    // Plug-in host (jvctrl_server.cpp, jvctrl_messages.cpp).
    // The port plug-ins connect to; 0 without a server.
    uint16_t GetServerPort() const;
    void RemovePlugin(JVPluginRecord& record);
    void RemoveAllPlugins();
    void ProcessPluginMessage(JVPluginRecord& record, const JVProtocol_Data& packet);
    std::vector<int> AddRequests(const std::vector<JVRq>& requests, JVPluginRecord* record,
                                 bool flag);
    int AddRequest(const JVRq& request, JVPluginRecord* record, bool flag);
    int RemoveRequest(const JVRq& request, JVPluginRecord* record);
    // The error that values are not ones the connected instrument offers: one line, however
    // many; nothing for none.
    static void LogValuesNotAvailable(const std::vector<JVRq>& requests);
    // Removes every request that the values lack, from the plug-ins (each told of its change)
    // and from the controller's own; the serials of the plug-ins that lost one.
    std::vector<int> RemoveRequestsNotIn(const std::vector<CatalogueValue>& values);
    // Before the query goes out: the values the connected instrument does not offer at all (a
    // script variable gone with its script, after a reconnect) are named and left out, and each
    // plug-in that asked for one finds it refused as not offered.
    void LeaveOutValuesNotOffered();
    void EnterExclusiveMode(JVPluginRecord& record);
    void LeaveExclusiveMode();

    // Instrument connection and acquisition (jvctrl_acquisition.cpp).
    int CreateDevice(const DeviceData& identity);
    int ConnectToDevice(const DeviceData& identity);
    bool InitSession();
    bool StartContinuousOutput();
    void StopContinuousOutput();
    unsigned SetUpSharedMemory();
    void SendShmLayout(JVPluginRecord& record, unsigned semaphoreNumber);
    void StartAcquisition();
    void SendStartToPlugins();
    void EndAcquisition();
    // A line found hung up is let go, and the device panel shows the instrument as not
    // connected.
    void NoteLostLine();
    // A line found hung up is opened again at its port with its settings and the instrument
    // there connected; false (and the user told) when it cannot be reached there. True when the
    // line was not lost.
    bool ReopenLostLine();
    // Command 1006: leaves the hold and starts the acquisition.
    void OnStartAll();
    // Command 1007: holds the acquisition and stops the plug-ins.
    void OnPauseAll();
    // Tests: connects to the instrument on a serial port as the device search would. The
    // program does so at start when JUVANO_TEST_DEVICE names a tty; JUVANO_TEST_AUTOSTART=N
    // starts the acquisition once N plug-ins hold values.
    void ConnectForTest(const wxString& port);
    // Stops a running fetch thread (shut-down).
    void StopAcquisitionThread();

    // Stop, close and what follows them (jvctrl_stop.cpp). Every change of mode, requests or
    // recording waits until the plug-ins have stopped; OnAllPluginsAcked then performs it.
    void StopPlugins();
    void SendStopToPlugins();
    // Stops everything so that the acquisition starts again once the plug-ins have stopped.
    void StopForRestart();
    void CloseAllPlugins();
    // Command 1008.
    void OnCloseAll();
    void OnStopAck(JVPluginRecord& record);
    void OnCloseAck(JVPluginRecord& record);
    bool AllStopAcked();
    bool AllCloseAcked() const;
    bool AllConfigAcked() const;
    void OnAllPluginsAcked();
    void AfterPluginsClosed();
    // Asks every plug-in for its configuration (code 14); FinishSaveProject follows the last
    // answer.
    void RequestPluginConfigs();
    void FinishSaveProject();
    // A plug-in that can no longer answer (its connection ended, or the user detached it): it
    // goes, and whatever waited for its acknowledgement goes on.
    void DetachPlugin(JVPluginRecord& record);

    // Recordings (jvctrl_recording.cpp).
    // Arms a continuous recording of the request list's values into a new file; the recording
    // mode begins once the plug-ins have stopped. False when the file cannot be created.
    bool StartContinuousRecording(const wxString& path);
    // A recording start given up (no file chosen, the file not created): the output and the
    // plug-ins run again as they did before it, nothing armed; always false.
    bool AbandonRecordingStart(bool wasFetching);
    // Ends a running recording: the plug-ins stop, the file is flushed and closed.
    void StopRecording();
    // Opens a finished recording for viewing (an empty path asks for the file); false when it
    // cannot be read or none was chosen.
    bool OpenRecording(const wxString& path);
    // "Open recording": the file asked for, then every plug-in closed and the file opened.
    void OpenRecordingCommand();
    // The open-file dialog for a recording of any kind; empty when cancelled.
    wxString AskRecordingFile();
    // As StartContinuousRecording, for the two kinds that append rows when told to: a step
    // recording one row per RecordStep, a triggered one from a record-start trigger to a
    // record-stop trigger.
    bool StartStepRecording(const wxString& path);
    bool StartTriggeredRecording(const wxString& path);
    // One step of a step recording: the latest row goes into the file at once.
    bool RecordStep();
    // The trigger list's own requests (and the digital inputs its triggers read) join the
    // request list before a triggered recording; false gives the start up.
    bool PrepareTriggerRequests();
    bool AddTriggerRequest(const JVRq& request);
    bool IsAutoRangeOn();
    wxArrayString GetOverrangeChannels();
    // Runs a row of questions to the instrument (the job's rule, VXMSession, ends them all at the
    // first one the instrument leaves unanswered); false, with the error "The VXM device does
    // not answer." and the outcome, when it was found silent.
    bool AskWhileAnswered(const std::function<void()>& questions, const wxString& outcome);
    // The one message of a job with the instrument that found it silent (VXMSession),
    // with what was not done because of it (may be empty).
    static void TellInstrumentSilent(const wxString& outcome);
    void OnTriggerEvent(TriggerEvent& event);
    // Programs the triggers before a triggered recording; false when the user cancelled.
    using TriggerProgrammer = std::function<bool(wxWindow* parent, RecordingTriggerList& triggers)>;
    void SetTriggerProgrammer(const TriggerProgrammer& programmer)
    {
        m_triggerProgrammer = programmer;
    }
    // The spectra of a sampling-value recording, written beside it as a ".jvh"; none when they
    // cannot be (jvctrl_sampling.cpp).
    std::unique_ptr<JVRec> WriteSpectrumRecording(const JVRec& sampling);
    // Whether the file may be written: there is none, or the user agreed to replace it
    // (jvctrl_sampling.cpp).
    bool MayReplaceFile(const wxString& path);
    // The same for the ".jvh" beside the recording.
    bool MayWriteSpectrumBeside(const JVRec& sampling);
    // Command 1016: the instrument's sampling memory into a recording, with the choices last
    // given, then viewed (jvctrl_capture.cpp). Only in configuration mode.
    void CaptureSamplingValues();
    // The sampling dialog's choices; they stand for every later capture.
    void SetCaptureChoices(const JVCaptureChoices& choices) { m_captureChoices = choices; }
    const JVCaptureChoices& GetCaptureChoices() const { return m_captureChoices; }
    // The abort button of the running capture's progress dialog, as the user presses it.
    void AbortCapture();
    // The sampling dialog, made on first use and shown for every later capture; null until
    // then and after a new instrument was connected (jvctrl_samplingdialog.cpp).
    JVSamplingDialog* GetSamplingDialog() const { return m_samplingDialog; }

    // The project's plug-in entries (the configurations collected by the last save, or read
    // from the opened file).
    const std::vector<JVProjectPlugin>& GetProjectPlugins() const
    {
        return m_project->GetPlugins();
    }

    // Device commands (jvctrl_device.cpp).
    // The device tools' events: a running action's progress, a worker's start and end, the
    // messages of the tools.
    void OnToolProgress(YRKEvent& event);
    void OnToolStarted(YRKEvent& event);
    void OnToolFinished(YRKEvent& event);
    void OnDeviceToolStatus(YRKEvent& event);
    // An instrument chosen in the device panel.
    void OnConnectDevice(YRKEvent& event);
    // The instrument's own setting menus as a dialog, and the device information dialog; their
    // windows come through the runners below.
    void OnConfigureDevice(JVEvent& event);
    void OnShowDeviceInfo(JVEvent& event);
    void OnReconnect(JVEvent& event);
    // Sets the instrument's clock (the record programming dialog asks for it).
    void OnSetDeviceTime(const wxDateTime& when);
    // The record-programming dialog, made once with the window (jvctrl_programming.cpp).
    RecordProgrammingDialog* GetProgrammingDialog() const { return m_programmingDialog; }
    // Where trigger time stamps come from, as the dialog's page chose; any thread may ask.
    bool TriggersUsePCClock() const;
    // 3 download into a file, 4 upload of a file, 5 problem report, under a progress dialog.
    void StartDeviceToolAction(int action, const wxString& title);
    void ReadMeasuringValueList();
    // The instrument's value names ("shead? 1") and its script's variables ("*TST? 10") into
    // the value catalogue.
    void ReadValueNames();
    void ReadScriptVariables();
    // The project's instrument found again: 0 the same, 1 another firmware, 2 or 3 another
    // instrument of its model, -1 none.
    int ConnectProjectDevice(const DeviceData& identity);
    // ProbeDevice on a thread of its own while the window keeps answering; a quit ends the wait
    // (the probe's wait on the instrument is cut) and gives -1.
    int ProbeWhileAnswering(const DeviceData& saved, DeviceData* found);
    // What the last device search found: the device panel's result list. Tests fill it here.
    void SetSearchResults(const std::vector<DeviceData>& results);
    void AddSearchResult(const DeviceData& result);
    std::vector<DeviceData> GetSearchResults() const;
    // The device panel showed or hid its search results: the frame's size follows.
    void OnRelayout(JVEvent& event);
    ConfigToolActions& GetToolActions() { return *m_toolActions; }
    ConfigTool& GetConfigTool() { return *m_configTool; }
    bool HasProgressDialog() const { return static_cast<bool>(m_progress); }

    // The remote configuration dialog (the instrument's menus over its transport) and the
    // device information dialog are windows of their own; the main window runs them modally
    // through these. Without a runner the step between the instrument commands is empty.
    using RemoteDialogRunner =
        std::function<void(wxWindow* parent, const wxString& title, wxIOBase* transport,
                           VXMMenuAsker* asker, int timeoutMs, const wxString& windowName)>;
    using DeviceInfoRunner =
        std::function<void(wxWindow* parent, const DeviceData& identity, const wxString& resource,
                           const wxString& title, const wxString& windowName, const wxSize& size)>;
    void SetRemoteDialogRunner(const RemoteDialogRunner& runner) { m_remoteDialog = runner; }
    void SetDeviceInfoRunner(const DeviceInfoRunner& runner) { m_deviceInfo = runner; }

    // Menus, tool bar, status bar and commands (jvctrl_commands.cpp).
    void CreateMenuBar();
    bool CreateToolBar();
    // Four fields (the log button, the search progress, the mode, the clock) and the clock.
    void CreateStatusBar();
    wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id,
                                   const wxString& name) override;
    void CreateClientArea();
    JVClientArea* GetClientArea() const { return m_clientArea; }
    // What the enabling rule looks at, now.
    JVCommandState GetCommandState() const;
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnClockTimer(wxTimerEvent& event);

    // Plug-in scan and launch (jvctrl_plugins.cpp).
    void ScanPlugins();
    const std::vector<JVPluginDescriptor>& GetPluginDescriptors() const { return m_descriptors; }
    // The items of the "Start plugin" menu (ids 1034 to 1041), as the last scan made them.
    const std::vector<JVPluginMenuItem>& GetPluginMenuItems() const { return m_pluginMenuItems; }
    const wxString& GetPluginFolder() const { return m_pluginFolder; }
    // A link of the start page or the menu: start a plug-in, or a configuration-tool action.
    // secondClick: the link's second click of a double-click, which is the first one's gesture.
    void OnPluginLink(const wxString& link, bool secondClick = false);
    // Commands 1034 to 1041.
    void OnStartPluginCommand(int id);
    // Starts every scanned plug-in whose executable matches the wildcard pattern, as number -1.
    void LaunchPlugin(const wxString& pattern);
    // How a plug-in process is started: the argument vector, never a shell. Tests may replace it.
    using PluginStarter = std::function<void(const std::vector<wxString>& argv)>;
    void SetPluginStarter(const PluginStarter& starter) { m_startPlugin = starter; }

    // Project files (jvctrl_project.cpp).
    JVProject& GetProject() { return *m_project; }
    // Saves into the project's file (asking for one when it has none); false when nothing was
    // begun (no file chosen, acknowledgements awaited).
    bool SaveProject();
    // Command 1003: a new file for the project (asked before an existing file is replaced).
    void SaveProjectAs();
    // Saves into the given file without asking (tests).
    void SaveProjectTo(const wxString& path);
    void OpenProject(const wxString& path);
    void NewProject();
    // wxNO (8), wxCANCEL (16), wxYES (2), wxID_YES (5103) when saved at once, -1 discarded.
    int CloseProject();
    int AskSaveProject();
    void UpdateTitle();
    // The controller was started with a project file: its first close does not ask.
    void SetInputIsProject(bool input) { m_inputIsProject = input; }

    // JVValueSelectionHost: the value selection dialog adds and removes as a plug-in's packets
    // do.
    int AddRequestFor(const JVRq& request, JVPluginRecord& plugin) override;
    int RemoveRequestFor(const JVRq& request, JVPluginRecord& plugin) override;
    bool IsInteractive() override { return m_state.GetMode() == JVMODE_INTERACTIVE; }
    JVVXMCommandDialog* GetValueDialog() const { return m_valueDialog; }

    // JVFetchOwner (fetch thread)
    int GetMode() const override { return m_state.GetMode(); }
    wxSHM* GetSharedMemory() override { return m_shm.get(); }
    JVRec* GetRecording() override { return m_recording.get(); }
    unsigned GetPluginCount() const override { return m_shmPlugins; }
    wxIOBase* GetDeviceIO() override;
    bool OnDeviceData(const uint32_t* words, size_t count) override;
    void ForwardToExclusivePlugin(const char* bytes, size_t length) override;
    wxEvtHandler* GetFetchEventTarget() override { return this; }

private:
    void OnClose(wxCloseEvent& event);
    void OnBubbleExpired(JVEvent& event);
    // A close that cannot be refused: output off, the recording flushed and closed, every
    // plug-in told, then the window goes.
    void ShutDownNow();
    // The end of every quit: the window goes once no modal loop is open any more.
    void DestroyWhenNoModalLoop();
    // Closes every plug-in; the window goes after the last one (AfterPluginsClosed).
    // Raises the program's end (VXMProgramEnd) once a quit can no longer be turned back.
    void EndProgram();
    void BeginQuit();
    // Flushes and closes the recording; only while no fetch thread runs.
    void FinishRecordingFile();
    void SendToAll(const JVProtocol_Data& packet, bool lastFirst);

    // Plug-in host.
    bool OpenPluginServer();
    // A connection the server handed over, and who is at its other end.
    void OnAcceptPlugin(std::unique_ptr<JVSocket> socket, const JVPluginPeer& peer);
    // What the server turned away since it last told.
    void OnPortRefusals(const JVPortRefusals& refusals);
    void OnPluginMessage(JVEvent& event);
    void OnPluginConnectionLost(JVPluginRecord& record);
    // A connection's hello, before it is handled: true when it counts among the plug-ins served
    // from now on; false, and closed, when the plug-ins of its kind (started here or not) are at
    // their bound.
    bool IntroducePlugin(JVPluginRecord& record, const JVProtocol_Data& hello);
    // The plug-ins served that were started here (launched) or not.
    size_t CountIntroduced(bool launched) const;
    // Tells the server what it holds of other clients and which processes started here are
    // still to connect.
    void UpdateServer();
    JVPluginRecord* FindPlugin(int serial) const;
    void SendPacketTo(JVPluginRecord& record, const JVProtocol_Data& packet);
    std::string BuildDefaultConfiguration() const;
    void HandleCloseRequest(JVPluginRecord& record);
    // A plug-in's request for exclusive access refused during a recording: logged, and told in
    // a box unless one for it is already open.
    void ShowRecordingRefusal();
    // Writes to the instrument without reading from it (the fetch thread may be reading).
    bool WriteToInstrument(const char* data, size_t length);
    bool WriteToInstrument(const char* line);
    // The value selection for one plug-in.
    void ShowValueSelection(JVPluginRecord& record);
    // The device tools: bound at construction (jvctrl_device.cpp).
    void BindDeviceEvents();
    // Gives the instrument back to the controller after a configuration-tool action.
    void RestoreAfterToolAction();
    void StartPluginProcess(const std::vector<wxString>& argv);
    // What the controller offers a plug-in now, for the checks before a start.
    JVPluginStartContext PluginStartContext() const;
    // Plug-ins that a recording opened for viewing shows itself in.
    void LaunchViewingPlugins();
    // Starts the plug-ins of the opened project with their numbers.
    void StartProjectPlugins();
    // The project file's name chosen in the save dialog; empty when cancelled.
    wxString AskProjectFileName(bool askBeforeReplacing);
    // The second half of opening a project, once every plug-in has closed.
    void ContinueOpenProject();
    // After a save: the acquisition that ran before it starts again.
    void RestartAfterSave();
    // After a plug-in went: the waits it could have ended.
    void ContinuePendingWaits();
    // The plug-ins a stop goes to: all of them, in exclusive mode only the exclusive one and
    // those about to be removed.
    std::vector<JVPluginRecord*> StopTargets() const;
    // The end of exclusive mode, once the plug-ins stopped.
    void FinishExclusiveMode();
    // Interactive mode with code 8 while plug-ins are connected, else configuration mode.
    void BackToInteractive();
    // The end of view-record mode, once the plug-ins stopped.
    void FinishViewRecord();
    // Asks whether values the new measuring mode lacks are to go, and removes them.
    void OfferRemovalOfInvalidValues();
    // Asks whether the recording just finished is to be viewed, and opens it.
    void OfferToViewRecording(const wxString& path, const JVRecordingStats& stats);
    // Tests drive the window through the file named by JUVANO_TEST_CONTROL
    // (jvctrl_testcontrol.cpp).
    void OpenTestControl();
    // The watchdog (jvctrl_watchdog.cpp).
    void StartWatchdog();
    void StopWatchdog();
    void OnWatchdogPoll(JVWatchdogEvent& event);
    void OnPluginNotResponding(JVWatchdogEvent& event);
    // Detaches each of the plug-ins (by serial) from every wait it was reported for that still
    // runs.
    void DetachUnresponsive(const std::vector<int>& serials,
                            const std::vector<JVAckWaitingInfo>& infos);
    void RunTestCommand(const wxString& line);
    // The test door's lines "configs" and "writeconfigs <folder>".
    void RunConfigTestCommand(const wxString& command, const wxString& folder);
    // The test door's lines "programrecording" and "programming <gesture> ...": the dialog
    // shown as before an event-driven recording, and its controls used by name.
    void RunProgrammingTestCommand(const wxString& command, const wxString& argument);
    void CreateProgrammingDialog();
    void DestroyProgrammingDialog();
    // The test door's lines "sampling <gesture> ...": the sampling dialog's controls used by
    // name on its shown page.
    void RunSamplingTestCommand(const wxString& argument);
    // The sampling dialog shown over the set-up; on a start its kind, quantities, counts and
    // analysis go into the choices, and the file is asked for. false: nothing to capture.
    bool ChooseSamplingValues(SamplingSetup& setup, JVCaptureChoices& choices);
    // The door's capture line in place of the dialog: the start its button makes, with the
    // line's choices entered on the page of their kind; then as ChooseSamplingValues, the file
    // being the line's.
    bool StartSamplingAsChosen(SamplingSetup& setup, JVCaptureChoices& choices);
    // The dialog belongs to the instrument it was made for.
    void DestroySamplingDialog();
    // outputWaitMs: see JVFetch.
    void StartFetchThread(long outputWaitMs = 0);
    void BindCommands();
    // Command 1029: asks, then resets the instrument and selects the short command language.
    void ResetDevice();
    // Command 1042: the manual in the desktop's PDF viewer.
    void ShowManual();
    // The dialogs of commands 1011, 1043 and the recording commands (jvctrl_dialogs.cpp).
    void ShowOptionsDialog();
    void ShowAboutDialog();
    // Command 1017: the export dialog for the open recording (jvctrl_export.cpp).
    void ExportRecording();
    enum class JVRecordKind
    {
        Continuous,
        Step,
        Triggered
    };
    void RecordCommand(JVRecordKind kind);
    // The recording commands' start: the start-recording dialog asks for the file and the
    // comment (jvctrl_recording.cpp).
    bool StartRecording(JVRecordKind kind);
    // The start with the file and comment from askFile (false: nothing chosen).
    bool BeginRecording(JVRecordKind kind,
                        const std::function<bool(wxString& path, wxString& comment)>& askFile);
    // Fetch thread, after each row of a triggered recording.
    void EvaluateTriggers();
    // Test door: a recording command whose start-recording dialog is answered with path and
    // comment (no path: cancelled).
    void RunRecordTestCommand(JVRecordKind kind, const wxString& argument);
    void OnFetchEnd(JVEvent& event);
    void OnFetchLog(JVEvent& event);
    // The capture's steps (jvctrl_capture.cpp): none when nothing was stored or it failed.
    class CaptureGuard;
    SamplingProgress MakeSamplingProgress();
    std::unique_ptr<JVRec> CaptureTransients(SamplingSetup& setup, const JVCaptureChoices& choices);
    std::unique_ptr<JVRec> CaptureLatestSamples(SamplingSetup& setup,
                                                const JVCaptureChoices& choices);
    // A sampling or spectrum file that could not be written whole, with the reason
    // (jvctrl_sampling.cpp).
    static void LogSaveError(const wxString& path, const wxString& reason);
    // A recording or sampling file that could not be made at all, with the reason
    // (JVRecCreateProblem; jvctrl_sampling.cpp).
    static void LogCreateError(const wxString& path, const wxString& reason);
    // The door line "capture ..." (jvctrl_testcontrol.cpp); false when it is not understood.
    bool ParseCaptureLine(const wxString& argument, JVCaptureChoices& choices) const;

    // Members in order of construction; the destructor tears them down in its own order.
    int m_nextSerial = 1001;
    std::unique_ptr<wxSHM> m_shm;
    std::vector<std::unique_ptr<JVPluginRecord>> m_plugins;
    MeasuringMode m_measuringMode;
    bool m_pendingNewProject = false;
    bool m_pendingCloseProject = false;
    bool m_pendingOpenProject = false;
    bool m_pendingQuit = false;
    bool m_pendingOpenRecording = false;
    // The box that refuses exclusive access during a recording is open (or about to open).
    bool m_recordingRefusalShown = false;
    wxString m_pendingProjectPath;
    wxString m_pendingRecordingPath;
    JVCtrlState m_state;
    JVPluginRecord* m_exclusive = nullptr;
    bool m_acquisitionEnded = false;
    std::unique_ptr<JVRec> m_recording;
    std::unique_ptr<JVRqListManager> m_requestList;
    std::unique_ptr<ValueCatalogue> m_catalogue;
    JVLogWnd* m_logWnd = nullptr;
    std::unique_ptr<RecordingTriggerList> m_triggers;
    TriggerProgrammer m_triggerProgrammer;
    // Set while a triggered recording's rows are evaluated by the fetch thread.
    std::atomic<bool> m_evaluateTriggers{false};
    PacketSender m_sendPacket;
    std::vector<JVMsgBubble*> m_bubbles;
    std::unique_ptr<JVServer> m_server;
    std::unique_ptr<ValueRecordDecoder> m_decoder;
    std::unique_ptr<JVFetch> m_fetch;
    // The number of the latest fetch thread; its events carry it.
    int m_acquisition = 0;
    // Semaphore pairs of the running acquisition, one per plug-in holding requests.
    unsigned m_shmPlugins = 0;
    // True while EndAcquisition runs: a failing write inside it does not end it again.
    bool m_ending = false;
    // The instrument's line hung up and was let go; the next start opens it again.
    bool m_lineLost = false;
    // True while StopPlugins runs: a stop never runs inside another.
    bool m_stopping = false;
    // The plug-in the value selection opens for once the plug-ins have stopped.
    int m_selectFor = 0;
    std::unique_ptr<JVProject> m_project;
    bool m_inputIsProject = false;
    // The acquisition ran when the save began: it starts again once the file is written.
    bool m_restartAfterSave = false;
    // The file the save under way writes; the project takes its name only once it is written.
    wxString m_projectSavePath;
    std::unique_ptr<ConfigTool> m_configTool;
    std::unique_ptr<ConfigToolActions> m_toolActions;
    std::unique_ptr<JVProgress> m_progress;
    RemoteDialogRunner m_remoteDialog;
    DeviceInfoRunner m_deviceInfo;
    wxString m_pluginFolder;
    std::vector<JVPluginDescriptor> m_descriptors;
    std::vector<JVPluginMenuItem> m_pluginMenuItems;
    PluginStarter m_startPlugin;
    JVLaunchedPlugins m_launched;
    // The starts on their way, which a click again does not repeat.
    JVStartingPlugins m_starting;
    std::unique_ptr<JVTestControl> m_testControl;
    std::unique_ptr<JVWatchdog> m_watchdog;
    // Made once, kept until the window goes.
    JVVXMCommandDialog* m_valueDialog = nullptr;
    // Made once, kept until the window goes; the trigger list outlives it.
    RecordProgrammingDialog* m_programmingDialog = nullptr;
    JVClientArea* m_clientArea = nullptr;
    std::unique_ptr<wxTimer> m_clock;
    // Runs from the first quit signal on.
    std::unique_ptr<wxTimer> m_quitTimer;
    bool m_shutDown = false;
    // Sampling values: the set-up lives as long as the window once made; the choices of the
    // last capture; while one runs, its progress dialog and the door lines held for its end.
    std::unique_ptr<SamplingSetup> m_sampling;
    JVCaptureChoices m_captureChoices;
    // Set by the door's "capture" line: that capture starts with the choices as given, without
    // showing the sampling dialog.
    bool m_captureChoicesGiven = false;
    JVSamplingDialog* m_samplingDialog = nullptr;
    bool m_capturing = false;
    bool m_captureAbort = false;
    std::unique_ptr<JVProgress> m_captureProgress;
    struct CaptureProgressArgs
    {
        wxString title;
        wxString text;
        int maximum = 0;
    } m_captureProgressArgs;
    std::vector<wxString> m_heldTestLines;
};

} // namespace yrk
