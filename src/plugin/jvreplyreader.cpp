/*
 * Deals arriving bytes out to the queued tasks, front first; a task ends when its buffer is full
 * or its own test says so, and one portion can complete several.
 */
#include "src/plugin/jvreplyreader.h"

#include <algorithm>

namespace yrk
{

size_t JVReplyReader::Feed(const char* data, size_t count)
{
    size_t used = 0;
    while (used < count && !m_tasks.empty())
    {
        JVReadTask& task = m_tasks.front();
        const size_t room = task.m_buffer.size() - task.m_received;
        const size_t n = std::min(room, count - used);
        std::copy(data + used, data + used + n, task.m_buffer.begin() + long(task.m_received));
        task.m_received += n;
        used += n;
        const bool full = task.m_received == task.m_buffer.size();
        if (full || (task.m_isComplete && task.m_isComplete(task.m_buffer, task.m_received)))
        {
            // Taken off the queue before its callback runs, so the callback may queue another
            // task, which then gets the rest of this portion.
            JVReadTask done = std::move(task);
            m_tasks.pop_front();
            if (done.m_onComplete)
                done.m_onComplete(done.m_buffer, done.m_received);
        }
    }
    return count - used;
}

} // namespace yrk
