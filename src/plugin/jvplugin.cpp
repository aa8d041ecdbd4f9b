/*
 * Runs the plug-in's link to the controller from the connection to the goodbye. Init connects
 * first and then sets up configuration, language and title; after that PollSocket, called again
 * and again, reads packets and passes them to ParseJVProtocol. A method that needs an answer reads
 * the socket itself in WaitForNextPacket, while m_waiting keeps the poll away; what else arrives
 * goes to m_pending and is replayed by DispatchPending in order of arrival. On the way out
 * m_exitReason decides which goodbye DeRegister sends, and m_deregistered keeps it from being sent
 * twice.
 */
#include "src/plugin/jvplugin.h"

#include <chrono>
#include <clocale>
#include <thread>

#include <tinyxml2.h>
#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/translation.h>

#include "src/config/jvconfig.h"
#include "src/config/jvlanguage.h"
#include "src/plugin/jvplugthreads.h"
#include "src/plugin/sources/jvplugfifosrc.h"
#include "src/plugin/sources/jvplugrecsrc.h"
#include "src/plugin/wxioproxy.h"
#include "src/protocol/jvprotocolpayload.h"
#include "src/protocol/jvsocket.h"
#include "src/shm/jvshm.h"
#include "src/shm/jvshmbase.h"
#include "src/threads/jvevent.h"

