/*
 * Carries out a search with one collecting thread and one probe thread per interface.
 * SearchThread::Entry creates all probes, starts them, then joins them in order and adds up their
 * results. A probe opens its transport and asks for the identity at each parameter in turn,
 * reporting a match through the shared sender as soon as it is found. The threads share one
 * SearchParameters without a lock, which works because the search thread writes it only before the
 * probes start and after they are joined. Both Entry methods finish through Exit instead of a
 * return statement, so the code after an End, Abort or Exit relies on control not coming back.
 */
#include "controller/device/search/searchthreads.h"

#include "controller/device/link/session/vxmprogramend.h"
#include "controller/device/link/session/vxmsession.h"
#include "controller/device/link/session/vxmwaits.h"
#include "controller/device/search/interfacelists.h"
#include "platform/io/gpib.h"
#include "platform/io/serialport.h"
#include "src/common/jvcommon.h"

#include <wx/intl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

namespace yrk
{

namespace
{

// Bounds the draining of old input, so that a port which never stops sending cannot hold the probe
// there.
constexpr size_t kStaleInputMax = 10000;
// How often a waiting thread looks at its stop request.
constexpr int kStopPollMs = 20;
constexpr int kCollectPollMs = 200;

// The three questions go out as one line, and AskIdentity reads a single line in answer.
const char kIdentityQuery[] = "*idn?;*idn?;*idn?\n";

// The device time-out of one GPIB read while probing (100 ms).
constexpr int kGpibTimeoutCode = gpib::T100ms;

} // namespace

QueryInterfaceThread::QueryInterfaceThread(const SearchParameters* parameters,
                                           YRKEventSender* sender, int interfaceType,
                                           const wxString& name, const wxString& parameterList)
    : Thread(const_cast<SearchParameters*>(parameters), sender),
      m_identity(interfaceType, name, -1), m_parameterList(parameterList)
{
}

QueryInterfaceThread::~QueryInterfaceThread()
{
    // The thread uses m_io, m_identity and m_found, so it has to end before these members are
    // destroyed.
    if (IsRunning())
        Delete();
}

void QueryInterfaceThread::End(int code, const wxString& text)
{
    // The transport is closed first, since nothing after Exit would run.
    CloseTransport();
    Exit(code, text);
}

// Ends the probe from whatever depth it is called at, so callers need no result to check. It
// belongs on the probe's own thread only.
void QueryInterfaceThread::StopCheck()
{
    // A quit ends a probe as a stop does: once the program's end is raised nothing new is asked
    // of a port, and the pauses before the question end with it.
    if (TestDestroy() || VXMProgramEnd::IsRaised())
        End(PROBE_ABORTED, _("Thread aborted"));
}

void QueryInterfaceThread::Pause(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;)
    {
        StopCheck();
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return;
        // Sleeps in slices so that a stop is noticed soon, and never past the end: a pause of 50
        // ms sleeps about 20, 20 and 10 ms. Even a pause of 0 checks for a stop once.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            end - now, std::chrono::milliseconds(kStopPollMs)));
    }
}

void QueryInterfaceThread::PostProgress(int value)
{
    Sender().PostStatus(value, YRK_STATUS_NOCHANGE, GetThreadId(), GetUserValue());
}

void QueryInterfaceThread::CloseTransport()
{
    if (m_io)
    {
        m_io->Close();
        m_io.reset();
    }
}

int QueryInterfaceThread::Entry()
{
    // The probe is a job of its own: its waits end at its stop and at the program's end.
    VXMSession job(nullptr, GetStopFlag());
    const int step = Parameters().progressStep;
    const wxString name = m_identity.GetPort();
    const std::string device(name.fn_str());
    if (m_identity.GetInterfaceType() == INTERFACE_SERIAL)
    {
        auto port = std::make_unique<wxSerialPort>();
        port->Close();
        // Tried before the parameters are parsed, so a missing port is reported as such even when
        // its parameter list is bad. A GPIB device is not opened here because opening needs the
        // address, which ProbeGpib has.
        if (port->Open(device.c_str()) != 0)
        {
            PostProgress(step + 1000);
            End(PROBE_NOT_AVAILABLE, wxString::Format(_("interface %s not available"), name));
        }
        m_io = std::move(port);
    }
    else if (m_identity.GetInterfaceType() == INTERFACE_GPIB ||
             m_identity.GetInterfaceType() == INTERFACE_GPIB_BUFFERED)
        m_io = std::make_unique<wxGPIB>();
    else
        End(PROBE_NOT_AVAILABLE,
            wxString::Format(_("invalid interface type %i"), m_identity.GetInterfaceType()));

    // The whole list is parsed before the first question, so "9600,x" ends the probe without
    // anything being asked at 9600.
    std::vector<long> values;
    for (const wxString& piece : SplitString(m_parameterList, ","))
    {
        if (piece.empty())
            continue;
        long value = 0;
        if (!StringToLong(piece, &value))
        {
            PostProgress(step + 1000);
            End(PROBE_ILLEGAL_PARAMETER,
                wxString::Format(_("illegal interfaceparameter %s"), piece));
        }
        values.push_back(value);
    }
    StopCheck();
    if (m_io)
    {
        // Set once here for all parameters: ProbeSerial and ProbeGpib close and reopen this same
        // object instead of making a new one.
        m_io->SetCancel(&VXMSession::Cancel());
        m_io->SetLineLimit(kVXMLongestAnswer);
    }

    // A serial probe ends inside ProbeSerial at the first rate that brings an answer, as a port
    // carries one instrument. A GPIB probe goes through all its addresses, because several
    // instruments can share the board.
    for (long p : values)
    {
        PostProgress(1001);
        if (m_identity.GetInterfaceType() == INTERFACE_SERIAL)
            ProbeSerial(p);
        else
            ProbeGpib(p);
    }
    End(PROBE_OK, _("port search complete"));
}

