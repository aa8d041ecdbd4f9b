#include "controller/app/core/state/jvwatchdog.h"

#include <wx/event.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

namespace yrk
{

namespace
{
// Sleeps are cut into steps this long, so that a stop request is seen soon.
constexpr int SLEEP_SLICE_MS = 50;
} // namespace

JVWatchdog::JVWatchdog(wxEvtHandler* target, SecondsClock clock)
    : m_target(target), m_clock(std::move(clock))
{
}

JVWatchdog::~JVWatchdog()
{
    // The body reads the members below; it must be over before they go.
    Stop();
}

bool JVWatchdog::IsSerialValid(int serial) const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return serial == m_serial;
}

int64_t JVWatchdog::Now() const
{
    return m_clock ? m_clock() : static_cast<int64_t>(std::time(nullptr));
}

bool JVWatchdog::Sleep(int ms)
{
    while (ms > 0 && !IsStopRequested())
    {
        const int slice = std::min(ms, SLEEP_SLICE_MS);
        std::this_thread::sleep_for(std::chrono::milliseconds(slice));
        ms -= slice;
    }
    return !IsStopRequested();
}

void JVWatchdog::NextSerial()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    ++m_serial;
}

std::vector<JVAckWaitingInfo> JVWatchdog::SelectOverdue(const std::vector<JVAckWaitingInfo>& infos,
                                                        ReportedMap& reported, int64_t now)
{
    for (auto it = reported.begin(); it != reported.end();)
    {
        it = (now - it->second > FORGET_S) ? reported.erase(it) : std::next(it);
    }

    std::vector<JVAckWaitingInfo> overdue;
    for (const JVAckWaitingInfo& info : infos)
    {
        if (now - info.m_waitStart <= OVERDUE_S || info.m_records.size() != info.m_serials.size())
        {
            continue;
        }
        JVAckWaitingInfo kept;
        kept.m_kind = info.m_kind;
        kept.m_waitStart = info.m_waitStart;
        kept.m_waitCount = info.m_waitCount;
        for (size_t i = 0; i < info.m_records.size(); ++i)
        {
            if (reported.count(info.m_serials[i]) == 0)
            {
                kept.AddRecord(info.m_records[i], info.m_serials[i]);
            }
        }
        if (!kept.m_records.empty())
        {
            overdue.push_back(std::move(kept));
        }
    }
    return overdue;
}

bool JVWatchdog::Poll()
{
    int serial = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_infos.clear();
        m_done = false;
        serial = m_serial;
    }
    auto* event = new JVWatchdogEvent(JVEVT_WATCHDOG_POLL, &m_infos);
    event->SetDoneFlag(&m_done);
    event->SetInt(serial);
    wxQueueEvent(m_target, event);

    const int64_t start = Now();
    while (!m_done && !m_paused && !IsStopRequested() && Now() - start <= POLL_LIMIT_S)
    {
        Sleep(WAIT_STEP_MS);
    }
    // A handler that holds the lock now finishes its list first; any later one finds the
    // serial stale. So the flag read after this says whether the list is complete.
    NextSerial();
    return m_done;
}

bool JVWatchdog::ReportNotResponding(const std::vector<JVAckWaitingInfo>& infos)
{
    int serial = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_done = false;
        serial = m_serial;
    }
    // The event copies the list: the handler may take long (it asks the user).
    std::vector<JVAckWaitingInfo> copy = infos;
    auto* event = new JVWatchdogEvent(JVEVT_PLUGIN_NOT_RESPONDING, &copy);
    event->SetDoneFlag(&m_done);
    event->SetInt(serial);
    wxQueueEvent(m_target, event);

    while (!m_done && !IsStopRequested())
    {
        Sleep(WAIT_STEP_MS);
    }
    NextSerial();
    return m_done;
}

int JVWatchdog::Entry()
{
    if (!m_target)
    {
        return -1; // nobody to ask
    }
    while (!IsStopRequested())
    {
        if (m_paused)
        {
            Sleep(PERIOD_MS);
            continue;
        }
        if (!Poll() || m_paused || m_infos.empty())
        {
            Sleep(PERIOD_MS);
            continue;
        }
        const std::vector<JVAckWaitingInfo> overdue = SelectOverdue(m_infos, m_reported, Now());
        if (!overdue.empty())
        {
            if (!ReportNotResponding(overdue))
            {
                break; // asked to stop
            }
            // Stamped when the user has answered, so that a plug-in kept after a long
            // question is not offered again at once.
            const int64_t reportedAt = Now();
            for (const JVAckWaitingInfo& info : overdue)
            {
                for (int serial : info.m_serials)
                {
                    m_reported[serial] = reportedAt;
                }
            }
        }
        Sleep(PERIOD_MS);
    }
    return 0;
}

JVWatchdogUser::JVWatchdogUser(JVWatchdog& watchdog, int serial) : m_watchdog(watchdog)
{
    m_watchdog.m_lock.lock();
    if (serial != m_watchdog.m_serial)
    {
        m_watchdog.m_lock.unlock();
        throw std::runtime_error("JVWatchdogUser: invalid serial");
    }
}

JVWatchdogUser::~JVWatchdogUser()
{
    m_watchdog.m_lock.unlock();
}

} // namespace yrk
