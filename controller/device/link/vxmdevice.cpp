#include "controller/device/link/vxmdevice.h"

#include "controller/device/link/gpibbuffered.h"
#include "controller/device/link/session/vxmprogramend.h"
#include "platform/io/deadline.h"
#include "platform/io/gpib.h"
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
    Equip(*m_io);
    return 0;
}

void VXMDevice::Equip(wxIOBase& io) const
{
    io.SetCancel(&VXMSession::Cancel());
    io.SetLineLimit(kVXMLongestAnswer);
}

int VXMDevice::Connect()
{
    const int type = m_data.GetInterfaceType();
    if (type == INTERFACE_NONE)
        return -5;
    // Once the program's end is raised nothing new is opened either: a port opened now would
    // only be asked its status.
    if (VXMProgramEnd::IsRaised())
        return -1;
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
        Deadline settle(VXMWaitMs(VXMWait::Settle));
        while (!settle.Expired() && !VXMSession::IsCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(
                std::min(settle.RemainingMs(), wxIOBase::kCancelSliceMs)));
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
        m_answerLeft.store(false);
        VXMSession::NoteReconnected();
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
    m_connected = false;
    return std::move(m_io);
}

void VXMDevice::AttachIO(std::unique_ptr<wxIOBase> io)
{
    if (m_io && m_connected)
        m_io->Close();
    m_channelList.clear();
    m_groupCount = -1;
    m_io = std::move(io);
    m_connected = m_io && m_io->IsOpen();
    // What the other connection left unread is not known.
    m_answerLeft.store(true);
    if (m_io)
        Equip(*m_io);
}

int VXMDevice::FlushInput()
{
    if (!m_connected || !m_io)
        return -1;
    if (VXMSession::IsSilent())
        return 0;
    const int type = m_data.GetInterfaceType();
    const bool overGpib = type == INTERFACE_GPIB || type == INTERFACE_GPIB_BUFFERED;
    // A GPIB read with nothing to read waits for the device's time-out.
    if (overGpib && !m_answerLeft.exchange(false))
    {
        m_io->DropHeldInput();
        return 0;
    }
    // An instrument that never stops sending cannot keep the flush going.
    Deadline deadline(VXMWaitMs(VXMWait::Flush));
    char buf[kVXMFlushReadSize];
    int got = 0;
    while ((got = m_io->Read(buf, sizeof buf)) > 0 && !deadline.Expired() &&
           !VXMSession::IsCancelled())
    {
    }
    // Cut short: what is left is read off by the next flush.
    if (got > 0)
        NoteAnswerLeft();
    return 0;
}

int VXMDevice::DrainStream()
{
    if (!m_connected || !m_io)
        return -1;
    if (VXMSession::IsSilent() || m_data.GetInterfaceType() != INTERFACE_SERIAL)
        return 0;
    Deadline deadline(VXMWaitMs(VXMWait::Drain));
    const long quietMs = VXMWaitMs(VXMWait::StreamQuiet);
    char buf[kVXMFlushReadSize];
    while (!deadline.Expired() &&
           m_io->Readv(buf, sizeof buf, std::min(quietMs, deadline.RemainingMs())) > 0)
    {
    }
    return 0;
}

int VXMDevice::Reset()
{
    if (!m_connected || !m_io || !MaySend())
        return -1;
    // A device clear empties the instrument's output too.
    if (m_io->Ioctl(IOCTL_RESET, nullptr) == 0)
        m_answerLeft.store(false);
    return 0;
}

bool VXMDevice::MaySend() const
{
    return !VXMProgramEnd::IsRaised() && !VXMSession::IsSilent();
}

int VXMDevice::Write(const wxString& line)
{
    if (!m_connected || !m_io)
        return -1;
    if (!MaySend())
    {
        Note(VXMSession::IsSilent() ? VXMAnswer::Silent : VXMAnswer::Cancelled);
        return -1;
    }
    FlushInput();
    // The flush takes its time: the program's end or the silence found meanwhile holds the line.
    if (!MaySend())
    {
        Note(VXMSession::IsSilent() ? VXMAnswer::Silent : VXMAnswer::Cancelled);
        return -1;
    }
    const std::string bytes = ToLatin1(WithLineEnd(line));
    const int written = m_io->Writev(bytes.data(), bytes.size(), VXMWaitMs(VXMWait::Write));
    // An instrument that does not take a line within its time-out does not listen.
    if (written != static_cast<int>(bytes.size()) && !VXMSession::IsCancelled())
        VXMSession::NoteSilent();
    return written;
}

