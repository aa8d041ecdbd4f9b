// The shared memory between real processes: this test program is the
// controller's writer, jv_shm_peer plays the plug-ins and other controllers.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <vector>

#include "src/shm/jvshm.h"
#include "tests/src/shm/shm_test_support.h"

namespace yrk
{
namespace
{
using test::Peer;
using Clock = std::chrono::steady_clock;

// Row t holds t * 1000 + k, the same formula the reader peer checks against: row 2 is 2000, 2001,
// 2002 and so on. These whole numbers are exact in a double, so the peer can compare with != and
// needs no tolerance. Change the formula on both sides together.
std::vector<double> RowValues(uint32_t t, uint32_t n)
{
    std::vector<double> v(n);
    for (uint32_t k = 0; k < n; ++k)
        v[k] = double(t) * 1000.0 + double(k);
    return v;
}

// Waits for a plug-in the way the controller does, but lets a busy machine
// take longer than one time-out: this test is about what arrives, not when.
bool WaitPatiently(wxSHM& shm, unsigned i, int& timeouts)
{
    // Only a time-out earns another round; a different error ends the wait at once, because
    // repeating would not cure it. The count is added to the caller's total, so it runs on across
    // rows and readers.
    for (int round = 0; round < 60; ++round)
    {
        if (shm.WaitForPlugin(i))
            return true;
        if (shm.GetLastWaitError() != ETIMEDOUT)
            return false;
        ++timeouts;
    }
    return false;
}

TEST(ShmProcesses, ThreeReadersTakeEveryRowOnceInOrderUnderLoad)
{
    test::ShmNames names;
    const uint32_t rows = 100000, values = 10;
    {
        // The inner scope destroys the owner before the check for leftover names at the end of the
        // test.
        wxSHM shm(true);
        ASSERT_TRUE(shm.Allocate(JVShmLayout::Size));
        int k0 = shm.AllocAllSemaphores(3);
        ASSERT_GE(k0, 0);
        ASSERT_TRUE(shm.SetValueCount(values));

        std::vector<Peer> load;
        for (int i = 0; i < 2; ++i)
        {
            // Reading the peer's line makes sure the load is really running before the first row
            // is written.
            load.push_back(Peer::Start({"spin"}));
            ASSERT_EQ(load.back().ReadLine(), "spinning");
        }
        std::vector<Peer> readers;
        for (unsigned i = 0; i < 3; ++i)
        {
            // The writer addresses a pair by its position i, the reader by its number k0 + i. The
            // last argument 0 means no stall, since the reader counts its rows from 1.
            readers.push_back(Peer::Start({"reader", std::to_string(k0 + int(i)),
                                           std::to_string(rows), std::to_string(values), "0"}));
            ASSERT_GT(readers.back().pid, 0);
        }
        for (Peer& r : readers)
            ASSERT_EQ(r.ReadLine(), "ready");

        int timeouts = 0;
        for (uint32_t t = 1; t <= rows; ++t)
        {
            // All three waits come before the write, so row t is written only after each reader
            // has released row t - 1. The first round passes without a release, because the
            // semaphore waited on here starts free.
            for (unsigned i = 0; i < 3; ++i)
                ASSERT_TRUE(WaitPatiently(shm, i, timeouts)) << "row " << t << " reader " << i;
            std::vector<double> v = RowValues(t, values);
            ASSERT_TRUE(shm.WriteRow(t, v.data(), values));
            for (unsigned i = 0; i < 3; ++i)
                shm.PostForPlugin(i);
        }
        for (Peer& r : readers)
        {
            // The exit status carries the reader's verdict: it is 0 only if each row arrived with
            // the expected stamp and values, while 2 to 5 tell at which step it gave up.
            int status = r.WaitExit();
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        if (timeouts)
            std::printf("(the busy machine made %d waits time out)\n", timeouts);
        shm.FreeAllSemaphores();
    }
    EXPECT_TRUE(names.Leftovers().empty());
}

TEST(ShmProcesses, ReaderThatStopsTakingRowsEndsTheWritersWaitAfterAboutOneSecond)
{
    test::ShmNames names;
    wxSHM shm(true);
    ASSERT_TRUE(shm.Allocate(JVShmLayout::Size));
    int k0 = shm.AllocAllSemaphores(1);
    ASSERT_GE(k0, 0);
    ASSERT_TRUE(shm.SetValueCount(3));
    // The reader is asked for 100 rows but stalls at row 5, after checking it and before releasing
    // it.
    Peer reader = Peer::Start({"reader", std::to_string(k0), "100", "3", "5"});
    ASSERT_EQ(reader.ReadLine(), "ready");

    int timeouts = 0;
    for (uint32_t t = 1; t <= 5; ++t)
    {
        ASSERT_TRUE(WaitPatiently(shm, 0, timeouts));
        std::vector<double> v = RowValues(t, 3);
        ASSERT_TRUE(shm.WriteRow(t, v.data(), 3));
        shm.PostForPlugin(0);
    }
    ASSERT_EQ(reader.ReadLine(), "stalled"); // it holds row 5 and never lets go
    Clock::time_point start = Clock::now();
    // This calls the plain wait, not WaitPatiently, which would repeat the time-out up to 60
    // times.
    EXPECT_FALSE(shm.WaitForPlugin(0));
    double waited = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(shm.GetLastWaitError(), ETIMEDOUT);
    // The lower bound leaves a little slack under one second; the upper one is wide, so that a
    // busy machine waking the test late does not fail it.
    EXPECT_GE(waited, 0.95);
    EXPECT_LT(waited, 5.0);
}

TEST(ShmProcesses, SecondOwnerIsRefusedWhileTheFirstLivesAndTakesOverAfterItWasKilled)
{
    test::ShmNames names;
    {
        Peer first = Peer::Start({"owner", "2"});
        ASSERT_EQ(first.ReadLine(), "owner");

        wxSHM second(true);
        EXPECT_FALSE(second.Allocate(JVShmLayout::Size));
        EXPECT_EQ(second.AllocAllSemaphores(2), -1); // restricted: no pairs of its own

        // SIGKILL cannot be caught, so no destructor or other clean-up runs in the first owner.
        first.Kill(SIGKILL);
        // The dead owner left its memory and its pairs behind.
        EXPECT_TRUE(names.Exists("SHM"));
        // Each pair has two semaphore names, so 1 + 2 * 2 = 5.
        EXPECT_EQ(names.Leftovers().size(), 5u) << "the memory and two pairs";

        // The same object that was refused above tries again; a refusal does not make it unusable.
        ASSERT_TRUE(second.Allocate(JVShmLayout::Size));
        EXPECT_EQ(second.AllocAllSemaphores(2), 0); // the stale pairs were replaced
        ASSERT_TRUE(second.SetValueCount(1));

        // A plug-in reaches the new owner through the old names.
        wxSHM plugin(false);
        ASSERT_TRUE(plugin.Connect());
        ASSERT_TRUE(plugin.ConnectSemaphores(1));
        // The fresh pair's semaphore starts free, so this returns before the plug-in has released
        // anything.
        ASSERT_TRUE(second.WaitForPlugin(1));
        double v = 42.0;
        ASSERT_TRUE(second.WriteRow(7, &v, 1));
        second.PostForPlugin(1);
        ASSERT_TRUE(plugin.WaitForController());
        uint64_t stamp = 0;
        double got = 0;
        ASSERT_TRUE(plugin.ReadTimeStamp(stamp));
        ASSERT_TRUE(plugin.ReadValues(0, 1, &got));
        EXPECT_EQ(stamp, 7u);
        EXPECT_EQ(got, 42.0);

        // A third controller meets a living owner again.
        Peer third = Peer::Start({"owner", "1"});
        // The peer prints this when its Allocate or its semaphore set-up fails, so it must run
        // while second still holds the memory.
        EXPECT_EQ(third.ReadLine(), "refused");
        second.FreeAllSemaphores();
    }
    EXPECT_TRUE(names.Leftovers().empty());
}

} // namespace
} // namespace yrk
