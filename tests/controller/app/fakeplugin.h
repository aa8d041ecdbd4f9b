// A plug-in program as seen from outside: a TCP client on the loopback interface that writes
// and reads the packet frame byte by byte (start mark, code, length, data, end mark; u32 little
// endian), without the project's own packet classes, so that it checks the wire itself.
#pragma once

#include "tests/controller/app/appprocess.h"
#include "tests/support/waitscale.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace apptest
{

struct RawPacket
{
    uint32_t code = 0;
    std::vector<uint8_t> data;

    uint32_t U32(size_t at) const
    {
        if (data.size() < at + 4)
            return 0xFFFFFFFFu;
        return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
               uint32_t(data[at + 3]) << 24;
    }
    std::string Text() const { return std::string(data.begin(), data.end()); }
};

inline void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// One 62-byte request record: name (16 bytes), request string (16), modes u32, data type i32,
// unit (10 bytes), channel i32, first and last list index i32 (-1: no list).
inline std::vector<uint8_t> RequestRecord(const std::string& name, const std::string& request,
                                          uint32_t channel = 1, int first = -1, int last = -1)
{
    std::vector<uint8_t> r;
    auto text = [&r](const std::string& t, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            r.push_back(i < t.size() && i + 1 < size ? uint8_t(t[i]) : 0);
    };
    text(name, 16);
    text(request, 16);
    PutU32(r, 31); // every mode
    PutU32(r, 2);  // float
    text("V", 10);
    PutU32(r, channel);
    PutU32(r, uint32_t(first));
    PutU32(r, uint32_t(last));
    return r;
}

class FakePlugin
{
public:
    // Introduces itself with `title` (code 13, as a plug-in answers the controller's hello) at
    // once unless it is null: a connection that stays silent is closed after a few seconds.
    explicit FakePlugin(uint16_t port, const char* title = Title)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd >= 0 && title)
            SendText(13, title);
    }
    ~FakePlugin() { Close(); }

    static constexpr const char* Title = "Fake";
    FakePlugin(const FakePlugin&) = delete;
    FakePlugin& operator=(const FakePlugin&) = delete;

    bool IsConnected() const { return m_fd >= 0; }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // The frame as given, so a test can also send what a real plug-in never would.
    bool Send(uint32_t code, const std::vector<uint8_t>& data = {})
    {
        std::vector<uint8_t> frame;
        PutU32(frame, 0x01233210u);
        PutU32(frame, code);
        PutU32(frame, uint32_t(data.size()));
        frame.insert(frame.end(), data.begin(), data.end());
        PutU32(frame, 0x32100123u);
        return SendRaw(frame);
    }
    // Bytes as they are: broken frames, parts of frames. False when the controller takes
    // nothing for the time-out.
    bool SendRaw(const std::vector<uint8_t>& bytes, int timeoutMs = 20000)
    {
        size_t done = 0;
        while (done < bytes.size())
        {
            pollfd pfd{m_fd, POLLOUT, 0};
            if (::poll(&pfd, 1, yrk::test::ScaledMs(timeoutMs)) <= 0)
                return false;
            const ssize_t n =
                ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EAGAIN)
                continue;
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }
    // True once the controller has reset the connection or it was never made; reads nothing.
    bool WasReset() const
    {
        pollfd pfd{m_fd, POLLOUT, 0};
        return m_fd < 0 || (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLERR | POLLHUP)) != 0);
    }
    // Reads and drops whatever arrived, without waiting; false once the controller has closed
    // the connection (or it was never made).
    bool Drain()
    {
        uint8_t buffer[4096];
        ssize_t n = -1;
        while (m_fd >= 0 && (n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
        {
        }
        return m_fd >= 0 && n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    bool SendU32(uint32_t code, uint32_t value)
    {
        std::vector<uint8_t> d;
        PutU32(d, value);
        return Send(code, d);
    }
    bool SendText(uint32_t code, const std::string& text)
    {
        std::vector<uint8_t> d(text.begin(), text.end());
        d.push_back(0);
        return Send(code, d);
    }

    // The next packet, or false after the time-out or when the connection ended.
    bool Receive(RawPacket& packet, int timeoutMs = 20000)
    {
        uint8_t head[12];
        if (!ReadBytes(head, 12, timeoutMs))
            return false;
        auto u32 = [](const uint8_t* p) {
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24;
        };
        if (u32(head) != 0x01233210u)
            return false;
        packet.code = u32(head + 4);
        packet.data.assign(u32(head + 8), 0);
        uint8_t tail[4];
        if (!ReadBytes(packet.data.data(), packet.data.size(), timeoutMs) ||
            !ReadBytes(tail, 4, timeoutMs))
            return false;
        return u32(tail) == 0x32100123u;
    }
    // Skips packets until one with the code arrives.
    bool ReceiveCode(uint32_t code, RawPacket& packet, int timeoutMs = 20000)
    {
        while (Receive(packet, timeoutMs))
            if (packet.code == code)
                return true;
        return false;
    }
    // True when the controller closed the connection within the time.
    bool WaitForClose(int timeoutMs = 20000)
    {
        RawPacket p;
        const auto end = yrk::test::DeadlineIn(std::chrono::milliseconds(timeoutMs));
        while (std::chrono::steady_clock::now() < end)
        {
            pollfd pfd{m_fd, POLLIN, 0};
            if (::poll(&pfd, 1, 200) > 0)
            {
                uint8_t b;
                if (::recv(m_fd, &b, 1, 0) <= 0)
                    return true;
            }
        }
        return false;
    }
    // From now on the kernel notes when the bytes of each packet came in. Several connections
    // can so be compared: the times follow the order in which the controller sent.
    void NoteArrivalTimes()
    {
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    }
    // When the end of the last packet received came in (real-time clock, ns); -1 when unknown.
    long long LastArrival() const { return m_arrival; }

    // Status query: the controller's last result for this plug-in.
    uint32_t Status()
    {
        RawPacket p;
        if (!Send(6) || !ReceiveCode(6, p))
            return 0xFFFFFFFFu;
        return p.U32(0);
    }

private:
    bool ReadBytes(uint8_t* out, size_t count, int timeoutMs)
    {
        size_t done = 0;
        while (done < count)
        {
            pollfd pfd{m_fd, POLLIN, 0};
            if (::poll(&pfd, 1, yrk::test::ScaledMs(timeoutMs)) <= 0)
                return false;
            iovec part{out + done, count - done};
            alignas(cmsghdr) char control[128];
            msghdr message{};
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(m_fd, &message, 0);
            if (n <= 0)
                return false;
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
            {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS)
                {
                    timespec at{};
                    std::memcpy(&at, CMSG_DATA(c), sizeof at);
                    m_arrival = (long long)at.tv_sec * 1000000000LL + at.tv_nsec;
                }
            }
            done += size_t(n);
        }
        return true;
    }

    int m_fd = -1;
    long long m_arrival = -1;
};

// The port the controller's plug-in server listens on, from its start-up note; 0 when it never
// said.
inline uint16_t ServerPort(AppProcess& app)
{
    if (!app.WaitForMessage("server port="))
        return 0;
    const std::string m = app.Messages();
    return uint16_t(std::stoi(m.substr(m.find("server port=") + 12)));
}

} // namespace apptest
