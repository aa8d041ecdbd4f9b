#include "controller/device/link/vxmdevice.h"

#include "controller/device/link/gpibbuffered.h"
#include "controller/device/link/vxmexchange.h"
#include "platform/io/deadline.h"
#include "platform/io/gpib.h"
#include "platform/io/quitrequest.h"
#include "platform/io/serialport.h"
#include "src/common/jvcommon.h"

#include <wx/intl.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

namespace yrk
{

namespace
{

wxString WithLineEnd(const wxString& line)
{
    if (line.empty() || line.Last() != '\n')
        return line + "\n";
    return line;
}

// A line that asks the instrument something: a "?" outside double quotes.
bool IsQuestion(const wxString& line)
{
    bool quoted = false;
    for (wxUniChar c : line)
    {
        if (c == '"')
            quoted = !quoted;
        else if (c == '?' && !quoted)
            return true;
    }
    return false;
}

} // namespace

VXMDevice::VXMDevice() = default;

VXMDevice::VXMDevice(const DeviceData& data) : m_data(data)
{
}

VXMDevice::~VXMDevice()
{
    // An attached transport belongs to the earlier connection: it is not closed.
    if (m_data.GetInterfaceType() != INTERFACE_ATTACHED)
        Close();
}

int VXMDevice::SetDeviceData(const DeviceData& data)
{
    m_data = data;
    return 0;
}

wxString VXMDevice::GetDescription() const
{
    switch (m_data.GetInterfaceType())
    {
    case INTERFACE_SERIAL:
        return wxString::Format(_("%s, Serial %s at %s with %li baud"), m_data.GetModel(),
                                m_data.GetSerialNumber(), m_data.GetPort(), m_data.GetBaudRate());
    case INTERFACE_GPIB:
    case INTERFACE_GPIB_BUFFERED:
        return wxString::Format(_("%s, Serial %s at GPIB interface %s with primary address %li"),
                                m_data.GetModel(), m_data.GetSerialNumber(), m_data.GetPort(),
                                m_data.GetPrimaryAddress());
    default:
        return m_data.ToString();
    }
}

int VXMDevice::CreateIO()
{
    if (m_io)
    {
        if (m_connected)
            Close();
        m_io.reset();
        m_connected = false;
    }
    switch (m_data.GetInterfaceType())
    {
    case INTERFACE_SERIAL:
        m_io = std::make_unique<wxSerialPort>();
        break;
    case INTERFACE_GPIB:
        m_io = std::make_unique<wxGPIB>();
        break;
    case INTERFACE_GPIB_BUFFERED:
        m_io = std::make_unique<wxGPIBBuffered>();
        break;
    default:
        return -1;
    }
    m_io->SetStopRequest(m_stopRequest);
    return 0;
}

int VXMDevice::Connect()
{
    const int type = m_data.GetInterfaceType();
    if (type == INTERFACE_NONE)
        return -5;
    if (type == INTERFACE_ATTACHED && m_io)
    {
        if (m_data.IsValid())
            return 0;
        wxString idn;
        if (Query("*IDN?", idn) != 0)
            return -1;
        m_data = DeviceData(IdentityText(idn), wxString(), -1, INTERFACE_ATTACHED);
        return 0;
    }
    if (m_connected)
        Close();
    const int created = CreateIO();
    if (created < 0)
        return created;

    const std::string port = m_data.GetPort().utf8_string();
    if (type == INTERFACE_SERIAL)
    {
        auto* serial = static_cast<wxSerialPort*>(m_io.get());
        if (serial->Open(port.c_str()) != 0)
            return -1;
        m_connected = true;
        if (serial->SetBaudRate(static_cast<int>(m_data.GetBaudRate())) < 0)
        {
            Close();
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kSerialSettleMs));
    }
    else
    {
        GpibSettings settings;
        settings.primaryAddress = static_cast<int>(m_data.GetPrimaryAddress());
        settings.secondaryAddress = 0;
        settings.timeoutCode = kGpibTimeoutCode;
        settings.eoi = true;
        settings.eosChar = 0;
        settings.eosMode = 0;
        if (m_io->Open(port.c_str(), &settings) != 0)
            return -1;
        m_connected = true;
    }
    if (m_connected)
    {
        VXMExchange::NoteReconnected();
        ClearStatus();
    }
    return 0;
}

