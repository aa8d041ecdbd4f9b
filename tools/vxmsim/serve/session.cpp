/*
 * Turns received bytes into logged, executed lines and hands the answers back in pieces. Receive()
 * feeds the line reader, runs each complete line on the instrument and passes the result to
 * Queue(), which applies the fault and stamps a due time. TakeOutput() later drains the front
 * message, so answers leave in the order they were queued. Time comes in only as the caller's
 * nowMs, which must be from the same clock in every call.
 */
#include "tools/vxmsim/serve/session.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace yrk::sim
{

CommandLog::~CommandLog()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CommandLog::Open(const std::string& path, std::string& error)
{
    // Opening a FIFO for writing with O_NONBLOCK fails at once if it has no reader; one with a
    // reader gets through and is left to the file type check below.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
    {
        error = "cannot open the log " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
    {
        error = "cannot read what the log " + path + " is: " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (const char* kind = SpecialFileKind(st.st_mode))
    {
        ::close(fd);
        error = "the log " + path + " is " + kind + ", not a regular file";
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    return true;
}

void CommandLog::Write(const std::string& line)
{
    if (m_fd < 0)
        return;
    const std::string entry = Escape(line) + "\n";
    size_t done = 0;
    // write() may take fewer bytes than asked, so each pass goes on from the first byte not yet
    // taken.
    while (done < entry.size())
    {
        const ssize_t n = ::write(m_fd, entry.data() + done, entry.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

std::string CommandLog::Escape(const std::string& line)
{
    std::string out;
    for (char ch : line)
    {
        // Unsigned, because where char is signed a byte such as 0xE9 would be negative and pass
        // the c < 0x20 test; as it is, bytes from 0x80 up are logged unchanged.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\')
            out += "\\\\";
        else if (c < 0x20 || c == 0x7F)
        {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        }
        else
            out.push_back(ch);
    }
    return out;
}

Session::Session(Instrument& instrument, const Fault& fault, CommandLog* log, int id)
    : m_instrument(instrument), m_fault(fault), m_log(log), m_id(id)
{
}

void Session::Receive(const char* data, size_t size, int64_t nowMs)
{
    std::vector<std::string> lines;
    m_reader.Feed(data, size, lines);
    for (size_t n = m_reader.TakeOverruns(); n > 0; --n)
        m_instrument.Errors().Push(kInputBufferOverrun);
    for (const auto& line : lines)
    {
        if (m_log)
            m_log->Write(line);
        // An instrument that stopped answering does not carry out what it is sent either.
        if (Silenced())
            continue;
        Queue(m_instrument.ExecuteLine(line, m_id), nowMs);
    }
}

void Session::Queue(std::string message, int64_t nowMs)
{
    if (message.empty() || m_fault.kind == FaultKind::Silent || Silenced())
        return;
    // Counted when queued, not when read. With lines = 2, the second answer still goes out, and
    // the next line is logged but not executed, even if it came in the same Receive() call.
    ++m_answered;
    Message m;
    m.dueMs = nowMs;
    if (m_fault.kind == FaultKind::Slow)
        m.dueMs = nowMs + kSlowDelayMs;
    if (m_fault.kind == FaultKind::Garbage)
    {
        // Random bytes of about the answer's length; a "\n" ends them so that a
        // reader waiting for a line gets one and has to judge it.
        std::uniform_int_distribution<int> byte(0, 255);
        for (auto& c : message)
        {
            int b = byte(m_random);
            c = static_cast<char>(b == '\n' ? '?' : b);
        }
        message.back() = '\n';
    }
    m.bytes = std::move(message);
    m_output.push_back(std::move(m));
}

bool Session::HasDueOutput(int64_t nowMs) const
{
    return !m_output.empty() && m_output.front().dueMs <= nowMs;
}

int64_t Session::NextDueMs() const
{
    return m_output.empty() ? -1 : m_output.front().dueMs;
}

std::string Session::TakeOutput(size_t max, int64_t nowMs, bool& end, int eos)
{
    end = false;
    std::string out;
    if (!HasDueOutput(nowMs) || max == 0)
        return out;
    // One message at a time: a GPIB read ends (END) with the answer's last byte.
    Message& m = m_output.front();
    // Bytes "AB\n" with max 2 give "AB" and end false; the next call resumes at m.sent, gives "\n"
    // with end true and removes the message.
    while (out.size() < max && m.sent < m.bytes.size())
    {
        const char c = m.bytes[m.sent++];
        out.push_back(c);
        if (eos >= 0 && static_cast<unsigned char>(c) == eos)
        {
            end = true;
            break;
        }
    }
    if (m.sent == m.bytes.size())
    {
        end = true;
        m_output.pop_front();
    }
    return out;
}

void Session::Clear()
{
    // m_answered stays as it is, so a session already silenced remains silent after a clear.
    m_output.clear();
    m_reader.Reset();
}

} // namespace yrk::sim