void QueryInterfaceThread::ProbeSerial(long baud)
{
    const int step = Parameters().progressStep;
    const wxString name = m_identity.GetPort();
    auto* port = static_cast<wxSerialPort*>(m_io.get());
    port->Close();
    // Between our close and the reopen another program may take the port: then it is
    // not ours to probe any more.
    if (port->Open(std::string(name.fn_str()).c_str()) != 0)
    {
        PostProgress(step + 1000);
        End(PROBE_NOT_AVAILABLE, wxString::Format(_("interface %s not available"), name));
    }
    m_identity.SetPortParameter(baud);
    // The range is checked before the cast, which would otherwise cut a large long down to some
    // other rate.
    if (baud < 0 || baud > INT32_MAX || port->SetBaudRate(static_cast<int>(baud)) != 0)
    {
        m_io.reset();
        PostProgress(step + 1000);
        End(PROBE_BAUD_RATE, wxString::Format(_("baudrate %li could not be set"), baud));
    }
    Pause(int(VXMWaitMs(VXMWait::Settle)));
    // No answer may just mean the wrong rate, so this returns and lets Entry try the next one.
    if (!AskIdentity())
    {
        ++m_unanswered;
        m_io->Ioctl(IOCTL_RESET, nullptr);
        m_identity.Invalidate();
        return;
    }
    StopCheck();
    // Something did answer at this rate, so an unusable identity ends the probe instead of moving
    // on to further rates.
    if (!m_identity.IsValid())
        End(PROBE_COMMUNICATION, _("communication with device failed"));
    PostProgress(step + 1000);
    const bool matches = MatchesCriteria(Parameters(), m_identity);
    if (matches)
    {
        Sender().PostDeviceFound(1, wxString(), m_identity, GetThreadId(), GetUserValue());
        // Kept besides the event, because the search thread counts from this list after joining
        // the probe.
        m_found.Add(m_identity);
    }
    // Sent whether the instrument matches or not, and before End, which closes the port.
    m_io->Writev("GTL\n", 4, VXMWaitMs(VXMWait::ProbeGoodbye));
    if (matches)
        End(PROBE_OK, _("valid device found"));
    End(PROBE_NOT_MATCHING, _("device found, but not matching search criteria"));
}

void QueryInterfaceThread::ProbeGpib(long address)
{
    const int step = Parameters().progressStep;
    auto* device = static_cast<wxGPIB*>(m_io.get());
    m_identity.SetPortParameter(address);
    // The object may still be open on the previous address; if it cannot be closed, this address
    // is skipped.
    if (device->Close() != 0)
        return;
    GpibSettings s;
    s.primaryAddress = static_cast<int>(address);
    s.secondaryAddress = 0;
    s.timeoutCode = kGpibTimeoutCode;
    s.eoi = true;
    s.eosChar = 0;
    s.eosMode = 0;
    // An address outside 0 to 30 or one that does not open is passed over, and the remaining
    // addresses still get their turn.
    if (address < 0 || address > 30 ||
        device->Open(std::string(m_identity.GetPort().fn_str()).c_str(), &s) != 0)
        return;
    if (!AskIdentity())
    {
        ++m_unanswered;
        m_io->Ioctl(IOCTL_RESET, nullptr);
        m_identity.Invalidate();
        return;
    }
    StopCheck();
    // Unlike on a serial port, an unusable identity concerns this address only, so the probe
    // carries on.
    if (!m_identity.IsValid())
        return;
    PostProgress(step + 1000);
    if (MatchesCriteria(Parameters(), m_identity))
    {
        Sender().PostDeviceFound(1, wxString(), m_identity, GetThreadId(), GetUserValue());
        m_found.Add(m_identity);
    }
}

