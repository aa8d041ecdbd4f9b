// The plug-in's reaction to every packet from the controller, its modes and its columns.
#include <tinyxml2.h>
#include <wx/config.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "src/config/jvconfig.h"
#include "src/plugin/jvplugin.h"
#include "src/plugin/jvpluginconfig.h"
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

// Packets come here from the socket poll, from the queue replayed by DispatchPending and from the
// goodbye loop in DeRegister. The mode cases switch first and send JVEVT_MODE_CHANGED afterwards,
// so a listener that asks GetMode sees the new mode.
void JVPlugApp::ParseJVProtocol(const JVProtocol_Data& packet)
{
    // Nothing is read from a packet shorter than its fields.
    if (!JVProtocolHasMinLength(packet, JVProtocolDirection::ToPlugin))
    {
        wxLogDebug("%s too short (%u bytes), ignored", JVProtocolCodeName(packet.m_code),
                   packet.GetLength());
        return;
    }
    JVPacketReader reader(packet);
    switch (packet.m_code)
    {
    case JVPROTOCOL_CONFIG:
        OnLoadConfig(packet);
        break;
    case JVPROTOCOL_EXCLUSIVEIO:
    {
        const char* bytes = reinterpret_cast<const char*>(packet.m_data.data());
        // Feed returns how many bytes at the end of the packet it left over. With 10 bytes and a
        // rest of 4, the proxy gets bytes 6 to 9.
        const size_t rest = m_replyReader.Feed(bytes, packet.GetLength());
        // What no read task takes waits in the proxy for the next Read.
        if (rest > 0 && m_proxy)
            m_proxy->AppendReply(bytes + packet.GetLength() - rest, rest);
        break;
    }
    case JVPROTOCOL_VALUEPOS:
        OnValuePositions(packet);
        break;
    case JVPROTOCOL_RECORDMODE:
    case JVPROTOCOL_VIEWRECORDMODE:
        OnRecordMode(packet, packet.m_code == JVPROTOCOL_VIEWRECORDMODE);
        break;
    case JVPROTOCOL_SHAREDMODE:
        SwitchToSharedMode();
        ProcessSimpleEvent(JVEVT_MODE_CHANGED);
        break;
    case JVPROTOCOL_EXCLUSIVEMODE:
    {
        uint32_t serial = 0;
        reader.ReadU32(serial);
        SwitchToExclusiveMode(serial);
        ProcessSimpleEvent(JVEVT_MODE_CHANGED);
        break;
    }
    case JVPROTOCOL_REQUESTSADDED:
        OnRequestsAdded(packet);
        break;
    case JVPROTOCOL_REQUESTSREMOVED:
        OnRequestsRemoved(packet);
        break;
    case JVPROTOCOL_HELLO:
        OnHello(packet);
        break;
    case JVPROTOCOL_SAVECONFIG:
        OnSaveConfig();
        break;
    case JVPROTOCOL_STOP:
        OnStop();
        break;
    case JVPROTOCOL_START:
        OnStart();
        break;
    case JVPROTOCOL_CLOSE:
        // The reason must stand before the exit begins: DeRegister answers with CLOSEACK only for
        // this reason, and CleanUp would turn an unset one into a close by the plug-in.
        m_exitReason = JVPLUG_EXIT_CLOSED_BY_CONTROLLER;
        ProcessSimpleEvent(JVEVT_CLOSE);
        RequestExit();
        break;
    case JVPROTOCOL_SEMAPHORE:
    {
        uint32_t number = 0;
        reader.ReadU32(number);
        // The fetch thread waits on the open pair; it is not swapped under it.
        if (m_fetcher)
            break;
        // A number that arrives while a fetch thread exists is dropped, not kept for later.
        m_shm->DisconnectSemaphores();
        m_semNumber = number;
        m_shm->ConnectSemaphores(number);
        break;
    }
    case JVPROTOCOL_NONEMODE:
        SwitchToNoneMode();
        ProcessSimpleEvent(JVEVT_MODE_CHANGED);
        break;
    case JVPROTOCOL_CONFIGMODE:
        SwitchToConfigMode();
        ProcessSimpleEvent(JVEVT_MODE_CHANGED);
        break;
    default:
        break; // 4, 5, 6, 17, 18, 20 and unknown codes
    }
}

