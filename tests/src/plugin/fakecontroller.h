// The controller's end of a plug-in link for the tests: a listening socket, frames built and read
// byte by byte with plain POSIX calls, so that nothing depends on the packet code under test.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/src/protocol/rawpeer.h"
#include "tests/support/waitscale.h"

namespace yrk::test
{

struct RawFrame
{
    uint32_t code = 0; // 0: nothing came
    std::string data;
};

class FakeController
{
public:
    FakeController()
    {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
            listen(m_listen, 4) == 0 &&
            getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            m_port = ntohs(addr.sin_port);
    }
    ~FakeController()
    {
        Drop();
        if (m_listen >= 0)
            close(m_listen);
    }

    uint16_t GetPort() const { return m_port; }
    std::string PortText() const { return std::to_string(m_port); }

    bool Accept(int timeoutMs = 20000)
    {
        pollfd pfd{m_listen, POLLIN, 0};
        if (poll(&pfd, 1, yrk::test::ScaledMs(timeoutMs)) <= 0)
            return false;
        m_fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        return m_fd >= 0;
    }
    void Drop()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }
    int GetFd() const { return m_fd; }

    static std::string Frame(uint32_t code, const std::string& data)
    {
        return rawpeer::U32(0x01233210) + rawpeer::U32(code) +
               rawpeer::U32(static_cast<uint32_t>(data.size())) + data + rawpeer::U32(0x32100123);
    }
    bool Send(uint32_t code, const std::string& data = std::string())
    {
        return rawpeer::Write(m_fd, Frame(code, data));
    }
    bool SendRaw(const std::string& bytes) { return rawpeer::Write(m_fd, bytes); }

    // The next frame; code 0 when none came whole within the time.
    RawFrame Read(int timeoutMs = 20000)
    {
        RawFrame frame;
        const std::string head = rawpeer::Read(m_fd, 12, timeoutMs);
        if (head.size() < 12)
            return frame;
        const uint32_t length = Get32(head, 8);
        const std::string rest = rawpeer::Read(m_fd, size_t(length) + 4, 20000);
        if (rest.size() < size_t(length) + 4)
            return frame;
        frame.code = Get32(head, 4);
        frame.data = rest.substr(0, length);
        return frame;
    }
    // Frames are read until one of the code comes (the others are dropped).
    RawFrame ReadCode(uint32_t code, int timeoutMs = 20000)
    {
        for (;;)
        {
            RawFrame f = Read(timeoutMs);
            if (f.code == 0 || f.code == code)
                return f;
        }
    }
    // True when nothing arrives within the time.
    bool Silent(int ms)
    {
        pollfd pfd{m_fd, POLLIN, 0};
        return poll(&pfd, 1, ms) == 0;
    }

    static uint32_t Get32(const std::string& s, size_t at)
    {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(s[at + size_t(i)]);
        return v;
    }
    static std::string Text(const std::string& s) { return s + std::string(1, '\0'); }

private:
    int m_listen = -1;
    int m_fd = -1;
    uint16_t m_port = 0;
};

// One raw 62-byte request record: name, request text, modes, data type, unit, channel, list.
inline std::string RawRecord(const std::string& name, int32_t first = -1, int32_t last = -1,
                             int32_t channel = -1, uint32_t modes = 31, int32_t type = 2,
                             const std::string& unit = "V")
{
    std::string r(62, '\0');
    std::memcpy(&r[0], name.data(), std::min<size_t>(name.size(), 15));
    std::memcpy(&r[16], name.data(), std::min<size_t>(name.size(), 15));
    std::memcpy(&r[32], rawpeer::U32(modes).data(), 4);
    std::memcpy(&r[36], rawpeer::U32(static_cast<uint32_t>(type)).data(), 4);
    std::memcpy(&r[40], unit.data(), std::min<size_t>(unit.size(), 9));
    std::memcpy(&r[50], rawpeer::U32(static_cast<uint32_t>(channel)).data(), 4);
    std::memcpy(&r[54], rawpeer::U32(static_cast<uint32_t>(first)).data(), 4);
    std::memcpy(&r[58], rawpeer::U32(static_cast<uint32_t>(last)).data(), 4);
    return r;
}

} // namespace yrk::test
