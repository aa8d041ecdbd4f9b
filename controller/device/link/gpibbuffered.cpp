#include "controller/device/link/gpibbuffered.h"

#include "platform/io/deadline.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace yrk
{

int wxGPIBBuffered::Read(char* buf, size_t len)
{
    if (len == 0)
        return 0;
    const size_t taken = std::min(len, m_readAhead.size());
    std::memcpy(buf, m_readAhead.data(), taken);
    m_readAhead.erase(0, taken);
    if (taken == len)
        return static_cast<int>(len);
    const int got = wxGPIB::Read(buf + taken, len - taken);
    if (got < 0)
        return taken > 0 ? static_cast<int>(taken) : got;
    return static_cast<int>(taken) + got;
}

int wxGPIBBuffered::ReadUntilEOS(std::string& line, const std::string& eos, long timeoutMs,
                                 char quote)
{
    line.clear();
    if (timeoutMs == 0)
        timeoutMs = 1;
    Deadline deadline(timeoutMs);
    LineEndFinder finder(eos, quote);
    bool firstPass = true;
    while (!deadline.Expired() && !IsCancelled())
    {
        // On the first pass a line already complete in the read-ahead is served
        // without touching the device.
        if (m_readAhead.empty() || !firstPass)
        {
            char portion[kPortion] = {};
            const int got = wxGPIB::Read(portion, sizeof portion);
            if (got > 0)
            {
                m_readAhead.append(portion, static_cast<size_t>(got));
            }
            else
            {
                if (got < 0)
                    return -1; // the device is gone: waiting longer cannot help
                if (IsCancelled())
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs));
            }
        }
        firstPass = false;
        const size_t end = finder.Find(m_readAhead.data(), m_readAhead.size());
        // A line without end costs no more than the limit, and one whose end came in the same
        // portion as the bytes past the limit is as long; the rest stays unread.
        const size_t limit = GetLineLimit();
        const size_t length = end == LineEndFinder::npos ? m_readAhead.size() : end;
        if (limit > 0 && length > limit)
        {
            line.assign(m_readAhead, 0, limit);
            m_readAhead.erase(0, limit);
            return kLineTooLong;
        }
        if (end == LineEndFinder::npos)
            continue;
        if (deadline.Expired())
            break;
        line.assign(m_readAhead, 0, end);
        m_readAhead.erase(0, end + eos.size());
        return 0;
    }
    return 0;
}

} // namespace yrk
