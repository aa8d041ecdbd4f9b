#pragma once
// An instrument whose answer never ends, for tests of the bound on an answer's length: a
// pseudo-terminal whose other side, served by a thread of the test, answers the first line it
// receives (and every one after) with "1.234E+00," without end, as fast as the line takes it.
// Header only; the C library and the C++ library.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace yrk::test
{

class Babbler
{
public:
    Babbler()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        const char* name = ::ptsname(m_master);
        if (name == nullptr)
            return;
        m_link = name;
        m_thread = std::thread([this] { Serve(); });
    }
    ~Babbler()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_master >= 0)
            ::close(m_master);
    }
    Babbler(const Babbler&) = delete;
    Babbler& operator=(const Babbler&) = delete;

    // The serial port's name for the program under test; empty when no pty could be had.
    const std::string& Link() const { return m_link; }
    // Bytes sent so far.
    size_t Sent() const { return m_sent.load(); }

private:
    void Serve()
    {
        static const char kPiece[] = "1.234E+00,1.234E+00,1.234E+00,1.234E+00,";
        bool babbling = false;
        while (!m_stop)
        {
            pollfd p{m_master, short(POLLIN | (babbling ? POLLOUT : 0)), 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            if (p.revents & POLLIN)
            {
                char buf[4096];
                const ssize_t n = ::read(m_master, buf, sizeof buf);
                if (n > 0 && std::memchr(buf, '\n', size_t(n)) != nullptr)
                    babbling = true;
            }
            if (babbling && (p.revents & POLLOUT))
            {
                const ssize_t n = ::write(m_master, kPiece, sizeof kPiece - 1);
                if (n > 0)
                    m_sent += size_t(n);
            }
            // No one holds the other side (between two programs): nothing to wait for.
            if (p.revents & POLLHUP)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    int m_master = -1;
    std::string m_link;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_sent{0};
    std::thread m_thread;
};

} // namespace yrk::test
