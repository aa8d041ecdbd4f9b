#include "src/plugin/wxioproxy.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "src/plugin/jvplugin.h"
#include "src/protocol/jvprotocol.h"
#include "src/protocol/jvsocket.h"

namespace yrk
{

int wxIOProxy::Open(const char*, const void*)
{
    m_reply.clear();
    ClearPutBack();
    m_app.SendCode2();
    m_openStatus = m_app.QueryStatus();
    if (m_openStatus != 0)
        return -1;
    // Text output from the instrument from now on.
    m_app.SendText("FRMT 0\n");
    return 0;
}

int wxIOProxy::Close()
{
    m_reply.clear();
    ClearPutBack();
    if (!m_app.IsExclusive())
        return -1;
    m_app.SendCode2IfExclusive();
    return m_app.QueryStatus() == 0 ? 0 : -1;
}

int wxIOProxy::IsOpen() const
{
    return m_app.IsExclusive() ? 1 : 0;
}

int wxIOProxy::Read(char* buf, size_t len)
{
    if (!m_app.IsExclusive())
        return -1;
    if (len == 0)
        return 0;
    std::memset(buf, 0, len);
    size_t done = TakePutBack(buf, len);
    // Answers queued while the application waited for another packet come first.
    JVProtocol_Data packet;
    while (m_app.TakePendingPacket(JVPROTOCOL_EXCLUSIVEIO, packet))
        AppendReply(reinterpret_cast<const char*>(packet.m_data.data()), packet.GetLength());
    if (done + m_reply.size() < len)
    {
        packet = m_app.WaitForNextPacket(JVPROTOCOL_EXCLUSIVEIO, 1);
        if (packet.m_code == JVPROTOCOL_EXCLUSIVEIO)
            AppendReply(reinterpret_cast<const char*>(packet.m_data.data()), packet.GetLength());
    }
    const size_t n = std::min(len - done, m_reply.size());
    std::copy_n(m_reply.begin(), n, buf + done);
    m_reply.erase(m_reply.begin(), m_reply.begin() + long(n));
    return static_cast<int>(done + n);
}

int wxIOProxy::Write(const char* buf, size_t len)
{
    if (!m_app.IsExclusive())
        return -1;
    // A zero byte ends the text that goes out, but the whole count is taken: a caller that
    // writes until every byte went would otherwise send the rest, from the zero byte on, as
    // empty packets again and again.
    const std::string text(buf, strnlen(buf, len));
    return m_app.SendText(text) ? static_cast<int>(len) : -1;
}

int wxIOProxy::ReadLine(std::string& line, long timeoutMs)
{
    line.clear();
    if (!m_app.IsExclusive())
        return -1;
    const auto start = std::chrono::steady_clock::now();
    LineEndFinder finder("\n", '"');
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
            if (end != LineEndFinder::npos)
            {
                if (end + 1 < line.size())
                    PutBack(line.data() + end + 1, line.size() - end - 1);
                line.resize(end);
                return 1;
            }
            continue;
        }
        if (WaitForInput(0) < 0)
            return -1;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        if (waited.count() >= timeoutMs)
            return 0;
    }
}

void wxIOProxy::DropInput()
{
    ClearPutBack();
    m_reply.clear();
    JVProtocol_Data packet;
    while (m_app.TakePendingPacket(JVPROTOCOL_EXCLUSIVEIO, packet))
    {
    }
    // What the socket holds now; each wait takes at most one answer packet.
    while (m_app.WaitForNextPacket(JVPROTOCOL_EXCLUSIVEIO, 1).m_code == JVPROTOCOL_EXCLUSIVEIO)
    {
    }
    // Packets of other codes that came meanwhile were handled, and an answer among them may
    // have been handed to the queue.
    m_reply.clear();
}

void wxIOProxy::AppendReply(const char* data, size_t count)
{
    m_reply.insert(m_reply.end(), data, data + count);
}

int wxIOProxy::WaitForInput(long)
{
    const JVSocket* socket = m_app.GetSocket();
    return socket && socket->IsConnected() ? 1 : -1;
}

} // namespace yrk
