// Whether the controller's window answers: its door's line "deviceview" sent again as soon as
// its note came back, from a thread of its own, and the longest wait for a note kept (a wait
// still open counts with what it has waited so far). The door reads its file on the window's
// timer, so a window that does not answer leaves its line unread.
#pragma once

#include "tests/controller/app/controlledapp.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace apptest
{

class DoorPing
{
public:
    explicit DoorPing(ControlledApp& run) : m_run(run)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~DoorPing() { Stop(); }
    DoorPing(const DoorPing&) = delete;
    DoorPing& operator=(const DoorPing&) = delete;

    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // The longest wait so far, in seconds.
    double Longest() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::max(m_longest, Seconds(m_sent));
    }
    size_t Answers() const { return m_answers; }

private:
    using Clock = std::chrono::steady_clock;
    static double Seconds(Clock::time_point since)
    {
        return since == Clock::time_point{}
                   ? 0.0
                   : std::chrono::duration<double>(Clock::now() - since).count();
    }
    void Run()
    {
        while (!m_stop)
        {
            const size_t before = Occurrences(m_run.app->Messages(), "\ndeviceview ");
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_sent = Clock::now();
            }
            m_run.Command("deviceview");
            while (!m_stop && Occurrences(m_run.app->Messages(), "\ndeviceview ") <= before)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard<std::mutex> lock(m_lock);
            // Stopped while waiting: the wait so far counts.
            m_longest = std::max(m_longest, Seconds(m_sent));
            m_sent = Clock::time_point{};
            if (!m_stop)
                ++m_answers;
        }
    }

    ControlledApp& m_run;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_answers{0};
    mutable std::mutex m_lock;
    double m_longest = 0;
    Clock::time_point m_sent{};
    std::thread m_thread;
};

} // namespace apptest
