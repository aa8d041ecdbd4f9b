/*
 * Moves bytes over loopback TCP connections without blocking inside a transfer: a caller tries a
 * send or receive, and on WouldBlock waits with poll before trying again. A listening socket hands
 * each accepted descriptor to a new connection object, which owns it from then on. The connected
 * flag gates transfers and waits; end of stream or a hard error clears it and shuts the connection
 * down, while the descriptor stays open until it is closed explicitly or by destruction.
 */
#include "src/protocol/jvsocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace yrk
{

namespace
{

bool SetNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    // The flags already set are read first and kept, since F_SETFL replaces the whole set.
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

sockaddr_in LoopbackAddress(uint16_t port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// poll() that survives signals: the wait goes on for what is left of the time-out.
int PollRetrying(pollfd* pfd, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        const int rc = poll(pfd, 1, timeoutMs);
        if (rc >= 0 || errno != EINTR)
            return rc;
        // A 500 ms wait interrupted after 200 ms resumes with about 300 ms; once the deadline has
        // passed, 0 makes the last poll a mere check.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        timeoutMs = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
}

} // namespace

JVSocket::JVSocket(int fd) : m_fd(fd)
{
    // When the descriptor cannot be made non-blocking, the object stays unconnected but still owns
    // it, so the destructor closes it.
    if (m_fd >= 0 && SetNonBlocking(m_fd))
    {
        // Packets are written field by field; without this the small fields would wait for
        // the peer's delayed acknowledgement.
        const int one = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        m_connected = true;
    }
}

JVSocket::~JVSocket()
{
    Close();
}

bool JVSocket::Connect(uint16_t port, int timeoutMs)
{
    // An earlier connection is released first, so one object can connect repeatedly.
    Close();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const sockaddr_in addr = LoopbackAddress(port);
    int rc = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
    if (rc != 0 && errno == EINPROGRESS)
    {
        pollfd pfd{fd, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof(err);
        // Writability only says that the attempt has ended; SO_ERROR tells whether it succeeded.
        // On a time-out or a refused connection rc stays non-zero and the descriptor is closed
        // below.
        if (PollRetrying(&pfd, timeoutMs) == 1 &&
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
            rc = 0;
    }
    if (rc != 0)
    {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    const int one = 1;
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    m_connected = true;
    return true;
}

void JVSocket::MarkBroken()
{
    // Our side is shut down too, so that a peer waiting on the connection learns of its end.
    Disconnect();
}

void JVSocket::Disconnect()
{
    // Cleared before the shutdown, so that a thread woken by it already finds the socket
    // disconnected.
    m_connected = false;
    if (m_fd >= 0)
        shutdown(m_fd, SHUT_RDWR);
}

void JVSocket::Close()
{
    Disconnect();
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
}

size_t JVSocket::Send(const void* data, size_t count, JVSocketStatus& status)
{
    if (!m_connected)
    {
        status = JVSocketStatus::Closed;
        return 0;
    }
    for (;;)
    {
        const ssize_t n = ::send(m_fd, data, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
        {
            // The count may be short: of 1000 bytes perhaps 400 are taken with status Ok, and the
            // caller must send the other 600.
            status = n > 0 || count == 0 ? JVSocketStatus::Ok : JVSocketStatus::WouldBlock;
            return static_cast<size_t>(n);
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
        {
            status = JVSocketStatus::WouldBlock;
            return 0;
        }
        // errno is read before MarkBroken, whose shutdown call could overwrite it.
        status = (errno == EPIPE || errno == ECONNRESET) ? JVSocketStatus::Closed
                                                         : JVSocketStatus::IoError;
        MarkBroken();
        return 0;
    }
}

size_t JVSocket::Receive(void* buffer, size_t count, JVSocketStatus& status)
{
    if (!m_connected)
    {
        status = JVSocketStatus::Closed;
        return 0;
    }
    // A zero-length recv would return 0, which below means that the peer has closed.
    if (count == 0)
    {
        status = JVSocketStatus::Ok;
        return 0;
    }
    for (;;)
    {
        const ssize_t n = ::recv(m_fd, buffer, count, MSG_DONTWAIT);
        if (n > 0)
        {
            status = JVSocketStatus::Ok;
            return static_cast<size_t>(n);
        }
        if (n == 0)
        {
            status = JVSocketStatus::Closed;
            MarkBroken();
            return 0;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
        {
            status = JVSocketStatus::WouldBlock;
            return 0;
        }
        status = errno == ECONNRESET ? JVSocketStatus::Closed : JVSocketStatus::IoError;
        MarkBroken();
        return 0;
    }
}

bool JVSocket::IsDataAvailable()
{
    if (!m_connected)
        return false;
    char byte;
    const ssize_t n = ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // The peeked byte stays queued for the next Receive. An interrupted or empty peek leaves the
    // connection up.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        MarkBroken();
    return n > 0;
}

bool JVSocket::Wait(short events, int timeoutMs) const
{
    if (!m_connected)
        return true;
    pollfd pfd{m_fd, events, 0};
    // A poll failure (-1) also counts as ready, leaving the next transfer to report the error;
    // only a time-out gives false.
    return PollRetrying(&pfd, timeoutMs) != 0;
}

bool JVSocket::WaitForRead(int timeoutMs) const
{
    return Wait(POLLIN, timeoutMs);
}

bool JVSocket::WaitForWrite(int timeoutMs) const
{
    return Wait(POLLOUT, timeoutMs);
}

JVServerSocket::~JVServerSocket()
{
    Close();
}

bool JVServerSocket::Listen(uint16_t port)
{
    Close();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr = LoopbackAddress(port);
    socklen_t len = sizeof(addr);
    // getsockname overwrites addr with the bound address, so a request for port 0 ends with the
    // port the system chose.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 ||
        listen(fd, SOMAXCONN) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_port = ntohs(addr.sin_port);
    return true;
}

std::unique_ptr<JVSocket> JVServerSocket::Accept(int timeoutMs, int* error)
{
    if (error)
        *error = 0;
    if (m_fd < 0)
        return nullptr;
    pollfd pfd{m_fd, POLLIN, 0};
    // A time-out and a failed poll both return null with the error left at 0.
    if (PollRetrying(&pfd, timeoutMs) != 1)
        return nullptr;
    const int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
    {
        if (error)
            *error = errno;
        return nullptr;
    }
    auto socket = std::make_unique<JVSocket>(fd);
    // On this return the unique_ptr destroys the socket, which closes the accepted descriptor.
    if (!socket->IsConnected())
        return nullptr;
    return socket;
}

void JVServerSocket::Close()
{
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
    m_port = 0;
}

} // namespace yrk
