// A FIFO named where a file is expected, for tests of readers that must refuse it at once. A
// reader that opens it as a file waits for a writer that never comes; so that such a test ends
// (and fails) instead of hanging, the guard plays that writer once its limit has passed: it
// opens the FIFO for writing and closes it again, and the reader finds an empty file.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/waitscale.h"

namespace yrk::test
{

class GuardedFifo
{
public:
    explicit GuardedFifo(std::string path,
                         std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
        : m_path(std::move(path))
    {
        if (::mkfifo(m_path.c_str(), 0600) != 0)
            throw std::runtime_error("cannot make the FIFO " + m_path);
        const auto deadline = DeadlineIn(limit);
        m_guard = std::thread(
            [this, deadline]
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (m_cv.wait_until(lock, deadline, [this] { return m_done; }))
                    return;
                // Without a reader this open fails (ENXIO): nobody was waiting.
                const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                {
                    m_released = true;
                    ::close(fd);
                }
            });
    }
    ~GuardedFifo()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_guard.join();
        ::unlink(m_path.c_str());
    }
    GuardedFifo(const GuardedFifo&) = delete;
    GuardedFifo& operator=(const GuardedFifo&) = delete;

    const std::string& Path() const { return m_path; }
    // Whether a reader was still waiting on the FIFO when the limit passed.
    bool Released() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_released;
    }

private:
    std::string m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    bool m_released = false;
    std::thread m_guard;
};

} // namespace yrk::test
