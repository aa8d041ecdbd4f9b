/*
 * Exchanges text with an instrument through m_app. Open checks the status before it sends the
 * first text, while Read, Write and Close return -1 unless m_app reports exclusive use. Received
 * bytes queue in m_reply until a Read takes them; Open and Close both empty it, so no old reply
 * reaches the next session.
 */
#include "src/wxioproxy.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "src/jvplugin.h"
#include "src/jvprotocol.h"
#include "src/jvsocket.h"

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
    // One packet at most is fetched per call, and only when put-back and queued bytes cannot fill
    // the request. With len 10, 2 put-back and 3 queued bytes, a 20-byte packet makes 23 queued: 8
    // are copied, 15 stay for the next Read.
    if (done + m_reply.size() < len)
    {
        JVProtocol_Data packet = m_app.WaitForNextPacket(JVPROTOCOL_EXCLUSIVEIO, 1);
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
    // Text ends at the first NUL, so the count returned can be below len.
    const std::string text(buf, strnlen(buf, len));
    return m_app.SendText(text) ? static_cast<int>(text.size()) : -1;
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
