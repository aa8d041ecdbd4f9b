// The processes a controller started are ended with its session: only its own children that
// still run, never a process whose number it merely remembers.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "controller/app/core/plugins/jvlaunchedplugins.h"

using yrk::JVLaunchedPlugins;

namespace
{

pid_t StartChild(bool waitForever)
{
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        if (waitForever)
        {
            ::pause();
        }
        ::_exit(0);
    }
    return pid;
}

TEST(LaunchedPlugins, OnlyItsOwnChildrenStillRunningAreTerminated)
{
    const pid_t running = StartChild(true);
    const pid_t ended = StartChild(false);
    ASSERT_GT(running, 0);
    ASSERT_GT(ended, 0);
    // The one that ended stays a zombie until it is waited for: it has ended all the same.
    for (int i = 0; i < 500 && JVLaunchedPlugins::IsRunningChild(ended); ++i)
    {
        ::usleep(10000);
    }
    EXPECT_FALSE(JVLaunchedPlugins::IsRunningChild(ended));
    EXPECT_TRUE(JVLaunchedPlugins::IsRunningChild(running));
    EXPECT_FALSE(JVLaunchedPlugins::IsRunningChild(::getppid())) << "not a child";
    EXPECT_FALSE(JVLaunchedPlugins::IsRunningChild(1));

    JVLaunchedPlugins launched;
    launched.Add(running);
    launched.Add(ended);
    launched.Add(::getppid());
    launched.Add(1);
    launched.Add(0);
    EXPECT_EQ(launched.EndLeftOvers(std::chrono::milliseconds(50)), std::vector<pid_t>{running});
    int status = 0;
    ASSERT_EQ(::waitpid(running, &status, 0), running);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    ASSERT_EQ(::waitpid(ended, &status, 0), ended);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(launched.EndLeftOvers(std::chrono::milliseconds(0)), std::vector<pid_t>{})
        << "each is ended once";
}

} // namespace
