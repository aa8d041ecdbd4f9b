/*
 * Tracks, per thread, the job now talking to the instrument: whether it fell silent, whether that
 * was told, and which flag can stop it. Constructing a session saves the thread's state and
 * destroying it restores that, so sessions must end on their own thread in reverse order.
 */
#include "controller/device/link/session/vxmsession.h"

#include "controller/device/link/session/vxmprogramend.h"

namespace yrk
{

namespace
{
thread_local VXMSession::State t_job;
// Unlike the job state, this is shared by all threads and outlives every job.
std::atomic<bool> g_lastFoundSilent{false};

class JobCancel : public wxIOCancel
{
public:
    bool IsCancelled() const override { return VXMSession::IsCancelled(); }
};
// One object serves all threads, since each query reads the calling thread's own job.
const JobCancel g_cancel;
} // namespace

VXMSession::VXMSession(const void* loop, const std::atomic<bool>* stop)
{
    // A nested session for the same loop joins the open job; its destructor then changes nothing.
    // A null loop never joins.
    if (t_job.open && loop != nullptr && t_job.loop == loop)
        return;
    m_opener = true;
    m_outer = t_job;
    t_job = State();
    t_job.open = true;
    t_job.loop = loop;
    // Without its own flag, an inner job still obeys the outer job's stop request.
    t_job.stop = stop != nullptr ? stop : m_outer.stop;
    t_job.strict = false;
}

VXMSession::~VXMSession()
{
    if (!m_opener)
        return;
    const State inner = t_job;
    t_job = m_outer;
    // Silence found inside holds for the rest of the job around it, told as it was.
    if (t_job.open && inner.silent && !t_job.silent)
    {
        t_job.silent = true;
        t_job.told = inner.told;
    }
}

bool VXMSession::IsOpen()
{
    return t_job.open;
}

bool VXMSession::IsSilent()
{
    return t_job.silent;
}

bool VXMSession::IsStopRequested()
{
    return t_job.stop != nullptr && t_job.stop->load();
}

bool VXMSession::IsCancelled()
{
    return VXMProgramEnd::IsRaised() || t_job.silent || IsStopRequested();
}

void VXMSession::NoteSilent()
{
    t_job.silent = true;
    g_lastFoundSilent.store(true);
}

void VXMSession::NoteAnswered()
{
    g_lastFoundSilent.store(false);
}

void VXMSession::NoteReconnected()
{
    // Clears silence for the calling thread's current job only; an outer state saved by a session
    // keeps its own.
    t_job.silent = false;
    g_lastFoundSilent.store(false);
}

void VXMSession::NoteTold()
{
    t_job.told = true;
}

bool VXMSession::IsSilentUntold()
{
    return t_job.open && t_job.silent && !t_job.told;
}

bool VXMSession::EndsAtFirstUnanswered()
{
    return t_job.strict;
}

bool VXMSession::SetStrict(bool strict)
{
    const bool before = t_job.strict;
    t_job.strict = strict;
    return before;
}

bool VXMSession::WasLastFoundSilent()
{
    return g_lastFoundSilent.load();
}

const wxIOCancel& VXMSession::Cancel()
{
    return g_cancel;
}

} // namespace yrk
