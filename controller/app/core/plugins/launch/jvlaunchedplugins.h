// The plug-in processes this controller started. A plug-in that connected ends with its close;
// one that never connected (started just before a quit, or whose controller went first) would
// wait in its "Cannot connect" box with nobody there, and one detached as not responding may
// never look at its link again, or be stopped (SIGSTOP) or stuck. At the controller's end,
// whatever it started and is still running after a grace is told to end, and what still runs
// after a second grace is killed, so that no process of a finished session stays behind.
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

    struct Ended
    {
        std::vector<pid_t> terminated; // still running after the grace: SIGTERM (and SIGCONT)
        std::vector<pid_t> killed;     // still running after the second grace: SIGKILL
    };
    // Waits at most `grace` for the processes started to end by themselves; sends SIGTERM and
    // SIGCONT (a stopped process acts on nothing else) to those still running, waits at most
    // `termGrace` for them, and sends SIGKILL to what still runs. Only processes that are still
    // the very children noted are signalled: one that ended and was waited for has given its
    // number back, and the system may have given it to another child since. Polls, so a session
    // whose plug-ins all went costs nothing; never waits longer than the two graces.
    Ended EndLeftOvers(std::chrono::milliseconds grace, std::chrono::milliseconds termGrace);

    // True while `pid` is a running child of this process (not ended, not a zombie; a number
    // that is no child's, or whose child was waited for, is not). The number alone: the
    // processes noted by Add are looked at through their own descriptors.
    static bool IsRunningChild(pid_t pid);

    // The process was found at the other end of a connection to the plug-in server.
    void MarkConnected(pid_t pid);
    // The numbers of the processes started that still run and have not connected yet: those a
    // new connection may come from (a plug-in connects once).
    std::vector<pid_t> GetWaiting() const;

private:
    // One process started: its number and a descriptor of the process itself (a pidfd), which
    // names that process and no other, even once its number is given to another one.
    class Launched
    {
    public:
        Launched(pid_t pid, int fd) : m_pid(pid), m_fd(fd) {}
        ~Launched();
        Launched(Launched&& other) noexcept;
        Launched& operator=(Launched&& other) noexcept;
        Launched(const Launched&) = delete;
        Launched& operator=(const Launched&) = delete;

        pid_t GetPid() const { return m_pid; }
        bool HasConnected() const { return m_connected; }
        void SetConnected() { m_connected = true; }
        // Still our child and running (or stopped); not ended, not waited for.
        bool IsRunning() const;
        void Signal(int signal) const;

    private:
        pid_t m_pid;
        int m_fd;
        bool m_connected = false;
    };
    // Keeps only those still running.
    void ForgetEnded();
    // Polls until none runs or the time has passed.
    void WaitForEnd(std::chrono::milliseconds time);

    std::vector<Launched> m_launched;
};

} // namespace yrk
