#include "platform/io/iobase.h"

#include "platform/io/deadline.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace yrk
{

size_t LineEndFinder::Find(const char* data, size_t size)
{
    const size_t n = m_eos.size();
    while (m_pos < size)
    {
        if (!m_inQuote && n > 0)
        {
            // An end sequence that may still be completing waits for more bytes.
            if (size - m_pos < n)
            {
                if (std::memcmp(data + m_pos, m_eos.data(), size - m_pos) == 0)
                    return npos;
            }
            else if (std::memcmp(data + m_pos, m_eos.data(), n) == 0)
            {
                return m_pos;
            }
        }
        if (m_quote != '\0' && data[m_pos] == m_quote)
            m_inQuote = !m_inQuote;
        ++m_pos;
    }
    return npos;
}

void LineEndFinder::Restart()
{
    m_pos = 0;
    m_inQuote = false;
}

int wxIOBase::ReadUntilEOS(std::string& line, const std::string& eos, long timeoutMs, char quote)
{
    line.clear();
    Deadline deadline(timeoutMs);
    LineEndFinder finder(eos, quote);
    char chunk[256];
    for (;;)
    {
        const int got = Read(chunk, sizeof chunk);
        if (got < 0)
            return -1;
        if (got > 0)
        {
            line.append(chunk, static_cast<size_t>(got));
            const size_t end = finder.Find(line.data(), line.size());
            // A line whose end came in the same read as the bytes past the limit is as long.
            const size_t length = end == LineEndFinder::npos ? line.size() : end;
            if (m_lineLimit > 0 && length > m_lineLimit)
            {
                // Bytes past the limit are given back: the caller decides what to drop.
                PutBack(line.data() + m_lineLimit, line.size() - m_lineLimit);
                line.resize(m_lineLimit);
                return kLineTooLong;
            }
            if (end != LineEndFinder::npos)
            {
                // Whatever followed the end sequence belongs to the next read.
                const size_t rest = end + eos.size();
                if (rest < line.size())
                    PutBack(line.data() + rest, line.size() - rest);
                line.resize(end);
                return 0;
            }
            continue;
        }
        if (deadline.Expired() || IsCancelled())
            return 0;
        if (WaitForInput(NextWaitMs(deadline.RemainingMs())) < 0)
            return -1;
    }
}

long wxIOBase::NextWaitMs(long remainingMs) const
{
    if (IsCancelled())
        return 0;
    return remainingMs < 0 ? kCancelSliceMs : std::min(remainingMs, kCancelSliceMs);
}

namespace
{

// The loop of Readv and Writev: transfers until all bytes went, the time ran
// out (or the waits were cancelled) or the device failed. A failure before any byte is -1.
template <class Transfer, class Wait>
int TransferAll(const wxIOBase& io, size_t len, long timeoutMs, Transfer transfer, Wait wait)
{
    Deadline deadline(timeoutMs);
    size_t done = 0;
    bool failed = false;
    while (done < len && !failed)
    {
        const int n = transfer(done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0)
            failed = true;
        else if (deadline.Expired() || io.IsCancelled())
            break;
        else
            failed = wait(deadline.RemainingMs()) < 0;
    }
    return failed && done == 0 ? -1 : static_cast<int>(done);
}

} // namespace

int wxIOBase::Readv(char* buf, size_t len, long timeoutMs)
{
    return TransferAll(
        *this, len, timeoutMs, [&](size_t done) { return Read(buf + done, len - done); },
        [this](long ms) { return WaitForInput(NextWaitMs(ms)); });
}

int wxIOBase::Writev(const char* buf, size_t len, long timeoutMs)
{
    return TransferAll(
        *this, len, timeoutMs, [&](size_t done) { return Write(buf + done, len - done); },
        [this](long ms) { return WaitForOutput(NextWaitMs(ms)); });
}

void wxIOBase::PutBack(const char* buf, size_t len)
{
    m_putBack.insert(0, buf, len);
}

size_t wxIOBase::TakePutBack(char* buf, size_t len)
{
    const size_t n = std::min(len, m_putBack.size());
    if (n > 0)
    {
        std::memcpy(buf, m_putBack.data(), n);
        m_putBack.erase(0, n);
    }
    return n;
}

int wxIOBase::WaitForInput(long timeoutMs)
{
    const long ms = timeoutMs < 0 ? 5L : std::min(timeoutMs, 5L);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return 1;
}

int wxIOBase::WaitForOutput(long timeoutMs)
{
    return WaitForInput(timeoutMs);
}

} // namespace yrk
