// A target for device-tool events where no window waits for them (the command-line probe,
// tests without a display): the posted events are kept in order and taken one by one, waiting
// for the next with a time limit.
#pragma once

#include "controller/device/tools/yrkevent.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace yrk
{

class YRKEventQueue : public wxEvtHandler
{
public:
    YRKEventQueue() = default;
    ~YRKEventQueue() override = default;

    // Takes ownership of the event (wxQueueEvent from any thread).
    void QueueEvent(wxEvent* event) override;
    void AddPendingEvent(const wxEvent& event) override;

    // The oldest event not taken yet, waiting up to timeoutMs for one; nullptr when none came.
    std::unique_ptr<YRKEvent> Next(long timeoutMs);
    size_t Count() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<std::unique_ptr<YRKEvent>> m_events;
};

} // namespace yrk
