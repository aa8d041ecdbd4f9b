// The processes a controller started are ended with its session: only its own children that
// still run, never a process whose number it merely remembers; a stopped one, or one that does
// not end on SIGTERM, is ended all the same. A start counts as on its way (a click again does not
// repeat it) until a plug-in registers, its process ends or a bound time has passed.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "controller/app/core/plugins/launch/jvlaunchedplugins.h"
#include "controller/app/core/plugins/launch/jvpluginstart.h"
#include "tests/support/waitscale.h"

using yrk::JVLaunchedPlugins;

namespace
{

enum class Child
{
    Waits,       // pause()
    Ends,        // _exit(0) at once
    IgnoresTerm, // SIGTERM ignored, then pause()
};

// Returns once the child has set itself up (a stubborn one ignores SIGTERM by then).
pid_t StartChild(Child kind)
{
    int ready[2];
    if (::pipe(ready) != 0)
    {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        if (kind == Child::IgnoresTerm)
        {
            ::signal(SIGTERM, SIG_IGN);
        }
        const char one = 1;
        [[maybe_unused]] const ssize_t written = ::write(ready[1], &one, 1);
        if (kind != Child::Ends)
        {
            for (;;)
            {
                ::pause();
            }
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    char one = 0;
    if (pid > 0 &&
        (::poll(&wait, 1, yrk::test::ScaledMs(10000)) != 1 || ::read(ready[0], &one, 1) != 1))
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(ready[0]);
        return -1;
    }
    ::close(ready[0]);
    return pid;
}

// The child's status once it has ended; -1 when it still runs after the time (it is then
// killed and waited for, so that no test leaves a process behind).
int StatusWithin(pid_t pid, std::chrono::milliseconds time)
{
    const auto deadline = yrk::test::DeadlineIn(time);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (::waitpid(pid, &status, WNOHANG) == pid)
        {
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

bool EndedBy(int status, int signal)
{
    return status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

} // namespace

TEST(LaunchedPlugins, OnlyItsOwnChildrenStillRunningAreEndedStoppedOrNot)
{
    const pid_t running = StartChild(Child::Waits);
    const pid_t stopped = StartChild(Child::Waits);
    const pid_t stubborn = StartChild(Child::IgnoresTerm);
    const pid_t ended = StartChild(Child::Ends);
    ASSERT_GT(running, 0);
    ASSERT_GT(stopped, 0);
    ASSERT_GT(stubborn, 0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
    // The one that ended stays a zombie until it is waited for: it has ended all the same.
    for (int i = 0; i < 500 && JVLaunchedPlugins::IsRunningChild(ended); ++i)
    {
        ::usleep(10000);
    }
    EXPECT_FALSE(JVLaunchedPlugins::IsRunningChild(ended));
    EXPECT_TRUE(JVLaunchedPlugins::IsRunningChild(running));
    EXPECT_TRUE(JVLaunchedPlugins::IsRunningChild(stopped));
    EXPECT_FALSE(JVLaunchedPlugins::IsRunningChild(::getppid())) << "not a child";
    EXPECT_FALSE(JVLaunchedPlugins::IsRunningChild(1));

    JVLaunchedPlugins launched;
    for (pid_t pid : {running, stopped, stubborn, ended, ::getppid(), pid_t(1), pid_t(0)})
    {
        launched.Add(pid);
    }
    const auto started = std::chrono::steady_clock::now();
    const JVLaunchedPlugins::Ended result =
        launched.EndLeftOvers(std::chrono::milliseconds(50), std::chrono::milliseconds(300));
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              yrk::test::Scaled(std::chrono::seconds(2)))
        << "no wait beyond the two graces";
    EXPECT_EQ(result.terminated, (std::vector<pid_t>{running, stopped, stubborn}));
    EXPECT_EQ(result.killed, std::vector<pid_t>{stubborn});

    const std::chrono::seconds bound(10);
    EXPECT_TRUE(EndedBy(StatusWithin(running, bound), SIGTERM));
    EXPECT_TRUE(EndedBy(StatusWithin(stopped, bound), SIGTERM)) << "continued to take it";
    EXPECT_TRUE(EndedBy(StatusWithin(stubborn, bound), SIGKILL));
    int status = 0;
    ASSERT_EQ(::waitpid(ended, &status, 0), ended);
    EXPECT_TRUE(WIFEXITED(status));
    const JVLaunchedPlugins::Ended again =
        launched.EndLeftOvers(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    EXPECT_TRUE(again.terminated.empty() && again.killed.empty()) << "each is ended once";
}

// A plug-in that ended and was waited for (by the toolkit, as it waits for every child it
// started) gives its number back; another child may get it. That child is not the plug-in and
// is left alone. The number is handed out again through the kernel's "last pid" of this pid
// namespace, which needs the right to set it: elsewhere the case cannot be made and is skipped.
TEST(LaunchedPlugins, ANumberGivenToAnotherChildIsNotSignalled)
{
    const pid_t plugin = StartChild(Child::Waits);
    ASSERT_GT(plugin, 0);
    JVLaunchedPlugins launched;
    launched.Add(plugin);
    ::kill(plugin, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(plugin, &status, 0), plugin);

    pid_t other = -1;
    for (int attempt = 0; attempt < 5 && other != plugin; ++attempt)
    {
        if (other > 0)
        {
            ::kill(other, SIGKILL);
            ::waitpid(other, &status, 0);
        }
        std::ofstream last("/proc/sys/kernel/ns_last_pid");
        last << (plugin - 1) << std::flush;
        if (!last)
        {
            break;
        }
        last.close();
        other = StartChild(Child::Waits);
    }
    if (other != plugin)
    {
        if (other > 0)
        {
            ::kill(other, SIGKILL);
            ::waitpid(other, &status, 0);
        }
        GTEST_SKIP() << "the number of an ended child cannot be handed out again here";
    }
    ASSERT_TRUE(JVLaunchedPlugins::IsRunningChild(other)) << "a running child of ours";
    const JVLaunchedPlugins::Ended result =
        launched.EndLeftOvers(std::chrono::milliseconds(0), std::chrono::milliseconds(100));
    EXPECT_TRUE(result.terminated.empty() && result.killed.empty());
    EXPECT_EQ(StatusWithin(other, std::chrono::milliseconds(200)), -1) << "still running";
}

TEST(StartingPlugins, AStartIsOnItsWayUntilItsOwnProcessRegistersEndsOrTheBoundHasPassed)
{
    using yrk::JVStartingPlugins;
    using namespace std::chrono_literals;
    const JVStartingPlugins::Clock::time_point t0{};
    const auto bound = JVStartingPlugins::Bound;
    // "a" started (process 1) at t0, "b" (process 2) a second later; then the event, then the
    // question at the time given.
    const struct
    {
        const char* what;
        std::function<void(JVStartingPlugins&, std::set<pid_t>&)> event;
        std::chrono::seconds at;
        bool a, b;
    } cases[] = {
        {"nothing yet", [](auto&, auto&) {}, 2s, true, true},
        {"a registers", [&](auto& s, auto&) { s.Registered(1, t0 + 2s); }, 2s, false, true},
        {"b registers first: its own start ends, not the oldest",
         [&](auto& s, auto&) { s.Registered(2, t0 + 2s); }, 2s, true, false},
        {"both register",
         [&](auto& s, auto&)
         {
             s.Registered(2, t0 + 2s);
             s.Registered(1, t0 + 2s);
         },
         2s, false, false},
        {"a client not started here, or another process, ends no start",
         [&](auto& s, auto&)
         {
             s.Registered(0, t0 + 2s);
             s.Registered(7, t0 + 2s);
         },
         2s, true, true},
        {"a's process ended", [](auto&, auto& running) { running.erase(1); }, 2s, false, true},
        {"a's bound has passed", [](auto&, auto&) {}, bound, false, true},
        {"b's too", [](auto&, auto&) {}, bound + 1s, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::set<pid_t> running = {1, 2};
        JVStartingPlugins starting([&](pid_t pid) { return running.count(pid) > 0; });
        starting.Started("a", 1, t0);
        starting.Started("b", 2, t0 + 1s);
        c.event(starting, running);
        EXPECT_EQ(starting.IsStarting("a", t0 + c.at), c.a);
        EXPECT_EQ(starting.IsStarting("b", t0 + c.at), c.b);
        EXPECT_FALSE(starting.IsStarting("c", t0 + c.at));
    }
    // A start that failed is not on its way.
    JVStartingPlugins starting([](pid_t) { return true; });
    starting.Started("a", -1, t0);
    EXPECT_FALSE(starting.IsStarting("a", t0));
}