int VXMDevice::Close()
{
    if (m_data.GetInterfaceType() == INTERFACE_ATTACHED)
        return 1;
    m_channelList.clear();
    m_groupCount = -1;
    ForgetSilence();
    int result = 0;
    if (m_connected && m_io)
        result = m_io->Close();
    m_io.reset();
    m_connected = false;
    return result;
}

std::unique_ptr<wxIOBase> VXMDevice::ReleaseIO()
{
    if (!m_connected || !m_io)
        return nullptr;
    m_channelList.clear();
    m_groupCount = -1;
    ForgetSilence();
    m_connected = false;
    // The stop request is this object's user's, not the borrower's.
    m_io->SetStopRequest(nullptr);
    return std::move(m_io);
}

void VXMDevice::AttachIO(std::unique_ptr<wxIOBase> io)
{
    if (m_io && m_connected)
        m_io->Close();
    m_channelList.clear();
    m_groupCount = -1;
    ForgetSilence();
    m_io = std::move(io);
    m_connected = m_io && m_io->IsOpen();
    if (m_io)
        m_io->SetStopRequest(m_stopRequest);
}

int VXMDevice::FlushInput()
{
    if (!m_connected || !m_io)
        return -1;
    if (IsSilent())
        return 0;
    // An instrument that never stops sending cannot keep the flush going for
    // longer than one answer time-out.
    Deadline deadline(kAnswerTimeoutMs);
    char buf[kFlushReadSize];
    while (m_io->Read(buf, sizeof buf) > 0 && !deadline.Expired())
    {
    }
    return 0;
}

int VXMDevice::DrainStream(long quietMs)
{
    if (!m_connected || !m_io)
        return -1;
    if (IsSilent() || m_data.GetInterfaceType() != INTERFACE_SERIAL)
        return 0;
    Deadline deadline(kAnswerTimeoutMs);
    char buf[kFlushReadSize];
    while (!deadline.Expired() &&
           m_io->Readv(buf, sizeof buf, std::min(quietMs, deadline.RemainingMs())) > 0)
    {
    }
    return 0;
}

int VXMDevice::Reset()
{
    if (!m_connected || !m_io)
        return -1;
    m_io->Ioctl(IOCTL_RESET, nullptr);
    return 0;
}

int VXMDevice::Write(const wxString& line)
{
    if (!m_connected || !m_io || !MaySend(line))
        return -1;
    FlushInput();
    const std::string bytes = ToLatin1(WithLineEnd(line));
    return m_io->Writev(bytes.data(), bytes.size(), kWriteTimeoutMs);
}

int VXMDevice::Send(const wxString& line)
{
    if (!m_connected || !m_io)
        return -1;
    const int written = Write(WithLineEnd(line));
    FlushInput();
    return written;
}

int VXMDevice::ReadLine(wxString& answer, long timeoutMs)
{
    if (!m_connected || !m_io || IsSilent())
    {
        answer.clear();
        return -1;
    }
    std::string bytes;
    m_io->ReadUntilEOS(bytes, "\n", AnswerWaitMs(timeoutMs), '"');
    if (bytes.empty())
    {
        answer.clear();
        NoteUnanswered();
        return -1;
    }
    NoteAnswered();
    answer = FromLatin1(bytes);
    FlushInput();
    return bytes.size() > INT_MAX ? INT_MAX : static_cast<int>(bytes.size());
}

int VXMDevice::ReadAnswer(wxString& answer)
{
    answer.clear();
    if (!m_connected || !m_io || IsSilent())
        return -1;
    std::string bytes;
    const int r = m_io->ReadUntilEOS(bytes, "\n", AnswerWaitMs(kAnswerTimeoutMs), '"');
    answer = FromLatin1(bytes);
    if (r < 0)
        return -1;
    if (bytes.empty())
    {
        NoteUnanswered();
        return -2;
    }
    NoteAnswered();
    return bytes.size() > INT_MAX ? INT_MAX : static_cast<int>(bytes.size());
}

int VXMDevice::ClearStatus()
{
    if (!m_connected || !m_io)
        return -1;
    Write("*CLS");
    FlushInput();
    return 0;
}

int VXMDevice::Query(const wxString& line, wxString& answer)
{
    if (!m_connected || !m_io)
        return -1;
    Write(WithLineEnd(line));
    if (ReadLine(answer, kAnswerTimeoutMs) > 0)
        return 0;
    QueryErrors(answer);
    return -1;
}

