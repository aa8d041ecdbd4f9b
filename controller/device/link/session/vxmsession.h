// One job of talking to the instrument on the calling thread, and the one cancel signal every wait
// on the instrument sees.
//
// A job is what one event handler of the GUI thread asks, from its start until it returns to the
// loop that called it, or one run of a worker (a device tool's thread, vxmprobe's main). Its waits
// end at once when the worker is asked to stop, when the program's end is raised
// (VXMProgramEnd), or once the instrument was found silent in it: an answer that did not come,
// and then the error query asked after it did not come either (VXMWait::Recheck), or a command
// line the instrument did not take. From then on nothing more is asked in the job, so a silent
// instrument holds a window or a worker for one time-out, never one per question; the user is
// told once. An answer that comes, or a new connection, gives the instrument its chance again.
// Handlers run by a loop inside the job (a modal dialog's) open jobs of their own; what they
// found silent stays so for the one around them. A thread with no job open is one long job.
#pragma once

#include "platform/io/iocancel.h"

#include <atomic>

namespace yrk
{

// How an ask of the instrument ended.
enum class VXMAnswer
{
    Answered,
    // The question's answer did not come but the instrument answered its error query (a
    // question its firmware does not know); or the answer was longer than any it gives.
    Unanswered,
    // The instrument answered neither: nothing more is asked in this job.
    Silent,
    // A worker's stop or the program's end cut the wait, or forbade the question.
    Cancelled,
};

// An ask that ended so is a failure for its caller to report: a cancelled one is none, and a
// silent instrument is told once for the whole job.
inline bool IsFailureToReport(VXMAnswer answer)
{
    return answer == VXMAnswer::Answered || answer == VXMAnswer::Unanswered;
}

class VXMSession
{
public:
    // loop: the event loop a GUI handler runs in (any key that tells loops apart; inside a job
    // of the same loop nothing new is opened), nullptr for a worker's run. stop: the worker's
    // stop request (not owned), nullptr: the job around this one's, if any.
    explicit VXMSession(const void* loop, const std::atomic<bool>* stop = nullptr);
    ~VXMSession();
    VXMSession(const VXMSession&) = delete;
    VXMSession& operator=(const VXMSession&) = delete;

    // This object opened the job (the outermost of its loop).
    bool IsOpener() const { return m_opener; }

    // The calling thread's job:
    static bool IsOpen();
    // The instrument was found silent in it.
    static bool IsSilent();
    // The worker running it was asked to stop.
    static bool IsStopRequested();
    // Its waits end now: a stop, the program's end or silence found.
    static bool IsCancelled();
    // The instrument is silent: nothing more is asked in this job.
    static void NoteSilent();
    // An answer came.
    static void NoteAnswered();
    // A new connection: the instrument gets its chance again (what was told stays told).
    static void NoteReconnected();
    // The user has been told that the instrument does not answer.
    static void NoteTold();
    // The instrument went silent in this job and the user has not been told.
    static bool IsSilentUntold();
    // A run of questions under way that the first unanswered one ends (VXMAskRun).
    static bool EndsAtFirstUnanswered();

    // Some job, on any thread, found the instrument silent, and no answer came since: the quit's
    // goodbye is not sent to it.
    static bool WasLastFoundSilent();

    // The cancel signal of every transport of the device layer (see wxIOBase::SetCancel): true
    // when the waiting thread's job is cancelled.
    static const wxIOCancel& Cancel();

    struct State
    {
        bool open = false;
        const void* loop = nullptr;
        const std::atomic<bool>* stop = nullptr;
        bool silent = false;
        bool told = false;
        bool strict = false;
    };

private:
    friend class VXMAskRun;
    static bool SetStrict(bool strict);

    bool m_opener = false;
    State m_outer;
};

// A run of questions that the instrument answers all alike (every channel's range, its overrange):
// while it lives, the first answer that does not come counts the instrument as silent at once,
// without the error query, since one left unanswered leaves the rest so.
class VXMAskRun
{
public:
    VXMAskRun() : m_before(VXMSession::SetStrict(true)) {}
    ~VXMAskRun() { VXMSession::SetStrict(m_before); }
    VXMAskRun(const VXMAskRun&) = delete;
    VXMAskRun& operator=(const VXMAskRun&) = delete;

private:
    bool m_before;
};

} // namespace yrk
