// The plug-in program's side of the controller link: start-up, the socket, every packet from the
// controller, the plug-in modes with their data sources and fetch threads, and the goodbye. No
// window code: a program's wxApp glue (src/gui/) calls PollSocket from a timer, shows the message
// boxes of ShowMessageBox and ends its main loop on RequestExit.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "src/common/jvcommon.h"
#include "src/plugin/jvreplyreader.h"
#include "src/plugin/sources/jvplugsrc.h"
#include "src/protocol/jvprotocol.h"

class wxConfigBase;
class wxLocale;

namespace yrk
{

class JVSocket;
class JVPlugThread;
class wxSHM;
class wxIOProxy;

enum JVPluginMode
{
    JVPLUGIN_MODE_NONE = 0,
    JVPLUGIN_MODE_SHARED = 1,
    JVPLUGIN_MODE_EXCLUSIVE = 2,
    JVPLUGIN_MODE_RECORD = 3,
    JVPLUGIN_MODE_VIEWRECORD = 5,
    JVPLUGIN_MODE_CONFIG = 6
};

enum JVPlugExitReason
{
    JVPLUG_EXIT_NONE = 0,
    JVPLUG_EXIT_CONNECTION_LOST = 1,
    JVPLUG_EXIT_CLOSED_BY_CONTROLLER = 2,
    JVPLUG_EXIT_CLOSED_BY_PLUGIN = 3
};

// Flags of ShowMessageBox (the toolkit's icon styles are GUI-only).
enum JVPlugMessageIcon
{
    JVPLUG_ICON_ERROR,
    JVPLUG_ICON_WARNING
};

class JVPlugApp
{
public:
    static constexpr uint16_t DefaultPort = 4141;
    // How long a goodbye waits for the controller's CLOSEACK. A controller that still runs but
    // never answers must not keep the plug-in alive for ever.
    static constexpr int DeRegisterTimeoutMs = 10000;
    static constexpr int StatusTimeoutMs = 5000;
    // How long a connection attempt to the controller may take.
    static constexpr int ConnectTimeoutMs = 5000;

    JVPlugApp();
    virtual ~JVPlugApp();
    JVPlugApp(const JVPlugApp&) = delete;
    JVPlugApp& operator=(const JVPlugApp&) = delete;

    // The program's command line; argument 0 is the program itself.
    void SetArguments(const std::vector<wxString>& args) { m_args = args; }
    const std::vector<wxString>& GetArguments() const { return m_args; }

    // Start-up: port from "-p", connection, configuration store, language, title, proxy.
    virtual bool Init(const wxString& title);
    // The logic half of the toolkit's exit hook: proxy gone, goodbye, JVEVT_CLOSE, socket gone.
    void ExitCleanUp();

    // The event loop's socket hook: reads and dispatches what arrived; notices a lost link.
    void PollSocket();
    void CleanUp();
    void DeRegister();
    void SetDeRegisterTimeout(int ms) { m_deregisterTimeoutMs = ms; }

    // Protocol.
    void ParseJVProtocol(const JVProtocol_Data& packet);
    // Reads until a packet of the code has come (returned) or the time-out has passed (an empty
    // packet). What else comes is queued and dispatched when the wait ends; only the
    // controller's hello is answered at once, its registration dispatched with the rest.
    JVProtocol_Data WaitForNextPacket(uint32_t code, int timeoutMs);
    // Takes the first packet of the code out of those queued for the parser (queued while a
    // wait looked for another code); false when none is queued.
    bool TakePendingPacket(uint32_t code, JVProtocol_Data& packet);
    void DispatchPending();
    void SendAddRequests(const std::vector<JVRq>& requests, bool flag);
    void SendAddRequests(const JVRq& request, bool flag);
    void SendRemoveRequests(const std::vector<JVRq>& requests);
    void SendRemoveRequests(const JVRq& request);
    void SendCode2();
    void SendCode2IfExclusive();
    uint32_t QueryStatus();
    // False when the text could not be sent whole.
    bool SendText(const std::string& text);
    void SendPluginNumber(int32_t number);
    void SendCode10();

    // Modes.
    void SwitchToNoneMode();
    void SwitchToConfigMode();
    bool SwitchToRecordMode(const wxString& path);
    bool SwitchToViewRecordMode(const wxString& path);
    void SwitchToSharedMode();
    void SwitchToExclusiveMode(uint32_t serial);
    bool ConnectSharedMemory();
    void CreateFetcher();
    void StopFetcher();

    // Columns.
    void RebuildColumns();
    void ResetSource();
    int FindRequestBaseIndex(const JVRq& request) const;
    const wxString& GetValueText(uint32_t row, uint32_t column);
    // Replaces the request list and rebuilds the columns (what codes 11 and 12 do).
    void SetRequests(const std::vector<JVRq>& requests);

