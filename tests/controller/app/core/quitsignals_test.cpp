// The quit signals: once the handlers are in, SIGTERM, SIGINT and SIGHUP end nothing by
// themselves; each is noted, in order, for the GUI thread to take.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>

#include "controller/app/core/startup/jvquitsignals.h"

using yrk::JVQuitSignals;

TEST(QuitSignals, EachSignalIsNotedInsteadOfEndingTheProcess)
{
    EXPECT_EQ(JVQuitSignals::GetReadFd(), -1);
    EXPECT_TRUE(JVQuitSignals::Take().empty());
    ASSERT_TRUE(JVQuitSignals::Install());
    ASSERT_TRUE(JVQuitSignals::Install()) << "a second call changes nothing";
    EXPECT_TRUE(JVQuitSignals::Take().empty());

    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(::raise(SIGINT), 0);
    ASSERT_EQ(::raise(SIGHUP), 0);
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(JVQuitSignals::Take(), (std::vector<int>{SIGTERM, SIGINT, SIGHUP, SIGTERM}));
    EXPECT_TRUE(JVQuitSignals::Take().empty()) << "each is taken once";

    // The pipe goes to none of the programs the controller starts.
    const int fd = JVQuitSignals::GetReadFd();
    ASSERT_GE(fd, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
}
