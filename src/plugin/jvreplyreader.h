// The instrument-reply reader of a plug-in: queued read tasks that take the instrument's answer
// bytes (packet code 2) as they arrive.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

namespace yrk
{

struct JVReadTask
{
    std::vector<char> m_buffer; // fixed size: the most bytes the task takes
    size_t m_received = 0;
    // Asked after every portion with the bytes received so far; true ends the task.
    std::function<bool(const std::vector<char>& buffer, size_t received)> m_isComplete;
    std::function<void(const std::vector<char>& buffer, size_t received)> m_onComplete;
};

class JVReplyReader
{
public:
    void Queue(JVReadTask task) { m_tasks.push_back(std::move(task)); }
    bool IsEmpty() const { return m_tasks.empty(); }
    size_t GetTaskCount() const { return m_tasks.size(); }
    void Clear() { m_tasks.clear(); }

    // Hands the bytes to the tasks in queue order; the number of bytes no task took.
    size_t Feed(const char* data, size_t count);

private:
    std::deque<JVReadTask> m_tasks;
};

} // namespace yrk