// Both OnHello and a running WaitForNextPacket call this. It only stores the fields and replies;
// the JVEVT_REGISTERED event is left to OnHello. Both fields are read before either is stored, so
// a short hello changes nothing and gets no reply.
bool JVPlugApp::AnswerHello(const JVProtocol_Data& packet)
{
    JVPacketReader reader(packet);
    uint32_t serial = 0;
    uint32_t restricted = 0;
    if (!reader.ReadU32(serial) || !reader.ReadU32(restricted))
        return false;
    // Kept signed because -1 stands for "no hello yet": DeRegister then has nobody to say goodbye
    // to, and SwitchToExclusiveMode never makes this plug-in the owner.
    m_serial = static_cast<int32_t>(serial);
    m_restricted = restricted != 0;
    JVPacketWriter writer;
    writer.AppendText(ToLatin1(m_title));
    Send(JVPROTOCOL_HELLO, writer.GetData());
    return true;
}

// Each whole hello answered in a wait adds one to m_answeredHellos, and its replay here takes one
// off. The 8 bytes are the two 32-bit fields AnswerHello needs, so a hello too short to have been
// counted cannot use up the count of another.
void JVPlugApp::OnHello(const JVProtocol_Data& packet)
{
    // A hello that came during a wait was answered then (every whole hello that a wait queues
    // is); it is not answered twice.
    if (packet.m_data.size() >= 8 && m_answeredHellos > 0)
        --m_answeredHellos;
    else if (!AnswerHello(packet))
        return;
    ProcessSimpleEvent(JVEVT_REGISTERED);
    wxString text;
    long number = 0;
    // Both "-c7" and "-c" "7" send the number 7, after the listeners have handled the
    // registration.
    if (FindOption(m_args, "-c", text) && StringToLong(text, &number))
        SendPluginNumber(ClampToInt32(number));
}

void JVPlugApp::OnLoadConfig(const JVProtocol_Data& packet)
{
    JVPacketReader reader(packet);
    std::string text;
    if (!reader.ReadText(text))
        return;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        return;
    // The event only points at the local document, which is gone when this method returns. A
    // handler must copy what it wants to keep.
    JVLoadSaveEvent event(JVEVT_LOAD_CONFIG);
    event.SetXml(&doc);
    ProcessEvent(event);
}

// The handlers fill the empty document while ProcessEvent runs, so the packet can only be built
// after it. The reply goes out even when no handler wrote anything, with the program path first
// and the configuration text second.
void JVPlugApp::OnSaveConfig()
{
    tinyxml2::XMLDocument doc;
    JVLoadSaveEvent event(JVEVT_SAVE_CONFIG);
    event.SetXml(&doc);
    ProcessEvent(event);
    JVPacketWriter writer;
    writer.AppendText(std::string(GetExecutablePath().utf8_str()));
    writer.AppendText(JVPluginConfigText(doc));
    Send(JVPROTOCOL_CONFIG, writer.GetData());
}

