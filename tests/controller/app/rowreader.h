// A plug-in's fetch thread played by a test: it reads one value of every row of its semaphore
// pair from the controller's shared memory.
#pragma once

#include "src/shm/jvshm.h"
#include "tests/support/waitscale.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace apptest
{

// Reads rows of one semaphore pair in a thread of its own, as a plug-in's fetch thread does.
class RowReader
{
public:
    // holdAfter > 0: after that many rows the reader keeps its slot, as a plug-in that stopped
    // taking rows (the controller then waits for it).
    RowReader(unsigned pair, uint32_t position, size_t holdAfter = 0)
        : m_position(position), m_holdAfter(holdAfter)
    {
        // Opened here: the controller may remove the names before this reader is stopped.
        if (!m_shm.Connect() || !m_shm.ConnectSemaphores(pair))
            return;
        m_thread = std::thread(
            [this]
            {
                yrk::wxSHM& shm = m_shm;
                while (!m_stop && shm.WaitForController())
                {
                    double value = 0;
                    size_t taken = 0;
                    if (!m_stop && shm.ReadValues(m_position, 1, &value))
                    {
                        std::lock_guard<std::mutex> lock(m_lock);
                        m_values.push_back(value);
                        taken = m_values.size();
                    }
                    if (m_holdAfter == 0 || taken < m_holdAfter)
                        shm.PostForController();
                }
            });
    }
    ~RowReader() { Stop(); }
    void Stop()
    {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        // Wakes the reader's wait on its own open semaphore.
        m_shm.PostForPlugin();
        m_thread.join();
    }
    std::vector<double> Values()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_values;
    }
    bool WaitForRows(size_t count, int seconds = 30)
    {
        const auto end = yrk::test::DeadlineIn(std::chrono::seconds(seconds));
        while (Values().size() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return Values().size() >= count;
    }

private:
    yrk::wxSHM m_shm{false};
    uint32_t m_position;
    size_t m_holdAfter;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<double> m_values;
    std::thread m_thread;
};

} // namespace apptest