bool VXMDevice::WriteStream(const char* data, size_t length)
{
    if (!m_connected || !m_io || !MaySend())
        return false;
    if (length == 0)
        return true;
    // What the stream's and a lent connection's commands bring is read by the fetch thread, or
    // by nobody.
    NoteAnswerLeft();
    const int written = m_io->Writev(data, length, VXMWaitMs(VXMWait::Write));
    if (written == static_cast<int>(length))
        return true;
    if (!VXMSession::IsCancelled())
        VXMSession::NoteSilent();
    return false;
}

bool VXMDevice::SendGoodbye(const char* line)
{
    if (!m_connected || !m_io)
        return false;
    // At the program's end one try that waits for nothing, and none to an instrument found
    // silent: the quit is not held by it. Otherwise an instrument found silent is still given
    // back to its front panel.
    const bool ending = VXMProgramEnd::IsRaised();
    if (ending && VXMSession::WasLastFoundSilent())
        return false;
    const std::string bytes = ToLatin1(WithLineEnd(line));
    const long wait = ending ? 0 : VXMWaitMs(VXMWait::Write);
    return m_io->Writev(bytes.data(), bytes.size(), wait) == static_cast<int>(bytes.size());
}

int VXMDevice::Send(const wxString& line)
{
    if (!m_connected || !m_io)
        return -1;
    const int written = Write(WithLineEnd(line));
    FlushInput();
    return written;
}

VXMAnswer VXMDevice::Note(VXMAnswer answer)
{
    m_lastAnswer = answer;
    return answer;
}

VXMAnswer VXMDevice::ReadAnswerLine(wxString& answer, VXMWait wait, bool flushAfter, int& count)
{
    answer.clear();
    count = 0;
    if (!m_connected || !m_io)
        return Note(VXMAnswer::Cancelled);
    if (VXMSession::IsSilent())
        return Note(VXMAnswer::Silent);
    if (VXMSession::IsCancelled())
        return Note(VXMAnswer::Cancelled);
    std::string bytes;
    const int r = m_io->ReadUntilEOS(bytes, "\n", AnswerPartMs(wait), '"');
    // An answer that did not come may still come; one cut short is still there.
    if (r != 0 || bytes.empty())
        NoteAnswerLeft();
    if (r == wxIOBase::kLineTooLong)
    {
        // Longer than any answer the instrument gives: what babbles so is asked nothing more,
        // and the rest of the line is not read.
        VXMSession::NoteSilent();
        return Note(VXMAnswer::Unanswered);
    }
    if (r < 0)
    {
        // The device is gone.
        if (!VXMSession::IsCancelled())
            VXMSession::NoteSilent();
        return Note(VXMSession::IsSilent() ? VXMAnswer::Silent : VXMAnswer::Cancelled);
    }
    if (!bytes.empty())
    {
        VXMSession::NoteAnswered();
        answer = FromLatin1(bytes);
        count = bytes.size() > INT_MAX ? INT_MAX : static_cast<int>(bytes.size());
        if (flushAfter)
            FlushInput();
        return Note(VXMAnswer::Answered);
    }
    if (VXMSession::IsCancelled())
        return Note(VXMAnswer::Cancelled);
    return Recheck(&answer);
}

long VXMDevice::AnswerPartMs(VXMWait wait)
{
    // The recheck after an answer that did not come is part of the answer's time-out: a silent
    // instrument costs one time-out in all.
    const long total = VXMWaitMs(wait);
    const long recheck = VXMWaitMs(VXMWait::Recheck);
    return total > 2 * recheck ? total - recheck : total;
}