void JVPlugApp::OnValuePositions(const JVProtocol_Data& packet)
{
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    // The slices are read by a running fetch thread: they change only while none runs.
    if (m_fetcher || !DecodeValuePositions(packet, pairs))
        return;
    // Starts from the slices of earlier packets, since a new packet adds to them. The sums are
    // made in 64 bits: in 32 bits a position of 4294967295 and a size of 2 would wrap to 1 and
    // pass the range check.
    uint64_t total = m_valueCount;
    for (const auto& [position, size] : pairs)
    {
        // A slice beyond the mapping could never be read; the packet is not used.
        if (uint64_t(position) + size > JVShmLayout::MaxValues)
            return;
        total += size;
    }
    if (total > JVShmLayout::MaxValues)
        return;
    // Stored only after every slice and the total have passed, so a refused packet leaves no part
    // behind and m_valueCount stays the sum of the sizes in m_values.
    for (const auto& [position, size] : pairs)
        m_values.push_back({position, size});
    m_valueCount = static_cast<uint32_t>(total);
    // The memory is mapped when there are first values to read. Without it shared mode has nothing
    // to show, so a failure ends the program.
    if (m_valueCount != 0 && !m_shm->IsMapped() && !ConnectSharedMemory())
        RequestExit();
}

void JVPlugApp::OnRequestsAdded(const JVProtocol_Data& packet)
{
    uint32_t flag = 0;
    JVRecordBlock added;
    JVRecordBlock list;
    if (!DecodeRequestsAdded(packet, flag, added, list))
        return;
    // The packet carries the whole new list beside the added records. The list and its columns are
    // in place before the event, so a handler can already look up the columns of an added request.
    SetRequests(DecodeRecords(list));
    JVRqListChangeEvent event(JVEVT_REQUESTS_ADDED);
    event.SetRqList(m_requests);
    event.SetChangeList(DecodeRecords(added));
    // Only 1 counts as set; any other number is taken as false.
    event.SetFlag(flag == 1);
    ProcessEvent(event);
}

void JVPlugApp::OnRequestsRemoved(const JVProtocol_Data& packet)
{
    JVRecordBlock pairs;
    JVRecordBlock list;
    if (!DecodeRequestsRemoved(packet, pairs, list))
        return;
    // The second block replaces the list as a whole; nothing is searched for or taken out of the
    // old one. The first block serves only as the change list of the event.
    SetRequests(DecodeRecords(list));
    JVRqListChangeEvent event(JVEVT_REQUESTS_REMOVED);
    event.SetRqList(m_requests);
    event.SetChangeList(DecodeRecords(pairs));
    ProcessEvent(event);
}

// Exclusive mode has no fetch thread, because switching to it stopped any, so only the event and
// the acknowledgement remain. The acknowledgement goes last: the listeners have then finished
// their own stopping. They still see IsStarted as true during the event.
void JVPlugApp::OnStop()
{
    if (m_mode != JVPLUGIN_MODE_EXCLUSIVE)
    {
        StopFetcher();
        if (m_mode == JVPLUGIN_MODE_SHARED)
        {
            // The thread that reads the slices is gone by now. With the count at 0, a later start
            // in shared mode creates no thread until new value positions have come.
            m_shm->DisconnectSemaphores();
            m_valueCount = 0;
            m_semNumber = 0;
            m_values.clear();
        }
    }
    ProcessSimpleEvent(JVEVT_STOPPED);
    Send(JVPROTOCOL_STOPACK, {});
    m_started = false;
}

// A second start keeps the running thread. Shared mode without values gets no thread, yet the
// event is sent and the plug-in counts as started.
void JVPlugApp::OnStart()
{
    if (m_mode != JVPLUGIN_MODE_EXCLUSIVE && !m_fetcher)
    {
        if ((m_mode == JVPLUGIN_MODE_SHARED && m_valueCount != 0) || m_mode == JVPLUGIN_MODE_RECORD)
            CreateFetcher();
    }
    ProcessSimpleEvent(JVEVT_STARTED);
    m_started = true;
}

void JVPlugApp::OnRecordMode(const JVProtocol_Data& packet, bool view)
{
    JVPacketReader reader(packet);
    std::string path;
    if (!reader.ReadText(path))
        return;
    const wxString file = wxString::FromUTF8(path);
    if (view)
    {
        if (SwitchToViewRecordMode(file))
            ProcessSimpleEvent(JVEVT_MODE_CHANGED);
        return;
    }
    // Only recording tries to map the memory, whose counter the switch then resets. A failed
    // mapping does not stop the switch, which just skips the reset.
    if (!m_shm->IsMapped())
        ConnectSharedMemory();
    if (SwitchToRecordMode(file))
        ProcessSimpleEvent(JVEVT_MODE_CHANGED);
}

