#pragma once
// A minimal controller side of a serial link for the simulator's tests: the
// tty opened raw at a chosen speed, lines written, bytes read with time-outs.
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "tests/support/waitscale.h"

namespace yrk::test
{

class TtyClient
{
public:
    explicit TtyClient(const std::string& path, speed_t speed = B115200)
    {
        m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0)
            throw std::runtime_error("cannot open " + path);
        SetSpeed(speed);
    }
    ~TtyClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TtyClient(const TtyClient&) = delete;
    TtyClient& operator=(const TtyClient&) = delete;

    void SetSpeed(speed_t speed)
    {
        termios tio{};
        tcgetattr(m_fd, &tio);
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
        tcsetattr(m_fd, TCSANOW, &tio);
    }

    void Write(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size())
        {
            const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                throw std::runtime_error("write to the tty failed");
            done += size_t(n);
        }
    }

    // Reads until `count` bytes arrived or `ms` passed; returns what came.
    std::string ReadBytes(size_t count, int ms = 10000)
    {
        std::string out;
        const auto deadline = yrk::test::DeadlineIn(std::chrono::milliseconds(ms));
        while (out.size() < count)
        {
            if (!WaitReadable(deadline))
                break;
            char c;
            const ssize_t n = ::read(m_fd, &c, 1);
            if (n <= 0)
                break;
            out.push_back(c);
        }
        return out;
    }

    // Reads up to and including "\n" (outside quotes); empty on time-out.
    std::string ReadLine(int ms = 10000)
    {
        std::string out;
        bool quoted = false;
        const auto deadline = yrk::test::DeadlineIn(std::chrono::milliseconds(ms));
        while (true)
        {
            if (!WaitReadable(deadline))
                return {};
            char c;
            if (::read(m_fd, &c, 1) <= 0)
                return {};
            out.push_back(c);
            if (c == '"')
                quoted = !quoted;
            if (c == '\n' && !quoted)
                return out;
        }
    }

    std::string Query(const std::string& line, int ms = 10000)
    {
        Write(line);
        return ReadLine(ms);
    }

    // Whether anything arrives within `ms`. It shows that nothing comes, so its time is not
    // stretched on a slow run (see waitscale.h).
    bool Readable(int ms)
    {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }

    int Fd() const { return m_fd; }

private:
    bool WaitReadable(std::chrono::steady_clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            return false;
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, int(left)) > 0 && (p.revents & POLLIN);
    }

    int m_fd = -1;
};

} // namespace yrk::test
