// A scripted instrument on a pseudo-terminal for transport tests: the code under
// test opens SlavePath() like any serial port; the test feeds bytes into the
// master side, or lets a responder answer each received line.
#pragma once

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/waitscale.h"

namespace yrk::test
{

class PtyInstrument
{
public:
    // Answer text for one received line (without "\n"); "" answers nothing.
    using Responder = std::function<std::string(const std::string& line)>;

    explicit PtyInstrument(Responder responder = nullptr) : m_responder(std::move(responder))
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        char name[128];
        if (::ptsname_r(m_master, name, sizeof name) != 0)
            throw std::runtime_error("no pseudo-terminal name");
        m_slavePath = name;
        // Held open so that the master never sees a hang-up between two opens by
        // the code under test; raw so that nothing is echoed or translated.
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios tio{};
        ::tcgetattr(m_slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
        m_thread = std::thread([this] { Serve(); });
    }
    ~PtyInstrument()
    {
        CloseMaster();
        if (m_slave >= 0)
            ::close(m_slave);
    }

    const std::string& SlavePath() const { return m_slavePath; }

    // Bytes for the code under test to read.
    void Feed(const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(m_writeMutex);
        size_t done = 0;
        while (done < bytes.size() && m_master >= 0)
        {
            const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<size_t>(n);
            else if (n < 0 && errno != EINTR && errno != EAGAIN)
                break;
        }
    }

    // The instrument vanishes: later reads and writes of the slave side fail.
    void CloseMaster()
    {
        m_stop = true;
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
        std::lock_guard<std::mutex> lock(m_writeMutex);
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

    // Every byte received so far.
    std::string Received() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    // Waits (up to 30 s) until the received bytes contain text.
    bool WaitReceived(const std::string& text)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, yrk::test::Scaled(std::chrono::seconds(30)),
                                  [&] { return m_received.find(text) != std::string::npos; });
    }

private:
    void Serve()
    {
        std::string pending;
        while (!m_stop)
        {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
                continue;
            char buf[4096];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                continue;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.append(buf, static_cast<size_t>(n));
            }
            m_changed.notify_all();
            if (!m_responder)
                continue;
            pending.append(buf, static_cast<size_t>(n));
            size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos)
            {
                const std::string answer = m_responder(pending.substr(0, nl));
                pending.erase(0, nl + 1);
                if (!answer.empty())
                    Feed(answer);
            }
        }
    }

    Responder m_responder;
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::mutex m_writeMutex;
    std::condition_variable m_changed;
    std::string m_received;
};

} // namespace yrk::test
