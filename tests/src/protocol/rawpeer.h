// The far end of a test connection, written with plain POSIX calls so that what it sends and
// reads does not depend on the socket and packet code under test.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "src/protocol/jvsocket.h"
#include "tests/support/waitscale.h"

namespace rawpeer
{

inline int Connect(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

inline bool Write(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads exactly count bytes, or what arrived before the time-out or the end of the stream.
inline std::string Read(int fd, size_t count, int timeoutMs = 20000)
{
    std::string out;
    const auto deadline = yrk::test::DeadlineIn(std::chrono::milliseconds(timeoutMs));
    while (out.size() < count && std::chrono::steady_clock::now() < deadline)
    {
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, 100) <= 0)
            continue;
        char buf[65536];
        const ssize_t n = recv(fd, buf, std::min(sizeof(buf), count - out.size()), 0);
        if (n <= 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

// True when the other side closed the connection within the time-out; bytes that still arrive
// before the end are dropped.
inline bool WaitForEnd(int fd, int timeoutMs = 20000)
{
    const auto deadline = yrk::test::DeadlineIn(std::chrono::milliseconds(timeoutMs));
    while (std::chrono::steady_clock::now() < deadline)
    {
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, 100) <= 0)
            continue;
        char buf[65536];
        const ssize_t n = recv(fd, buf, sizeof(buf), 0);
        if (n <= 0)
            return true;
    }
    return false;
}

// A connection between one of our sockets (accepted by our server) and a raw peer.
struct Link
{
    Link()
    {
        if (server.Listen(0))
            peer = Connect(server.GetPort());
        if (peer >= 0)
            ours = server.Accept(20000);
    }
    ~Link()
    {
        if (peer >= 0)
            close(peer);
    }
    bool Ok() const { return peer >= 0 && ours && ours->IsConnected(); }
    void ClosePeer()
    {
        close(peer);
        peer = -1;
    }

    yrk::JVServerSocket server;
    int peer = -1;
    std::unique_ptr<yrk::JVSocket> ours;
};

inline std::string U32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

inline std::string FromHex(const std::string& hex)
{
    std::string out;
    std::string digits;
    for (char c : hex)
        if (c != ' ')
            digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    return out;
}

inline std::string ToHex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace rawpeer
