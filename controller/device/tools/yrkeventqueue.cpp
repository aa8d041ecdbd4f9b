/*
 * Holds events for a thread that fetches them itself: QueueEvent appends under the lock and wakes
 * the waiters, and Next removes the oldest.
 */
#include "controller/device/tools/yrkeventqueue.h"

#include <chrono>

namespace yrk
{

void YRKEventQueue::QueueEvent(wxEvent* event)
{
    // Owned from the start, so an event of another class is deleted on the early return.
    std::unique_ptr<wxEvent> owned(event);
    auto* yrk = dynamic_cast<YRKEvent*>(owned.get());
    if (!yrk)
        return;
    owned.release();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_events.emplace_back(yrk);
    }
    m_arrived.notify_all();
}

void YRKEventQueue::AddPendingEvent(const wxEvent& event)
{
    QueueEvent(event.Clone());
}

std::unique_ptr<YRKEvent> YRKEventQueue::Next(long timeoutMs)
{
    std::unique_lock<std::mutex> hold(m_lock);
    // The condition is tested before waiting, so a time-out of 0 just polls, and a spurious
    // wake-up does not end the wait.
    if (!m_arrived.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                            [this] { return !m_events.empty(); }))
        return nullptr;
    std::unique_ptr<YRKEvent> first = std::move(m_events.front());
    m_events.pop_front();
    return first;
}

size_t YRKEventQueue::Count() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_events.size();
}

} // namespace yrk
