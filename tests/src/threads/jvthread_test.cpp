/*
 * Takes JVThread through its life: create, run, stop, wait and delete, with bodies that return at
 * once, poll the stop flag, throw or block on a semaphore. What Entry() returns comes back through
 * Wait(), which gives -1 for a body that never ran or that threw. Atomics carry what a body saw
 * over to the test's thread. The last test sets up shared memory with an owner and a plug-in side,
 * so that a thread can be deleted while its body sleeps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "src/shm/jvshm.h"
#include "src/threads/jvthread.h"
#include "tests/src/shm/shm_test_support.h"
#include "tests/support/waitscale.h"

namespace yrk
{
namespace
{

// Tries the condition about once a millisecond and gives up when the deadline has passed. It runs
// in the caller's thread, so it should read only atomics or calls that are fit for use across
// threads.
template <typename F> bool Eventually(F condition)
{
    auto end = yrk::test::DeadlineIn(std::chrono::seconds(30));
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class Returns : public JVThread
{
public:
    explicit Returns(int result) : m_result(result) {}
    // Starts as true, so finding it false later proves both that the body ran and that no stop was
    // asked for by then.
    std::atomic<bool> sawStop{true};

protected:
    int Entry() override
    {
        sawStop = IsStopRequested();
        return m_result;
    }

private:
    int m_result;
};

class Polls : public JVThread
{
public:
    std::atomic<int> rounds{0};

protected:
    int Entry() override
    {
        while (!IsStopRequested())
        {
            ++rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 17;
    }
};

class Throws : public JVThread
{
protected:
    int Entry() override { throw std::runtime_error("body failed"); }
};

TEST(JVThread, ThreadThatNeverRanNeitherWaitsNorBlocks)
{
    {
        Returns never(5);
        // With no thread created, Wait() must answer at once instead of blocking, and Stop() must
        // find nothing to end.
        EXPECT_EQ(never.Wait(), -1);
        never.Stop();
        EXPECT_FALSE(never.IsRunning());
    }
    {
        Returns created(5);
        ASSERT_EQ(created.Create(), wxTHREAD_NO_ERROR);
        created.Stop();
        EXPECT_EQ(created.Wait(), -1);
    } // the destructor ends and joins the created thread; the body never ran
    Returns runWithoutCreate(5);
    // Run() without Create() must report an error, and the object then counts as never run.
    EXPECT_NE(runWithoutCreate.Run(), wxTHREAD_NO_ERROR);
    EXPECT_EQ(runWithoutCreate.Wait(), -1);
}

TEST(JVThread, BodyThatReturnsByItselfGivesItsResultToEveryLaterWait)
{
    Returns t(42);
    ASSERT_EQ(t.Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(t.Run(), wxTHREAD_NO_ERROR);
    EXPECT_TRUE(t.IsRunning());
    EXPECT_EQ(t.Wait(), 42);
    EXPECT_TRUE(t.HasFinished());
    EXPECT_FALSE(t.sawStop);
    EXPECT_EQ(t.Run(), wxTHREAD_RUNNING) << "a thread object runs once";
    // Stopping a finished thread, even twice, sets the flag but must leave the stored result at
    // 42.
    t.Stop();
    t.Stop();
    EXPECT_TRUE(t.IsStopRequested());
    EXPECT_EQ(t.Wait(), 42);
}

TEST(JVThread, StopEndsABodyThatPollsTheFlag)
{
    Polls t;
    EXPECT_FALSE(t.IsStopRequested());
    ASSERT_EQ(t.Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(t.Run(), wxTHREAD_NO_ERROR);
    // More than two rounds show that the body is looping before it is told to stop.
    ASSERT_TRUE(Eventually([&] { return t.rounds > 2; }));
    EXPECT_FALSE(t.HasFinished());
    t.Stop();
    // Stop() returns only after the body has ended, so no wait is needed before this check.
    EXPECT_TRUE(t.HasFinished());
    EXPECT_EQ(t.Wait(), 17);
    int after = t.rounds;
    // A body still alive would add a round about every millisecond, so 20 ms are enough to show
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(t.rounds, after);
}

TEST(JVThread, ExceptionInTheBodyBecomesTheResult)
{
    Throws t;
    ASSERT_EQ(t.Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(t.Run(), wxTHREAD_NO_ERROR);
    EXPECT_EQ(t.Wait(), -1);
}

// Like a plug-in's fetch thread: the body waits on its "_r" semaphore, where
// it cannot see the stop flag. Its own stop wakes it, and its destructor
// calls that stop, so deleting it while it waits returns and leaves no body
// running on a half-destroyed object.
class WaitsOnSemaphore : public JVThread
{
public:
    explicit WaitsOnSemaphore(wxSHM& shm) : m_shm(shm) {}
    ~WaitsOnSemaphore() override { StopFetch(); }

    void StopFetch()
    {
        // The order matters: the flag is set before the post, so the woken body sees it and
        // leaves. Stop() comes last because it waits for the body, which would otherwise still be
        // asleep.
        m_stop = true;
        m_shm.PostForPlugin();
        Stop();
    }

    std::atomic<bool> waiting{false};
    std::atomic<int> rows{0};
    // Lives outside the object so that it can be read after the delete. It must be set before
    // Run(), since the body writes through it without a check.
    std::atomic<bool>* ended = nullptr;

protected:
    int Entry() override
    {
        for (;;)
        {
            waiting = true;
            // A wake-up means either a turn to fetch or a stop; the flag, read after the wait,
            // tells them apart. A failed wait ends the body too.
            if (!m_shm.WaitForController() || m_stop)
                break;
            ++rows;
            m_shm.PostForController();
        }
        *ended = true;
        return 0;
    }

private:
    wxSHM& m_shm;
    std::atomic<bool> m_stop{false};
};

TEST(JVThread, DerivedThreadDeletedWhileItsBodyWaitsStopsItself)
{
    // Declared first, so the names are set before the shared memory is opened and leftovers are
    // removed after both sides have closed.
    test::ShmNames names;
    wxSHM owner(true);
    ASSERT_TRUE(owner.Allocate(JVShmLayout::Size));
    ASSERT_EQ(owner.AllocAllSemaphores(1), 0);
    wxSHM plugin(false);
    ASSERT_TRUE(plugin.ConnectSemaphores(0));

    std::atomic<bool> ended{false};
    auto* t = new WaitsOnSemaphore(plugin);
    t->ended = &ended;
    ASSERT_EQ(t->Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(t->Run(), wxTHREAD_NO_ERROR);
    // This wait succeeds before the body has posted anything, so the slot starts out free. The
    // post after it gives the body its turn for exactly one row.
    ASSERT_TRUE(owner.WaitForPlugin(0));
    owner.PostForPlugin(0);
    ASSERT_TRUE(Eventually([&] { return t->rows == 1; }));
    ASSERT_TRUE(owner.WaitForPlugin(0)); // the body released its slot and waits again
    ASSERT_TRUE(Eventually([&] { return t->waiting.load(); }));

    // Deleting returns only once the body is over. Should it hang, the test
    // fails and frees the body itself rather than waiting for ever.
    std::atomic<bool> deleted{false};
    // The delete runs in a thread of its own so that this one can time it.
    std::thread deleter(
        [&]
        {
            delete t;
            deleted = true;
        });
    if (!Eventually([&] { return deleted.load(); }))
    {
        ADD_FAILURE() << "deleting the thread object blocked on its waiting body";
        plugin.PostForPlugin();
    }
    deleter.join();
    EXPECT_TRUE(ended);
}

} // namespace
} // namespace yrk
