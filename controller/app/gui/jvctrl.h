// The controller's one main window: the host of every plug-in program. It owns the shared
// memory, the request list, the value catalogue, the current recording, the trigger list and the
// controller state with its mode; every decision reaches it in the GUI thread.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <vector>

#include "controller/app/core/jvctrlstate.h"
#include "controller/app/core/jvmodeswitch.h"
#include "controller/app/gui/jvlog.h"
#include "controller/app/gui/jvvalueselectionhost.h"
#include "controller/device/jvfetchowner.h"
#include "src/jvcommon.h"
#include "src/jvprotocol.h"

namespace yrk
{

class JVLogWnd;
class JVTestControl;
class JVWatchdog;
class JVVXMCommandDialog;
class JVWatchdogEvent;
struct JVAckWaitingInfo;
class JVMsgBubble;
class JVPluginRecord;
class JVRec;
class JVRqListManager;
class JVServer;
class JVFetch;
class DeviceData;
class ValueRecordDecoder;
class JVSocket;
class RecordingTriggerList;
class TriggerEvent;
class ValueCatalogue;
class wxSHM;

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
    // Ends a running recording: the plug-ins stop, the file is flushed and closed.
    void StopRecording();
    // Opens a finished recording for viewing; false when it cannot be read.
    bool OpenRecording(const wxString& path);

    // One plug-in's configuration kept for the project.
    struct ProjectPlugin
    {
        wxString executable;
        std::string xml;
        int number = 0;
    };
    const std::vector<ProjectPlugin>& GetProjectPlugins() const { return m_projectPlugins; }
    void SetProjectPlugins(const std::vector<ProjectPlugin>& plugins)
    {
        m_projectPlugins = plugins;
    }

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
    void LayoutBubbles();
    // A close that cannot be refused: output off, the recording flushed and closed, every
    // plug-in told, then the window goes.
    void ShutDownNow();
    // Closes every plug-in; the window goes after the last one (AfterPluginsClosed).
    void BeginQuit();
    // Flushes and closes the recording; only while no fetch thread runs.
    void FinishRecordingFile();
    void SendToAll(const JVProtocol_Data& packet, bool lastFirst);

    // Plug-in host.
    bool OpenPluginServer();
    void OnAcceptPlugin(std::unique_ptr<JVSocket> socket);
    void OnPluginMessage(JVEvent& event);
    void OnPluginConnectionLost(JVPluginRecord& record);
    JVPluginRecord* FindPlugin(int serial) const;
    void SendPacketTo(JVPluginRecord& record, const JVProtocol_Data& packet);
    std::string BuildDefaultConfiguration() const;
    void HandleCloseRequest(JVPluginRecord& record);
    // Writes to the instrument without reading from it (the fetch thread may be reading).
    bool WriteToInstrument(const char* data, size_t length);
    bool WriteToInstrument(const char* line);
    // The value selection for one plug-in, and the instrument's value list it needs.
    void ShowValueSelection(JVPluginRecord& record);
    void ReadMeasuringValueList();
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
    void OfferToViewRecording(const wxString& path);
    // Tests drive the window through the file named by JUVANO_TEST_CONTROL
    // (jvctrl_testcontrol.cpp).
    void OpenTestControl();
    // The watchdog (jvctrl_watchdog.cpp).
    void StartWatchdog();
    void StopWatchdog();
    void OnWatchdogPoll(JVWatchdogEvent& event);
    void OnPluginNotResponding(JVWatchdogEvent& event);
    // Detaches the plug-in from every wait it was reported for that still runs.
    void DetachUnresponsive(int serial, const std::vector<JVAckWaitingInfo>& infos);
    void RunTestCommand(const wxString& line);
    // The test door's lines "configs" and "writeconfigs <folder>".
    void RunConfigTestCommand(const wxString& command, const wxString& folder);
    void StartFetchThread();
    void OnFetchEnd(JVEvent& event);
    void OnFetchLog(JVEvent& event);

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
    wxString m_pendingProjectPath;
    JVCtrlState m_state;
    JVPluginRecord* m_exclusive = nullptr;
    bool m_acquisitionEnded = false;
    std::unique_ptr<JVRec> m_recording;
    std::unique_ptr<JVRqListManager> m_requestList;
    std::unique_ptr<ValueCatalogue> m_catalogue;
    JVLogWnd* m_logWnd = nullptr;
    std::unique_ptr<RecordingTriggerList> m_triggers;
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
    // True while StopPlugins runs: a stop never runs inside another.
    bool m_stopping = false;
    // The plug-in the value selection opens for once the plug-ins have stopped.
    int m_selectFor = 0;
    std::vector<ProjectPlugin> m_projectPlugins;
    std::unique_ptr<JVTestControl> m_testControl;
    std::unique_ptr<JVWatchdog> m_watchdog;
    // Made once, kept until the window goes.
    JVVXMCommandDialog* m_valueDialog = nullptr;
    // Runs from the first quit signal on.
    std::unique_ptr<wxTimer> m_quitTimer;
    bool m_shutDown = false;
};

} // namespace yrk
