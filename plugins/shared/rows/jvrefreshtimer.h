// The one-shot timer behind a shared frame's refresh ticks.
#pragma once

#include <memory>

#include <wx/timer.h>

namespace yrk
{

class JVRefreshTimer
{
public:
    // id -1: the toolkit gives the timer an id of its own (see GetTimerId).
    JVRefreshTimer(wxEvtHandler* owner, int id, int step, int minimum, int maximum);
    ~JVRefreshTimer();
    JVRefreshTimer(const JVRefreshTimer&) = delete;
    JVRefreshTimer& operator=(const JVRefreshTimer&) = delete;

    // Makes the toolkit's timer on first use, then runs it once for the interval. True when
    // the timer was made by this call (its owner binds its id then).
    bool Start(int intervalMs);
    void Stop();
    bool IsRunning() const { return m_timer && m_timer->IsRunning(); }
    bool Exists() const { return m_timer != nullptr; }
    // The id its events carry; wxID_NONE before the first Start.
    int GetTimerId() const { return m_timer ? m_timer->GetId() : wxID_NONE; }

    int GetStep() const { return m_step; }
    int GetMinimum() const { return m_minimum; }
    int GetMaximum() const { return m_maximum; }

private:
    int m_step;
    int m_minimum;
    int m_maximum;
    std::unique_ptr<wxTimer> m_timer;
    int m_id;
    wxEvtHandler* m_owner;
};

} // namespace yrk