// ---------------------------------------------------------------------------------------------
// Modes

void JVPlugApp::DeleteSource()
{
    // The switch goes on regardless, and m_started keeps its value until the next stop.
    if (m_started)
        wxLogDebug("mode switch while started");
    // The thread goes before the source it fills.
    StopFetcher();
    m_source.reset();
}

// Without a source GetValueText returns an empty text and CreateFetcher makes no thread. The
// change event is up to the caller.
void JVPlugApp::SwitchToNoneMode()
{
    m_mode = JVPLUGIN_MODE_NONE;
    DeleteSource();
}

void JVPlugApp::SwitchToConfigMode()
{
    m_mode = JVPLUGIN_MODE_CONFIG;
    DeleteSource();
}

// The old source is gone before the file is opened, so a failure ends in none mode and does not
// return to the earlier one. The caller sends the mode event only on true.
bool JVPlugApp::SwitchToRecordingSource(int mode, const wxString& path)
{
    m_mode = mode;
    DeleteSource();
    auto source = std::make_unique<JVPlugRecSrc>(this);
    if (!source->Connect(path))
    {
        m_mode = JVPLUGIN_MODE_NONE;
        ShowMessageBox(_("Error connecting to the recording file!"), _("Error"),
                       JVPLUG_ICON_WARNING);
        return false;
    }
    // No fetch thread runs here, as DeleteSource has stopped it. Viewing a recording leaves the
    // counter alone.
    if (mode == JVPLUGIN_MODE_RECORD && m_shm->IsMapped())
        m_shm->ResetCounter();
    // Built for the columns known now; ResetSource builds it again when SetRequests replaces them.
    source->BuildColumnMap();
    m_source = std::move(source);
    return true;
}

bool JVPlugApp::SwitchToRecordMode(const wxString& path)
{
    return SwitchToRecordingSource(JVPLUGIN_MODE_RECORD, path);
}

bool JVPlugApp::SwitchToViewRecordMode(const wxString& path)
{
    return SwitchToRecordingSource(JVPLUGIN_MODE_VIEWRECORD, path);
}

void JVPlugApp::SwitchToSharedMode()
{
    m_mode = JVPLUGIN_MODE_SHARED;
    DeleteSource();
    m_source = std::make_unique<JVPlugFifoSrc>(this);
    if (m_shm->IsMapped())
        m_shm->InitHeader();
}

void JVPlugApp::SwitchToExclusiveMode(uint32_t serial)
{
    m_mode = JVPLUGIN_MODE_EXCLUSIVE;
    DeleteSource();
    // The mode becomes exclusive whoever the owner is; only the plug-in whose serial matches gets
    // true from IsExclusive. Without the sign test a serial of 4294967295 would match the -1 of an
    // unregistered plug-in.
    m_exclusiveOwner = m_serial >= 0 && serial == static_cast<uint32_t>(m_serial);
}

bool JVPlugApp::ConnectSharedMemory()
{
    // An existing mapping is kept. What a failure means is up to the caller: OnValuePositions ends
    // the program, OnRecordMode carries on.
    if (m_shm->IsMapped() || m_shm->Connect())
        return true;
    ShowMessageBox(_("Failed to connect to shared memory!"), _("Memory error"), JVPLUG_ICON_ERROR);
    return false;
}

