#include "controller/app/core/plugins/launch/jvlaunchedplugins.h"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <utility>

namespace yrk
{

namespace
{

// The system calls themselves: the C library's own declarations of these two lack C linkage in
// the version the project builds with.
int OpenPidFd(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

void SendSignal(int fd, int signal)
{
    ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0);
}

// WNOWAIT: a child is only looked at; whoever waits for our children (the toolkit) still gets
// its status. One that is no child of ours, or that was waited for, fails with ECHILD; an ended
// child not yet waited for reports itself; a running or stopped one leaves si_pid 0.
bool IsRunning(idtype_t type, id_t id)
{
    siginfo_t info = {};
    if (::waitid(type, id, &info, WEXITED | WNOHANG | WNOWAIT) != 0)
    {
        return false;
    }
    return info.si_pid == 0;
}

} // namespace

JVLaunchedPlugins::Launched::~Launched()
{
    if (m_fd >= 0)
    {
        ::close(m_fd);
    }
}

JVLaunchedPlugins::Launched::Launched(Launched&& other) noexcept
    : m_pid(other.m_pid), m_fd(std::exchange(other.m_fd, -1)), m_connected(other.m_connected)
{
}

JVLaunchedPlugins::Launched& JVLaunchedPlugins::Launched::operator=(Launched&& other) noexcept
{
    if (this != &other)
    {
        if (m_fd >= 0)
        {
            ::close(m_fd);
        }
        m_pid = other.m_pid;
        m_fd = std::exchange(other.m_fd, -1);
        m_connected = other.m_connected;
    }
    return *this;
}

bool JVLaunchedPlugins::Launched::IsRunning() const
{
    return yrk::IsRunning(P_PIDFD, static_cast<id_t>(m_fd));
}

void JVLaunchedPlugins::MarkConnected(pid_t pid)
{
    for (Launched& launched : m_launched)
    {
        if (launched.GetPid() == pid)
        {
            launched.SetConnected();
        }
    }
}

std::vector<pid_t> JVLaunchedPlugins::GetWaiting() const
{
    std::vector<pid_t> waiting;
    for (const Launched& launched : m_launched)
    {
        if (!launched.HasConnected() && launched.IsRunning())
        {
            waiting.push_back(launched.GetPid());
        }
    }
    return waiting;
}

void JVLaunchedPlugins::Launched::Signal(int signal) const
{
    SendSignal(m_fd, signal);
}

void JVLaunchedPlugins::Add(pid_t pid)
{
    if (pid <= 0)
    {
        return;
    }
    // Those that have ended go, so that a long session that starts its plug-ins again and
    // again keeps only the running ones.
    ForgetEnded();
    // Taken at once, while the number still names the child just started: nobody has waited
    // for it yet (the toolkit does that in the event loop, which has not run since the start).
    // The system these programs run on has pidfds (Linux 5.3 and later); without one a process
    // is not noted, as it could not be told apart from another with its number.
    const int fd = OpenPidFd(pid);
    if (fd < 0)
    {
        return;
    }
    Launched launched(pid, fd);
    if (launched.IsRunning())
    {
        m_launched.push_back(std::move(launched));
    }
}

bool JVLaunchedPlugins::IsRunningChild(pid_t pid)
{
    return pid > 0 && IsRunning(P_PID, static_cast<id_t>(pid));
}

void JVLaunchedPlugins::ForgetEnded()
{
    m_launched.erase(std::remove_if(m_launched.begin(), m_launched.end(),
                                    [](const Launched& launched) { return !launched.IsRunning(); }),
                     m_launched.end());
}

void JVLaunchedPlugins::WaitForEnd(std::chrono::milliseconds time)
{
    constexpr auto kPoll = std::chrono::milliseconds(20);
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (;;)
    {
        ForgetEnded();
        if (m_launched.empty() || std::chrono::steady_clock::now() >= deadline)
        {
            return;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

JVLaunchedPlugins::Ended JVLaunchedPlugins::EndLeftOvers(std::chrono::milliseconds grace,
                                                         std::chrono::milliseconds termGrace)
{
    Ended ended;
    WaitForEnd(grace);
    for (const Launched& launched : m_launched)
    {
        launched.Signal(SIGTERM);
        // A stopped process keeps the SIGTERM pending until it runs again.
        launched.Signal(SIGCONT);
        ended.terminated.push_back(launched.GetPid());
    }
    if (!m_launched.empty())
    {
        // One that ignores or blocks SIGTERM, or whose end hangs, is not waited for longer.
        WaitForEnd(termGrace);
        for (const Launched& launched : m_launched)
        {
            launched.Signal(SIGKILL);
            ended.killed.push_back(launched.GetPid());
        }
    }
    m_launched.clear();
    return ended;
}

} // namespace yrk
