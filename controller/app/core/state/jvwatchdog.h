// The controller's watchdog: a thread that asks the main window which acknowledgements are owed
// and reports the plug-ins that owe one for too long, so that the user can detach them.
//
// The thread never touches the plug-in list or the state. It posts two events to its target
// (the main window) and waits for their completion flag:
//   JVEVT_WATCHDOG_POLL: the handler appends one JVAckWaitingInfo per owed kind (stop 1,
//     configuration 4, close 2, in this order) to the event's list; each owing record goes in with
//     AddRecord(record, record->GetSerial()); a kind everybody has answered gets an empty list.
//   JVEVT_PLUGIN_NOT_RESPONDING: the event holds its own copy of the overdue infos; the handler
//     asks the user and detaches. It finds the records again in its plug-in list by serial
//     (m_serials), never through the copied pointers, which may name records freed meanwhile.
// Both handlers read or fill the list and set the flag inside a guard. No guard is held across a
// nested event loop: the report's handler copies the infos under one guard, asks the user
// without it, and sets the flag under a second one (a stale serial then throws as below). The
// poll's handler does all its work in one:
//
//     void OnWatchdogPoll(JVWatchdogEvent& event)
//     {
//         try
//         {
//             JVWatchdogUser guard(*m_watchdog, event.GetInt());
//             ... fill *event.GetAckList() ...
//             *event.GetDoneFlag() = true;
//         }
//         catch (const std::runtime_error&)
//         {
//             // An abandoned poll or report: its list belongs to the watchdog again.
//         }
//     }
//
// The event's int is the poll serial. The watchdog moves the serial on (under its lock) before
// it reads, reuses or frees a list, so a late handler's guard throws instead of touching it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "src/threads/jvevent.h"
#include "src/threads/jvthread.h"

class wxEvtHandler;

namespace yrk
{

class JVWatchdog : public JVThread
{
public:
    // Seconds since 1970, the clock the state notes its wait starts with.
    using SecondsClock = std::function<int64_t()>;
    // Serial number of a plug-in -> when it was reported (seconds).
    using ReportedMap = std::map<int, int64_t>;

    // The thread wakes this often.
    static constexpr int PERIOD_MS = 500;
    // How often a wait for the GUI thread looks at the completion flag.
    static constexpr int WAIT_STEP_MS = 100;
    // A poll the GUI thread has not answered by then is abandoned (the GUI thread is busy).
    static constexpr int POLL_LIMIT_S = 9;
    // A wait is overdue when it began more than this long ago.
    static constexpr int OVERDUE_S = 5;
    // A reported plug-in is offered again once its report is older than this.
    static constexpr int FORGET_S = 15;

    // Events go to `target`; an empty clock means the system time.
    explicit JVWatchdog(wxEvtHandler* target, SecondsClock clock = SecondsClock());
    // Stops the thread (it returns within a wait step, even while a report is unanswered).
    ~JVWatchdog() override;

    // Set by the GUI thread around long blocking work: the watchdog then only sleeps.
    void SetPaused(bool paused) { m_paused = paused; }
    bool IsPaused() const { return m_paused; }

    // Whether `serial` is the current poll serial.
    bool IsSerialValid(int serial) const;

    // Steps 4 and 5 of a round: forgets reports older than FORGET_S, then keeps of `infos` those
    // whose wait began more than OVERDUE_S ago, without the records already reported; an info
    // left without records is dropped. An info whose record and serial lists differ in length
    // is malformed and dropped as a whole.
    static std::vector<JVAckWaitingInfo> SelectOverdue(const std::vector<JVAckWaitingInfo>& infos,
                                                       ReportedMap& reported, int64_t now);

protected:
    int Entry() override;

    // Posts a poll and waits for its answer; true when it was answered in time.
    bool Poll();
    // Posts the report and waits, without a limit, until it is done or the thread is to stop;
    // true when the GUI thread finished it.
    bool ReportNotResponding(const std::vector<JVAckWaitingInfo>& infos);

private:
    friend class JVWatchdogUser;

    // Sleeps `ms` in short steps; false when the thread is to stop.
    bool Sleep(int ms);
    // Makes every list handed out so far stale.
    void NextSerial();
    int64_t Now() const;

    wxEvtHandler* m_target;
    SecondsClock m_clock;
    std::atomic<bool> m_paused{false};
    // Set by the GUI thread when it has finished with the current poll or report.
    std::atomic<bool> m_done{false};
    // Filled by the GUI thread during a poll, under the lock and with the current serial only.
    std::vector<JVAckWaitingInfo> m_infos;
    // The watchdog thread's own.
    ReportedMap m_reported;
    // Recursive, so that a guard taken on the GUI thread while it holds one cannot block that
    // thread; no guard is held across a nested event loop (the watchdog, stopping, takes the
    // lock to move its serial on).
    mutable std::recursive_mutex m_lock;
    int m_serial = 0;
};

// Holds the watchdog's lock while the GUI thread works on a list the watchdog handed out.
class JVWatchdogUser
{
public:
    // Throws std::runtime_error("JVWatchdogUser: invalid serial") when `serial` is not current;
    // the lock is free again by then.
    JVWatchdogUser(JVWatchdog& watchdog, int serial);
    ~JVWatchdogUser();

    JVWatchdogUser(const JVWatchdogUser&) = delete;
    JVWatchdogUser& operator=(const JVWatchdogUser&) = delete;

private:
    JVWatchdog& m_watchdog;
};

} // namespace yrk