    // Accessors.
    bool IsExclusive() const { return m_mode == JVPLUGIN_MODE_EXCLUSIVE && m_exclusiveOwner; }
    int GetMode() const { return m_mode; }
    int32_t GetSerial() const { return m_serial; }
    bool IsRestricted() const { return m_restricted; }
    bool IsStarted() const { return m_started; }
    bool IsDeregistered() const { return m_deregistered; }
    int GetExitReason() const { return m_exitReason; }
    const wxString& GetTitle() const { return m_title; }
    uint32_t GetValueCount() const { return m_valueCount; }
    const std::vector<JVPlugValue>& GetValuePositions() const { return m_values; }
    uint32_t GetSemaphoreNumber() const { return m_semNumber; }
    const std::vector<JVRq>& GetRequests() const { return m_requests; }
    const std::vector<JVPlugColumn>& GetColumns() const { return m_columns; }
    std::vector<JVPlugColumn>& GetColumns() { return m_columns; }
    JVPlugSrc* GetSource() const { return m_source.get(); }
    JVPlugThread* GetFetcher() const { return m_fetcher.get(); }
    wxSHM& GetShm() { return *m_shm; }
    wxConfigBase* GetConfig() const { return m_config.get(); }
    wxIOProxy* GetIOProxy() const { return m_proxy.get(); }
    JVReplyReader& GetIOHelper() { return m_replyReader; }
    JVSocket* GetSocket() const { return m_socket.get(); }
    uint32_t GetMaxRequests() const { return m_maxRequests; }
    void SetMaxRequests(uint32_t n) { m_maxRequests = n; }
    bool IsExitRequested() const { return m_exitRequested; }
    // On the way out: asked to close, saying goodbye, or the controller gone. Nothing is asked
    // of the controller or of the user any more; nobody may be there to answer.
    bool IsClosing() const;

    // Where the framework events go: the application object of a GUI program, else an event
    // handler of our own.
    wxEvtHandler* GetEventTarget() const { return m_eventTarget; }
    void SetEventTarget(wxEvtHandler* target) { m_eventTarget = target ? target : &m_ownTarget; }

    wxString GetExecutablePath() const;
    wxString GetAppDir() const;
    static bool IsGerman(long languageCode) { return languageCode >= 87 && languageCode <= 92; }

    // The value of the last command-line argument beginning with the option ("-p5000" or
    // "-p" "5000"); false when there is none, or a separate option is the last argument.
    static bool FindOption(const std::vector<wxString>& args, const wxString& option,
                           wxString& value);
    static uint16_t ParsePort(const std::vector<wxString>& args);

protected:
    // The GUI glue shows a box; the base only logs.
    virtual void ShowMessageBox(const wxString& message, const wxString& caption,
                                JVPlugMessageIcon icon);
    // Asks the program's main loop to end; the glue also ends its toolkit loop.
    virtual void RequestExit() { m_exitRequested = true; }

private:
    bool ConnectToController(uint16_t port);
    void SetUpConfigAndLanguage();
    void HandleInput();
    void HandleConnectionLost();
    void ProcessEvent(wxEvent& event);
    void ProcessSimpleEvent(wxEventType type);
    void Send(uint32_t code, const std::vector<uint8_t>& data);
    void DeleteSource();
    bool SwitchToRecordingSource(int mode, const wxString& path);
    void OnHello(const JVProtocol_Data& packet);
    // Takes the serial and the restricted flag from the controller's hello and answers it with
    // the title; false when the hello is too short for its fields.
    bool AnswerHello(const JVProtocol_Data& packet);
    void OnSaveConfig();
    void OnLoadConfig(const JVProtocol_Data& packet);
    void OnValuePositions(const JVProtocol_Data& packet);
    void OnRequestsAdded(const JVProtocol_Data& packet);
    void OnRequestsRemoved(const JVProtocol_Data& packet);
    void OnStop();
    void OnStart();
    void OnRecordMode(const JVProtocol_Data& packet, bool view);

    std::unique_ptr<JVPlugThread> m_fetcher;
    uint32_t m_maxRequests = 0;
    int32_t m_serial = -1;
    wxString m_title;
    std::unique_ptr<wxSHM> m_shm;
    uint32_t m_semNumber = static_cast<uint32_t>(-1);
    uint32_t m_valueCount = 0;
    std::vector<JVPlugValue> m_values;
    std::vector<JVRq> m_requests;
    std::vector<JVPlugColumn> m_columns;
    bool m_deregistered = false;
    bool m_exclusiveOwner = false;
    bool m_started = false;
    bool m_waiting = false;
    // Hellos answered during a wait and queued for their registration.
    size_t m_answeredHellos = 0;
    std::deque<JVProtocol_Data> m_pending;
    JVReplyReader m_replyReader;
    std::unique_ptr<JVSocket> m_socket;
    int m_mode = JVPLUGIN_MODE_NONE;
    bool m_restricted = false;
    std::unique_ptr<JVPlugSrc> m_source;
    std::unique_ptr<wxConfigBase> m_config;
    std::unique_ptr<wxLocale> m_locale;
    int m_exitReason = JVPLUG_EXIT_NONE;
    std::unique_ptr<wxIOProxy> m_proxy;

    std::vector<wxString> m_args;
    wxEvtHandler m_ownTarget;
    wxEvtHandler* m_eventTarget = &m_ownTarget;
    bool m_exitRequested = false;
    // Re-entry marks of PollSocket and DispatchPending: a nested call asks the running one to
    // read again, or returns at once.
    bool m_socketHandlerRunning = false;
    bool m_readAgain = false;
    bool m_dispatching = false;
    int m_deregisterTimeoutMs = DeRegisterTimeoutMs;
};

} // namespace yrk