namespace yrk
{

namespace
{
using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is set, so a time-out is neither cut short
// nor stretched.
int64_t ElapsedMs(Clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// How many packets one poll of the socket handles before it gives the event loop back, so that
// a controller sending without pause cannot starve the windows.
constexpr int PacketsPerPoll = 64;
} // namespace

JVPlugApp::JVPlugApp() : m_shm(std::make_unique<wxSHM>(false)), m_socket()
{
}

// No goodbye is sent here; that belongs to CleanUp. After ExitCleanUp the proxy is already gone
// and its reset does nothing.
JVPlugApp::~JVPlugApp()
{
    StopFetcher();
    m_source.reset();
    m_proxy.reset();
    if (m_shm)
        m_shm->DisconnectSemaphores();
}

// ---------------------------------------------------------------------------------------------
// Start-up and shut-down

bool JVPlugApp::FindOption(const std::vector<wxString>& args, const wxString& option,
                           wxString& value)
{
    bool found = false;
    // Starts behind the program name and does not stop at a match, so the last value wins: "-p"
    // "5000" "-p6000" gives 6000.
    for (size_t i = 1; i < args.size(); ++i)
    {
        // Only the beginning is compared, so a search for "-c" also matches "-config" and yields
        // "onfig".
        if (!args[i].StartsWith(option))
            continue;
        if (args[i].length() > option.length())
        {
            value = args[i].Mid(option.length());
            found = true;
        }
        else if (i + 1 < args.size())
        {
            // Steps over the value as well, so that it is not itself tested as an option.
            value = args[++i];
            found = true;
        }
    }
    return found;
}

// A missing, unreadable or out-of-range port falls back to the default: "-p70000" gives 4141.
uint16_t JVPlugApp::ParsePort(const std::vector<wxString>& args)
{
    wxString text;
    long port = 0;
    if (FindOption(args, "-p", text) && StringToLong(text, &port) && port > 0 && port <= 65535)
        return static_cast<uint16_t>(port);
    return DefaultPort;
}

bool JVPlugApp::Init(const wxString& title)
{
    m_exitReason = JVPLUG_EXIT_NONE;
    if (!ConnectToController(ParsePort(m_args)))
    {
        ShowMessageBox(_("Cannot connect to Juvano. Please make sure that your firewall is not "
                         "blocking Juvano"),
                       _("Error"), JVPLUG_ICON_ERROR);
        return false;
    }
    // Must come before the two steps below. wxLocale::Init sets the C locale of the language,
    // which for German would bring a decimal comma, and the title is translated with the catalogue
    // loaded here.
    SetUpConfigAndLanguage();
    // Numbers always read and print with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    m_title = wxGetTranslation(title);
    m_proxy = std::make_unique<wxIOProxy>(*this);
    return true;
}

bool JVPlugApp::ConnectToController(uint16_t port)
{
    // Held locally until it is connected, so a failed attempt leaves m_socket empty.
    auto socket = std::make_unique<JVSocket>();
    if (!socket->Connect(port, ConnectTimeoutMs))
        return false;
    m_socket = std::move(socket);
    return true;
}

void JVPlugApp::SetUpConfigAndLanguage()
{
    m_config = OpenJuvanoConfig();
    const long number = ReadLanguageNumber(*m_config);
    const int language = LanguageFromStoredNumber(number);
    // A language the system does not support gets no wxLocale, but the catalogue can still be
    // loaded below.
    if (wxLocale::IsAvailable(language))
    {
        m_locale = std::make_unique<wxLocale>();
        m_locale->Init(language, wxLOCALE_LOAD_DEFAULT);
    }
    // Without the locale there may be no translations object yet, and the German branch uses Get()
    // without a check. Set takes ownership of the new object.
    if (!wxTranslations::Get())
        wxTranslations::Set(new wxTranslations);
    // The test is on the stored number, 87 to 92, not on the wxLanguage value made from it.
    if (IsGerman(number))
    {
        wxTranslations::Get()->SetLanguage(static_cast<wxLanguage>(language));
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(".");
        const wxString appDir = GetAppDir();
        if (!appDir.empty())
        {
            wxFileTranslationsLoader::AddCatalogLookupPathPrefix(appDir);
            // Plug-ins lie in the "plugins" folder of the application, whose "de" folder holds
            // the catalogue: found from any working folder, not only from the application
            // folder the controller starts its plug-ins in.
            wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxFileName(appDir).GetPath());
        }
        wxTranslations::Get()->AddCatalog("juvano_de");
    }
}

// A relative name is tried against the current folder at the time of the call, so changing that
// folder can change the result. If no file is there, for example when the program was found
// through the search path, the name comes back relative and GetAppDir gives an empty text.
wxString JVPlugApp::GetExecutablePath() const
{
    if (m_args.empty())
        return wxString();
    const wxString& first = m_args[0];
    if (wxIsAbsolutePath(first))
        return first;
    const wxString joined = wxGetCwd() + "/" + first;
    if (wxFileExists(joined))
        return joined;
    return first;
}

wxString JVPlugApp::GetAppDir() const
{
    const wxString path = GetExecutablePath();
    if (!wxIsAbsolutePath(path))
        return wxString();
    return wxFileName(path).GetPath();
}

void JVPlugApp::ShowMessageBox(const wxString& message, const wxString& caption,
                               JVPlugMessageIcon icon)
{
    if (icon == JVPLUG_ICON_ERROR)
        wxLogError("%s: %s", caption, message);
    else
        wxLogWarning("%s: %s", caption, message);
}

// The reason is settled first because DeRegister chooses its packet by it. The semaphores go last,
// after the thread that waits on them.
void JVPlugApp::CleanUp()
{
    if (m_exitReason == JVPLUG_EXIT_NONE)
        m_exitReason = JVPLUG_EXIT_CLOSED_BY_PLUGIN;
    DeRegister();
    StopFetcher();
    m_shm->DisconnectSemaphores();
}

// Works once, and only after a hello has given a serial. The mark is set before anything is sent,
// so a nested call returns at once and IsClosing is already true for handlers that run during the
// goodbye.
void JVPlugApp::DeRegister()
{
    if (m_deregistered || m_serial == -1)
        return;
    m_deregistered = true;
    // A PollSocket call made meanwhile returns at once and cannot take the acknowledgement away
    // from the loop below.
    m_waiting = true;
    if (m_exitReason == JVPLUG_EXIT_CLOSED_BY_CONTROLLER)
        Send(JVPROTOCOL_CLOSEACK, {});
    else if (m_exitReason == JVPLUG_EXIT_CLOSED_BY_PLUGIN)
        Send(JVPROTOCOL_CLOSE, {});
    else
        wxLogDebug("DeRegistering, but no valid exit reason given!");
    JVProtocolTimeouts timeouts;
    timeouts.m_idleMs = 100;
    const auto start = Clock::now();
    // A receive without a packet just goes round again. The loop ends with the CLOSEACK, a lost
    // link or the time-out, 10000 ms unless SetDeRegisterTimeout changed it.
    while (m_socket && m_socket->IsConnected() && ElapsedMs(start) < m_deregisterTimeoutMs)
    {
        JVProtocol_Data packet;
        if (!ReceivePacket(*m_socket, packet, timeouts))
            continue;
        if (packet.m_code == JVPROTOCOL_CLOSEACK)
            break;
        if (packet.m_code == JVPROTOCOL_CLOSE)
        {
            // Both sides closed at once: the controller waits for our acknowledgement too.
            Send(JVPROTOCOL_CLOSEACK, {});
            continue;
        }
        // Other packets are still handled, so a stop that crosses the goodbye gets its STOPACK.
        ParseJVProtocol(packet);
    }
    m_waiting = false;
}

bool JVPlugApp::IsClosing() const
{
    return m_exitRequested || m_deregistered || !m_socket || !m_socket->IsConnected();
}

// The socket stays until the goodbye is over. After a lost link CleanUp has already run and is
// skipped, but JVEVT_CLOSE is sent again, so listeners must cope with getting it more than once.
void JVPlugApp::ExitCleanUp()
{
    m_proxy.reset();
    if (!m_deregistered)
        CleanUp();
    ProcessSimpleEvent(JVEVT_CLOSE);
    m_socket.reset();
    m_locale.reset();
}

// ---------------------------------------------------------------------------------------------
// The socket

void JVPlugApp::PollSocket()
{
    if (!m_socket || m_waiting)
        return;
    // Packets queued during a wait are older than what is on the socket and go first.
    DispatchPending();
    // A handler that runs its own event loop can bring a timer call in here. It must not read in
    // the middle of the outer packet, so it only asks the outer loop for another round.
    if (m_socketHandlerRunning)
    {
        m_readAgain = true;
        return;
    }
    m_socketHandlerRunning = true;
    int handled = 0;
    do
    {
        m_readAgain = false;
        // The conditions are tested before each packet because handling one can request the exit
        // or end the registration. The count runs on over all rounds; what is left waits for the
        // next poll.
        while (m_socket && !m_exitRequested && !m_deregistered && handled < PacketsPerPoll &&
               m_socket->IsDataAvailable())
        {
            HandleInput();
            ++handled;
        }
    } while (m_readAgain && handled < PacketsPerPoll);
    m_socketHandlerRunning = false;
    // Tested after reading, so packets that came before the link broke are handled first, up to
    // the limit.
    if (m_socket && !m_socket->IsConnected())
        HandleConnectionLost();
}

void JVPlugApp::HandleInput()
{
    JVProtocol_Data packet;
    if (ReceivePacket(*m_socket, packet))
        ParseJVProtocol(packet);
}

void JVPlugApp::HandleConnectionLost()
{
    if (!m_deregistered)
    {
        // Set before CleanUp so that DeRegister returns at once and does not say goodbye on a dead
        // link.
        m_deregistered = true;
        CleanUp();
        // Written after CleanUp, which would otherwise leave its own reason or an earlier one in
        // place.
        m_exitReason = JVPLUG_EXIT_CONNECTION_LOST;
        ProcessSimpleEvent(JVEVT_CLOSE);
    }
    RequestExit();
}

void JVPlugApp::ProcessEvent(wxEvent& event)
{
    m_eventTarget->ProcessEvent(event);
}

// The event carries the serial as its integer, -1 before the first hello.
void JVPlugApp::ProcessSimpleEvent(wxEventType type)
{
    JVEvent event(type);
    event.SetInt(m_serial);
    ProcessEvent(event);
}

// Without a link the packet is dropped silently, and a failed send is not reported either.
// SendText calls SendPacket itself because its caller needs the result.
void JVPlugApp::Send(uint32_t code, const std::vector<uint8_t>& data)
{
    if (m_socket && m_socket->IsConnected())
        SendPacket(*m_socket, code, data.data(), data.size());
}

// ---------------------------------------------------------------------------------------------
// Waiting for a packet

JVProtocol_Data JVPlugApp::WaitForNextPacket(uint32_t code, int timeoutMs)
{
    JVProtocol_Data result;
    if (!m_socket)
        return result;
    // A time-out of 0 waits until the packet comes or the link is lost. Only the socket is read
    // here; a packet already queued must be fetched with TakePendingPacket.
    const auto start = Clock::now();
    // The old mark is put back at the end, so a wait inside another wait or inside the goodbye
    // does not let the poll in too early.
    const bool wasWaiting = m_waiting;
    m_waiting = true;
    const size_t queuedBefore = m_pending.size();
    do
    {
        if (m_socket->IsDataAvailable())
        {
            JVProtocol_Data packet;
            if (ReceivePacket(*m_socket, packet))
            {
                if (packet.m_code == code)
                {
                    result = std::move(packet);
                    break;
                }
                // The controller handles nothing of a plug-in before its hello, so what this
                // wait is for may come only once the hello is answered: that is done now, the
                // registration with the rest.
                if (packet.m_code == JVPROTOCOL_HELLO && AnswerHello(packet))
                    ++m_answeredHellos;
                m_pending.push_back(std::move(packet));
            }
            else if (!m_socket->IsConnected())
                break;
        }
        else
        {
            if (!m_socket->IsConnected())
                break;
            // Keeps the loop from using a whole processor while nothing arrives.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } while (timeoutMs == 0 || ElapsedMs(start) < timeoutMs);
    m_waiting = wasWaiting;
    // Only a wait that queued something replays the queue. If this wait was itself started from
    // DispatchPending, the call returns at once and the outer loop takes the new packets.
    if (m_pending.size() > queuedBefore)
        DispatchPending();
    return result;
}

bool JVPlugApp::TakePendingPacket(uint32_t code, JVProtocol_Data& packet)
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
    {
        if (it->m_code == code)
        {
            packet = std::move(*it);
            m_pending.erase(it);
            return true;
        }
    }
    return false;
}

void JVPlugApp::DispatchPending()
{
    if (m_dispatching)
        return;
    m_dispatching = true;
    while (!m_pending.empty())
    {
        // The packet leaves the queue before it is handled, because its handler may wait, and so
        // add to the queue or take from it.
        JVProtocol_Data packet = std::move(m_pending.front());
        m_pending.pop_front();
        ParseJVProtocol(packet);
    }
    m_dispatching = false;
}

// ---------------------------------------------------------------------------------------------
// Senders

void JVPlugApp::SendAddRequests(const std::vector<JVRq>& requests, bool flag)
{
    // Nothing is sent for an empty list, whereas SendRemoveRequests sends its packet even then.
    if (requests.empty())
        return;
    JVPacketWriter writer;
    writer.AppendU32(flag ? 1 : 0);
    const std::vector<uint8_t> records = EncodeRecords(requests);
    writer.AppendBytes(records.data(), records.size());
    Send(JVPROTOCOL_ADDREQUESTS, writer.GetData());
}

void JVPlugApp::SendAddRequests(const JVRq& request, bool flag)
{
    SendAddRequests(std::vector<JVRq>{request}, flag);
}

void JVPlugApp::SendRemoveRequests(const std::vector<JVRq>& requests)
{
    Send(JVPROTOCOL_REMOVEREQUESTS, EncodeRecords(requests));
}

void JVPlugApp::SendRemoveRequests(const JVRq& request)
{
    SendRemoveRequests(std::vector<JVRq>{request});
}

// Sends in all modes except exclusive, while SendCode2IfExclusive sends only as the owner. In
// exclusive mode under another plug-in's serial neither sends anything.
void JVPlugApp::SendCode2()
{
    if (m_mode != JVPLUGIN_MODE_EXCLUSIVE)
        Send(JVPROTOCOL_EXCLUSIVEIO, {});
}

void JVPlugApp::SendCode2IfExclusive()
{
    if (IsExclusive())
        Send(JVPROTOCOL_EXCLUSIVEIO, {});
}

// Blocks for up to 5000 ms. No answer, a lost link and an answer without a number all give 2.
// Other packets that came meanwhile are normally handled before it returns, so the mode or the
// requests may have changed.
uint32_t JVPlugApp::QueryStatus()
{
    Send(JVPROTOCOL_STATUS, {});
    const JVProtocol_Data answer = WaitForNextPacket(JVPROTOCOL_STATUS, StatusTimeoutMs);
    uint32_t status = 2;
    JVPacketReader reader(answer);
    if (answer.m_code != JVPROTOCOL_STATUS || !reader.ReadU32(status))
        return 2;
    return status;
}

bool JVPlugApp::SendText(const std::string& text)
{
    JVPacketWriter writer;
    writer.AppendText(text);
    return m_socket && m_socket->IsConnected() &&
           SendPacket(*m_socket, JVPROTOCOL_DEVICECMD, writer.GetData().data(),
                      writer.GetData().size());
}

// The code is the one by which the controller asks for the configuration; in this direction it
// carries a number.
void JVPlugApp::SendPluginNumber(int32_t number)
{
    JVPacketWriter writer;
    writer.AppendI32(number);
    Send(JVPROTOCOL_SAVECONFIG, writer.GetData());
}

void JVPlugApp::SendCode10()
{
    JVPacketWriter writer;
    // Stays 0 until SetMaxRequests is called.
    writer.AppendU32(m_maxRequests);
    Send(JVPROTOCOL_SELECTVALUES, writer.GetData());
}

} // namespace yrk