VXMAnswer VXMDevice::Recheck(wxString* errors)
{
    if (VXMSession::EndsAtFirstUnanswered())
    {
        VXMSession::NoteSilent();
        return Note(VXMAnswer::Silent);
    }
    const int written = Write(m_language == kLanguageShort ? "ERRALL?" : ":syst:err:all?");
    if (written > 0)
    {
        std::string bytes;
        const int r = m_io->ReadUntilEOS(bytes, "\n", VXMWaitMs(VXMWait::Recheck), '"');
        if (r < 0 || bytes.empty())
            NoteAnswerLeft();
        if (r >= 0 && !bytes.empty())
        {
            VXMSession::NoteAnswered();
            if (errors != nullptr)
                *errors = FromLatin1(bytes);
            // The queue was read: it starts empty for the next question.
            Write("*CLS");
            FlushInput();
            return Note(VXMAnswer::Unanswered);
        }
    }
    if (VXMSession::IsCancelled() && !VXMSession::IsSilent())
        return Note(VXMAnswer::Cancelled);
    VXMSession::NoteSilent();
    return Note(VXMAnswer::Silent);
}

VXMAnswer VXMDevice::AwaitLine(wxString& answer, VXMWait wait)
{
    int count = 0;
    return ReadAnswerLine(answer, wait, true, count);
}

int VXMDevice::ReadLine(wxString& answer, VXMWait wait)
{
    int count = 0;
    if (ReadAnswerLine(answer, wait, true, count) != VXMAnswer::Answered)
    {
        answer.clear();
        return -1;
    }
    return count;
}

int VXMDevice::ReadAnswer(wxString& answer)
{
    int count = 0;
    switch (ReadAnswerLine(answer, VXMWait::Answer, false, count))
    {
    case VXMAnswer::Answered:
        return count;
    case VXMAnswer::Unanswered:
        answer.clear();
        return -2;
    default:
        answer.clear();
        return -1;
    }
}

int VXMDevice::ClearStatus()
{
    if (!m_connected || !m_io)
        return -1;
    Write("*CLS");
    FlushInput();
    return 0;
}

VXMAnswer VXMDevice::Ask(const wxString& line, wxString& answer, VXMWait wait)
{
    answer.clear();
    if (!m_connected || !m_io)
        return Note(VXMAnswer::Cancelled);
    if (VXMSession::IsSilent())
        return Note(VXMAnswer::Silent);
    if (!MaySend() || VXMSession::IsCancelled())
        return Note(VXMAnswer::Cancelled);
    if (Write(WithLineEnd(line)) <= 0)
        return Note(VXMSession::IsSilent() ? VXMAnswer::Silent : VXMAnswer::Cancelled);
    return AwaitLine(answer, wait);
}

int VXMDevice::Query(const wxString& line, wxString& answer)
{
    return Ask(line, answer) == VXMAnswer::Answered ? 0 : -1;
}

int VXMDevice::QueryErrors(wxString& errors)
{
    errors.clear();
    if (!m_connected || !m_io)
        return -1;
    const int written = Write(m_language == kLanguageShort ? "ERRALL?" : ":syst:err:all?");
    if (written <= 0)
        return -1;
    int count = 0;
    std::string bytes;
    const int r = m_io->ReadUntilEOS(bytes, "\n", VXMWaitMs(VXMWait::Answer), '"');
    const bool read = r >= 0 && !bytes.empty();
    if (!read)
        NoteAnswerLeft();
    if (read)
    {
        VXMSession::NoteAnswered();
        errors = FromLatin1(bytes);
        count = 1;
    }
    // An instrument always answers its error query: one that does not has stopped answering.
    else if (!VXMSession::IsCancelled() || r == wxIOBase::kLineTooLong)
        VXMSession::NoteSilent();
    Note(read                     ? VXMAnswer::Answered
         : VXMSession::IsSilent() ? VXMAnswer::Silent
                                  : VXMAnswer::Cancelled);
    // A queue that was not asked for is not cleared either.
    if (m_connected)
    {
        Write("*CLS");
        FlushInput();
    }
    return count > 0 ? 0 : -1;
}

int VXMDevice::SendAndWait(const wxString& line, wxString& errors)
{
    if (!m_connected || !m_io || !MaySend())
        return -1;
    FlushInput();
    // The completion query answers once the command has been carried out.
    wxString command = line;
    if (command.empty() || command.Last() != '\n')
        command += ";*opc?\n";
    if (Write(command) <= 0)
        return -1;
    wxString answer;
    const VXMAnswer done = AwaitLine(answer, VXMWait::Completion);
    if (done == VXMAnswer::Unanswered)
        errors = answer;
    ClearStatus();
    return done == VXMAnswer::Answered ? 0 : -1;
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

int VXMDevice::GoToLocal()
{
    return SendGoodbye("GTL") ? 4 : -1;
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