// Call it only while m_fetcher is empty, as OnStart does, because a new thread would replace the
// old one without StopFetch. m_fetcher is set only once the thread has started, so other methods
// can take a non-null pointer as "a thread may be reading".
void JVPlugApp::CreateFetcher()
{
    std::unique_ptr<JVPlugThread> thread;
    if (m_mode == JVPLUGIN_MODE_SHARED)
    {
        if (auto* fifo = dynamic_cast<JVPlugFifoSrc*>(m_source.get()))
            thread = std::make_unique<JVPlugFifoThread>(this, fifo);
    }
    else if (m_mode == JVPLUGIN_MODE_RECORD)
    {
        if (auto* rec = dynamic_cast<JVPlugRecSrc*>(m_source.get()))
            thread = std::make_unique<JVPlugRecThread>(this, rec);
    }
    if (!thread || thread->Create() != wxTHREAD_NO_ERROR || thread->Run() != wxTHREAD_NO_ERROR)
        return;
    m_fetcher = std::move(thread);
}

void JVPlugApp::StopFetcher()
{
    if (!m_fetcher)
        return;
    m_fetcher->StopFetch();
    m_fetcher.reset();
}

// ---------------------------------------------------------------------------------------------
// Columns

void JVPlugApp::SetRequests(const std::vector<JVRq>& requests)
{
    // The order matters: ResetSource fits the source to the columns, so they must be rebuilt
    // first.
    m_requests = requests;
    RebuildColumns();
    ResetSource();
}

// Columns follow the order of the requests, and those of one request lie side by side. Requests
// with 1, 3 and 2 columns give column 0, columns 1 to 3 and columns 4 to 5, with request indexes
// 0, 1, 1, 1, 2, 2.
void JVPlugApp::RebuildColumns()
{
    // Read anew each time: the user may have changed the digits in the controller's options
    // since this program started.
    const int digits = m_config ? ReadCurrentNumDigits() : 6;
    // A fetch thread appends rows as long as the column list: not while it changes.
    auto* fifo = dynamic_cast<JVPlugFifoSrc*>(m_source.get());
    if (fifo)
        fifo->Lock();
    m_columns.clear();
    for (size_t i = 0; i < m_requests.size(); ++i)
    {
        const JVRq& r = m_requests[i];
        const int n = JVPlugColumnCount(r);
        // A request gets all its columns or none. The first one that does not fit ends the list,
        // even if a later, smaller one would still have room.
        if (m_columns.size() + size_t(n) > size_t(JVPLUG_MAX_VALUES))
            break;
        for (int j = 0; j < n; ++j)
        {
            JVPlugColumn column;
            column.m_requestIndex = static_cast<int>(i);
            column.m_formatter = VXMDataFormatter(digits, ',', r.GetDataType(), r.GetUnit(), true);
            column.m_caption = r.GetDisplayName(j);
            m_columns.push_back(std::move(column));
        }
    }
    if (fifo)
        fifo->Unlock();
}

// Rows already in the fifo have the old number of columns and are dropped. A recording stays open
// and only needs a new map from its contents to the columns.
void JVPlugApp::ResetSource()
{
    if (m_mode == JVPLUGIN_MODE_SHARED)
    {
        if (auto* fifo = dynamic_cast<JVPlugFifoSrc*>(m_source.get()))
            fifo->ClearRows();
    }
    else if (m_mode == JVPLUGIN_MODE_RECORD || m_mode == JVPLUGIN_MODE_VIEWRECORD)
    {
        if (auto* rec = dynamic_cast<JVPlugRecSrc*>(m_source.get()))
            rec->BuildColumnMap();
    }
}

// Adds up the columns of the requests before the one looked for: after requests with 1 and 3
// columns the third starts at 4. A request not in the list gives 0, the same as the first one.
int JVPlugApp::FindRequestBaseIndex(const JVRq& request) const
{
    int base = 0;
    for (const JVRq& r : m_requests)
    {
        if (r == request)
            return base;
        base += JVPlugColumnCount(r);
    }
    return 0;
}

const wxString& JVPlugApp::GetValueText(uint32_t row, uint32_t column)
{
    // Static, because the method returns a reference that must outlive the call.
    static const wxString empty;
    if (!m_source || column >= m_source->GetNumValues(row))
        return empty;
    return m_source->GetValueText(row, column);
}

} // namespace yrk
