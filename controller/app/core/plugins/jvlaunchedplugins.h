// The plug-in processes this controller started. A plug-in that connected ends with its close;
// one that never connected (started just before a quit, or whose controller went first) would
// wait in its "Cannot connect" box with nobody there, and one detached as not responding may
// never look at its link again. At the controller's end, whatever it started and is still
// running after a grace is ended, so that no process of a finished session stays behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <vector>

namespace yrk
{

class JVLaunchedPlugins
{
public:
    // A process just started by this one (a child: only children are ever signalled). Those
    // noted before that have ended are forgotten.
    void Add(pid_t pid);

    // Waits at most `grace` for the processes started to end by themselves, then sends SIGTERM
    // to those still running; returns them. Polls, so a session whose plug-ins all went costs
    // nothing.
    std::vector<pid_t> EndLeftOvers(std::chrono::milliseconds grace);

    // True while `pid` is a running child of this process (not ended, not a zombie; a number the
    // system gave to another process meanwhile is not ours).
    static bool IsRunningChild(pid_t pid);

private:
    std::vector<pid_t> m_pids;
};

} // namespace yrk