// Resets the line, waits, discards old input, asks and reads one line. True means only that
// something answered; the callers still check whether the identity is valid.
bool QueryInterfaceThread::AskIdentity()
{
    m_io->Ioctl(IOCTL_RESET, nullptr);
    StopCheck();
    Pause(int(VXMWaitMs(VXMWait::ProbeReset)));
    char stale[1024];
    size_t dropped = 0;
    while (dropped < kStaleInputMax)
    {
        // The request shrinks near the limit: after nine full reads of 1024 bytes, 9216 in all,
        // the tenth asks for no more than 784. Without the draining, leftover bytes could be taken
        // for the answer.
        const int n = m_io->Read(stale, std::min(sizeof stale, kStaleInputMax - dropped));
        if (n <= 0)
            break;
        dropped += size_t(n);
    }
    StopCheck();
    // The array's size includes the terminating zero, which must not be sent.
    const int length = int(sizeof kIdentityQuery - 1);
    const int written =
        m_io->Writev(kIdentityQuery, size_t(length), VXMWaitMs(VXMWait::ProbeWrite));
    StopCheck();
    // A question that did not go out (a listener that takes nothing) has no answer to wait for.
    if (written != length)
        return false;
    std::string line;
    // A line longer than any answer is no instrument's identity.
    if (m_io->ReadUntilEOS(line, "\n", VXMWaitMs(VXMWait::ProbeAnswer), '\0') ==
            wxIOBase::kLineTooLong ||
        line.empty())
        return false;
    // Latin-1 gives a character to each byte value, so a stray byte from a wrong baud rate cannot
    // make the conversion fail.
    const wxString answer(line.data(), wxConvISO8859_1, line.size());
    m_identity.SetIdn(IdentityText(answer));
    return true;
}

SearchThread::SearchThread(SearchParameters* parameters, YRKEventSender* sender)
    : Thread(parameters, sender)
{
}

SearchThread::~SearchThread()
{
    if (IsRunning())
        Delete();
}

// Stops the probes before leaving, because they use the parameters and the sender that this thread
// was given. The counts are not written on this way out and keep their initial 0.
void SearchThread::Abort()
{
    for (auto& probe : m_probes)
    {
        // Entries that Entry has already collected are null.
        if (probe)
            probe->Delete();
    }
    m_probes.clear();
    Exit(PROBE_ABORTED, _("Thread aborted"));
}

int SearchThread::Entry()
{
    SearchParameters& p = Parameters();
    wxString interfaces = p.interfaces;
    if (interfaces.empty())
        interfaces = ListInterfaces(p.configuredPorts);
    if (interfaces.empty())
        Exit(0, _("No interfaces to search"));
    // Named ports (by-id links) are probed at the baud rates too, whatever their name says.
    const wxString serialPorts = ListSerialPorts(p.configuredPorts);

    for (const wxString& name : SplitString(interfaces, ","))
    {
        if (name.empty())
            continue;
        if (TestDestroy())
            Abort();
        // Parameters given by the caller go to every interface unchanged. Otherwise they are
        // looked up here, which for a GPIB board searches the bus before any probe is running.
        const wxString parameters =
            p.parameters.empty() ? GetProbeParameters(name, serialPorts) : p.parameters;
        const int type = name.Lower().Contains("gpib") ? INTERFACE_GPIB_BUFFERED : INTERFACE_SERIAL;
        // The probes are only created in this loop; they start later, since the progress step
        // depends on how many there are.
        m_probes.push_back(
            std::make_unique<QueryInterfaceThread>(&p, &Sender(), type, name, parameters));
    }
    // ", " alone names no interface: no probe, and no division by their number.
    p.progressStep = m_probes.empty() ? 0 : RoundToInt(100.0f / float(m_probes.size()));

    for (auto& probe : m_probes)
    {
        probe->SetUserValue(1);
        probe->Run();
        if (TestDestroy())
            Abort();
    }
    int found = 0;
    int unanswered = 0;
    for (auto& probe : m_probes)
    {
        while (probe->IsRunning())
        {
            if (TestDestroy())
                Abort();
            // Waits up to 200 ms in slices of 20 ms and leaves early when the probe ends or a stop
            // is requested; the outer loop then acts on it.
            for (int waited = 0; waited < kCollectPollMs && probe->IsRunning() && !TestDestroy();
                 waited += kStopPollMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(kStopPollMs));
        }
        // The join comes before the results are read, so the probe can no longer change them.
        probe->Wait();
        const DeviceDataArray& list = probe->GetFound();
        for (size_t i = 0; i < list.GetCount(); ++i)
            found += list[i].IsValid() ? 1 : 0;
        unanswered += probe->GetUnanswered();
        // Frees the probe and leaves a null entry for Abort to skip.
        probe.reset();
        if (TestDestroy())
            Abort();
    }
    m_probes.clear();
    // Stored before the closing event is posted, so the totals are in place by the time the end is
    // announced.
    p.found = found;
    p.unanswered = unanswered;
    Sender().PostSearchDone(found, _("devices found"), GetThreadId(), GetUserValue());
    Exit(0, _("search completed"));
}

} // namespace yrk