int VXMDevice::QueryErrors(wxString& errors)
{
    if (!m_connected || !m_io)
        return -1;
    const int written = Write(m_language == kLanguageShort ? "ERRALL?" : ":syst:err:all?");
    const int read = ReadLine(errors, kAnswerTimeoutMs);
    // An instrument always answers its error query: one that does not has stopped answering.
    if (read <= 0 && m_giveUp != GiveUp::Never && !IsStopRequested())
        m_silent = true;
    // A queue that was not asked for is not cleared either (nothing new goes out in a quit).
    if (m_connected && written >= 0)
    {
        Write("*CLS");
        FlushInput();
    }
    return written >= 0 && read > 0 ? 0 : -1;
}

int VXMDevice::SendAndWait(const wxString& line, wxString& errors)
{
    // The completion query is a question: none is asked once the program has begun to quit.
    if (!m_connected || !m_io || QuitRequest::IsRaised())
        return -1;
    FlushInput();
    // The completion query answers once the command has been carried out.
    wxString command = line;
    if (command.empty() || command.Last() != '\n')
        command += ";*opc?\n";
    Write(command);
    wxString answer;
    if (ReadLine(answer, kCompletionTimeoutMs) > 0)
    {
        ClearStatus();
        return 0;
    }
    QueryErrors(errors);
    ClearStatus();
    return -1;
}

int VXMDevice::SetLanguage(int language)
{
    if (!m_connected || !m_io)
        return -1;
    int result = 0;
    if (language == kLanguageShort)
        result = Send(":SYST:LANG YRK");
    m_language = language;
    Write("*CLS");
    FlushInput();
    return result;
}

void VXMDevice::SetGiveUp(GiveUp rule)
{
    m_giveUp = rule;
    if (rule == GiveUp::Never)
        m_silent = false;
}

bool VXMDevice::IsSilent() const
{
    return m_silent || (m_giveUp == GiveUp::Never && VXMExchange::IsSilent());
}

bool VXMDevice::MaySend(const wxString& line) const
{
    return !IsSilent() && !(QuitRequest::IsRaised() && IsQuestion(line));
}

bool VXMDevice::IsStopRequested() const
{
    return QuitRequest::IsRaised() || (m_stopRequest != nullptr && m_stopRequest->load());
}

void VXMDevice::NoteUnanswered()
{
    // A wait cut short by a stop or the quit is no sign of silence.
    if (IsStopRequested())
        return;
    if (m_giveUp == GiveUp::AtFirstUnanswered)
        m_silent = true;
    // A rule of its own is its user's to tell and to end: the exchange goes on as told.
    if (m_giveUp != GiveUp::Never)
        return;
    if (VXMExchange::WasUnanswered())
        VXMExchange::NoteSilent();
    else
        VXMExchange::NoteUnanswered();
}

void VXMDevice::NoteAnswered()
{
    VXMExchange::NoteAnswered();
}

long VXMDevice::AnswerWaitMs(long timeoutMs) const
{
    if (m_giveUp != GiveUp::Never || !VXMExchange::WasUnanswered())
        return timeoutMs;
    return timeoutMs < 0 ? kRecheckMs : std::min(timeoutMs, kRecheckMs);
}

void VXMDevice::SetStopRequest(const std::atomic<bool>* stop)
{
    m_stopRequest = stop;
    if (m_io)
        m_io->SetStopRequest(stop);
}

VXMGiveUpScope::VXMGiveUpScope(VXMDevice& device, VXMDevice::GiveUp rule)
    : m_device(device), m_before(device.GetGiveUp())
{
    m_device.SetGiveUp(rule);
}

VXMGiveUpScope::~VXMGiveUpScope()
{
    m_device.SetGiveUp(m_before);
}

VXMStopScope::VXMStopScope(VXMDevice& device, const std::atomic<bool>* stop) : m_device(device)
{
    m_device.SetStopRequest(stop);
}

VXMStopScope::~VXMStopScope()
{
    m_device.SetStopRequest(nullptr);
}

int VXMDevice::GoToLocal()
{
    return Send("GTL");
}

wxString VXMDevice::GetModel()
{
    if (!m_data.IsValid())
    {
        wxString idn;
        if (Query("*IDN?", idn) != 0 || m_data.SetIdn(IdentityText(idn)) != 0)
            return "invalid";
    }
    return m_data.GetModel();
}

wxString VXMDevice::GetSerialNumber()
{
    if (!m_data.IsValid())
    {
        wxString idn;
        if (Query("*IDN?", idn) == 0)
            m_data.SetIdn(IdentityText(idn));
    }
    return m_data.GetSerialNumber();
}

} // namespace yrk
