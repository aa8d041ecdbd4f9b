// A small TCP socket on the loopback interface, shared by the controller (server side) and the
// plug-in programs (client side). Every socket is non-blocking; waits are done with poll().
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace yrk
{

// What one non-blocking transfer did.
enum class JVSocketStatus
{
    Ok,         // at least one byte was transferred
    WouldBlock, // nothing could be transferred now; try again later
    Closed,     // the peer closed the connection, or it was disconnected here
    IoError     // the operating system reported a failure; the connection is gone
};

// One connected stream socket. Reads happen in one thread at a time; sends from several threads
// are serialised by the caller holding GetSendLock() for a whole packet.
class JVSocket
{
public:
    JVSocket() = default;
    // Takes over a connected descriptor (from JVServerSocket::Accept) and makes it non-blocking.
    explicit JVSocket(int fd);
    ~JVSocket();
    JVSocket(const JVSocket&) = delete;
    JVSocket& operator=(const JVSocket&) = delete;

    // Connects to 127.0.0.1:port, waiting at most timeoutMs for the connection to be made.
    bool Connect(uint16_t port, int timeoutMs);

    // True until the peer closes, an I/O error occurs, or Disconnect/Close is called.
    bool IsConnected() const { return m_connected.load(); }

    // Shuts the connection down in both directions, from any thread: a thread blocked in a wait
    // on this socket wakes up, and every later transfer fails. The descriptor stays open until
    // Close or destruction, so it cannot be reused under a running reader.
    void Disconnect();
    // Disconnects and releases the descriptor. Only when no other thread uses the socket.
    void Close();

    // One non-blocking send (never raises SIGPIPE) or receive. Returns the number of bytes
    // transferred (0 unless the status is Ok).
    size_t Send(const void* data, size_t count, JVSocketStatus& status);
    size_t Receive(void* buffer, size_t count, JVSocketStatus& status);

    // True when at least one byte can be read now (a one-byte peek). A closed peer counts as
    // disconnected.
    bool IsDataAvailable();

    // Wait until the socket can be read (or written), the connection ends, or timeoutMs passes.
    // True when the socket is ready or its state changed (the next transfer tells which).
    bool WaitForRead(int timeoutMs) const;
    bool WaitForWrite(int timeoutMs) const;

    // Held by whoever sends a packet on this socket, so that frames from two threads never mix.
    std::mutex& GetSendLock() { return m_sendLock; }

    int GetDescriptor() const { return m_fd; }

private:
    bool Wait(short events, int timeoutMs) const;
    void MarkBroken();

    int m_fd = -1;
    std::atomic<bool> m_connected{false};
    std::mutex m_sendLock;
};

// A listening socket bound to 127.0.0.1 only.
class JVServerSocket
{
public:
    JVServerSocket() = default;
    ~JVServerSocket();
    JVServerSocket(const JVServerSocket&) = delete;
    JVServerSocket& operator=(const JVServerSocket&) = delete;

    // Listens on 127.0.0.1:port (0 = a free port chosen by the system), reusing the address.
    // False, with nothing left open, when the port cannot be taken.
    bool Listen(uint16_t port);
    bool IsListening() const { return m_fd >= 0; }
    // The port actually listened on; 0 when not listening.
    uint16_t GetPort() const { return m_port; }

    // Waits at most timeoutMs for a connection; null on time-out or failure (`error`, when
    // given, receives the system's reason for a failed accept, 0 after a time-out).
    std::unique_ptr<JVSocket> Accept(int timeoutMs, int* error = nullptr);

    void Close();
    int GetDescriptor() const { return m_fd; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

} // namespace yrk
