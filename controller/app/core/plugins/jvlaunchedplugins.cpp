#include "controller/app/core/plugins/jvlaunchedplugins.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace yrk
{

namespace
{

// The start time of a process (field 22 of /proc/<pid>/stat, clock ticks since boot); 0 when
// there is no such process. The name in the second field may hold blanks and ")", so the fields
// are counted behind its last ")".
unsigned long long StartTimeOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
    {
        return 0;
    }
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // The state is field 3: the start time is the 20th field from there.
    for (int i = 3; i < 22 && fields >> field; ++i)
    {
    }
    unsigned long long start = 0;
    return fields >> start ? start : 0;
}

} // namespace

void JVLaunchedPlugins::Add(pid_t pid)
{
    if (pid <= 0)
    {
        return;
    }
    // Those that have ended go, so that a long session that starts its plug-ins again and
    // again keeps only the running ones.
    m_launched = Running();
    m_launched.push_back({pid, StartTimeOf(pid)});
}

bool JVLaunchedPlugins::IsRunningChild(pid_t pid)
{
    if (pid <= 0)
    {
        return false;
    }
    // WNOWAIT: the child is only looked at; whoever waits for our children (the toolkit) still
    // gets its status. A number that is no child's, or whose child was waited for, fails with
    // ECHILD; an ended child not yet waited for reports itself; a running or stopped one
    // leaves si_pid 0.
    siginfo_t info = {};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
    {
        return false;
    }
    return info.si_pid == 0;
}

bool JVLaunchedPlugins::IsStillRunning(const Launched& launched)
{
    return IsRunningChild(launched.pid) && launched.start != 0 &&
           StartTimeOf(launched.pid) == launched.start;
}

std::vector<JVLaunchedPlugins::Launched> JVLaunchedPlugins::Running() const
{
    std::vector<Launched> running;
    std::copy_if(m_launched.begin(), m_launched.end(), std::back_inserter(running), IsStillRunning);
    return running;
}

std::vector<JVLaunchedPlugins::Launched>
JVLaunchedPlugins::WaitForEnd(std::chrono::milliseconds time) const
{
    constexpr auto kPoll = std::chrono::milliseconds(20);
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (;;)
    {
        std::vector<Launched> running = Running();
        if (running.empty() || std::chrono::steady_clock::now() >= deadline)
        {
            return running;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

JVLaunchedPlugins::Ended JVLaunchedPlugins::EndLeftOvers(std::chrono::milliseconds grace,
                                                         std::chrono::milliseconds termGrace)
{
    Ended ended;
    m_launched = WaitForEnd(grace);
    for (const Launched& launched : m_launched)
    {
        ::kill(launched.pid, SIGTERM);
        // A stopped process keeps the SIGTERM pending until it runs again.
        ::kill(launched.pid, SIGCONT);
        ended.terminated.push_back(launched.pid);
    }
    if (!m_launched.empty())
    {
        // One that ignores or blocks SIGTERM, or whose end hangs, is not waited for longer.
        for (const Launched& launched : WaitForEnd(termGrace))
        {
            ::kill(launched.pid, SIGKILL);
            ended.killed.push_back(launched.pid);
        }
    }
    m_launched.clear();
    return ended;
}

} // namespace yrk
