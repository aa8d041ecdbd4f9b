// The device tools' events, sender, worker threads and byte buffer: what a window receives
// from a worker, in which order, and how a worker ends.
#include "controller/device/tools/datastring.h"
#include "controller/device/tools/yrkeventqueue.h"
#include "controller/device/tools/yrkeventsource.h"
#include "controller/device/tools/yrkthread.h"

#include <gtest/gtest.h>

#include <wx/init.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace yrk;

namespace
{

// Every event queued so far, without waiting for more.
std::vector<std::unique_ptr<YRKEvent>> Drain(YRKEventQueue& queue, long waitMs = 0)
{
    // Ends at the first empty pointer from Next. The wait applies to each call, not to the whole
    // drain; with 0 the events must have been posted before, so the tests join or wait for their
    // workers first.
    std::vector<std::unique_ptr<YRKEvent>> events;
    while (auto event = queue.Next(waitMs))
        events.push_back(std::move(event));
    return events;
}

// A worker whose body the test gives.
class TestThread : public Thread
{
public:
    // With a handler the thread makes its own sender; the constructor below shares one that the
    // caller owns and that has to outlive the thread.
    TestThread(std::function<int(TestThread&)> body, wxEvtHandler* target)
        : Thread(nullptr, target), m_body(std::move(body))
    {
    }
    TestThread(std::function<int(TestThread&)> body, YRKEventSender* sender)
        : Thread(nullptr, sender), m_body(std::move(body))
    {
    }
    // The worker has to end here and not in the base destructor: by then m_body, which Entry is
    // still running, would already be destroyed.
    ~TestThread() override
    {
        if (IsRunning())
            Delete();
    }
    using Thread::Sender;

protected:
    // A returned value becomes the exit code, unless the body ends earlier through Exit or an
    // exception.
    int Entry() override { return m_body(*this); }

private:
    std::function<int(TestThread&)> m_body;
};

// Sets the flag when its scope is left, also by unwinding, which shows that the destructors of a
// body ended by Exit were run.
struct Flag
{
    std::atomic<bool>& set;
    ~Flag() { set = true; }
};

} // namespace

TEST(YRKEventSender, PostsCopiesWithTheirFieldsAndNothingWithoutTarget)
{
    YRKEventSender orphan;
    // Without a handler a post is refused with -1 and nothing is kept for later: the queue set
    // next receives only the four posts after it.
    EXPECT_EQ(orphan.Post(3, "x", YRKEVT_MESSAGE), -1);

    YRKEventQueue queue;
    EXPECT_EQ(orphan.SetHandler(&queue), 0);
    const DeviceData found("YRK,VXM240,4711,1.180", "/dev/ttyS0", 115200, INTERFACE_SERIAL);
    ASSERT_TRUE(found.IsValid());
    EXPECT_EQ(orphan.PostDeviceFound(1, "", found, 77, 1), 0);
    EXPECT_EQ(orphan.PostStatus(1005, YRK_STATUS_NOCHANGE, 77, 1), 0);
    EXPECT_EQ(orphan.PostSearchDone(2, "devices found"), 0);
    EXPECT_EQ(orphan.PostMessage(-1, wxString::FromUTF8("Fehler \xc3\xa4")), 0);

    auto events = Drain(queue);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0]->GetEventType(), YRKEVT_DEVICE_FOUND);
    EXPECT_TRUE(events[0]->GetDeviceData().IsValid());
    EXPECT_EQ(events[0]->GetDeviceData().GetSerialNumber(), "4711");
    EXPECT_EQ(events[0]->GetThreadId(), 77);
    EXPECT_EQ(events[0]->GetUserValue(), 1);
    // Status, search-done and message events are about no instrument: the valid flag goes,
    // the other fields stay as the last post left them.
    EXPECT_EQ(events[1]->GetEventType(), YRKEVT_STATUS);
    EXPECT_EQ(events[1]->GetValue(), 1005);
    EXPECT_EQ(events[1]->GetText(), "$$nochange$$");
    EXPECT_FALSE(events[1]->GetDeviceData().IsValid());
    EXPECT_EQ(events[1]->GetDeviceData().GetSerialNumber(), "4711");
    EXPECT_EQ(events[2]->GetEventType(), YRKEVT_SEARCH_DONE);
    EXPECT_EQ(events[2]->GetValue(), 2);
    // The 77 of the post before is not left over: a call without ids sets 0.
    EXPECT_EQ(events[2]->GetThreadId(), 0);
    EXPECT_EQ(events[3]->GetEventType(), YRKEVT_MESSAGE);
    EXPECT_EQ(events[3]->GetValue(), -1);
    EXPECT_EQ(events[3]->GetText(), wxString::FromUTF8("Fehler \xc3\xa4"));

    // The queue holds copies: a clone keeps every field of its own.
    std::unique_ptr<YRKEvent> clone(static_cast<YRKEvent*>(events[0]->Clone()));
    // Destroys the originals, so what the clone gives below must be its own.
    events.clear();
    EXPECT_EQ(clone->GetDeviceData().GetPort(), "/dev/ttyS0");
    EXPECT_NE(wxClassInfo::FindClass("YRKEvent"), nullptr);
}

TEST(YRKEventSender, OneSenderSharedByManyThreadsLosesAndMixesNothing)
{
    YRKEventQueue queue;
    YRKEventSender shared(&queue);
    constexpr int kThreads = 8, kPosts = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&shared, t]
            {
                // The thread's number goes out three times, in the text, as thread id and as user
                // value, so a mix of two posts shows as a mismatch.
                for (int n = 0; n < kPosts; ++n)
                    shared.PostMessage(n, wxString::Format("%d:%d", t, n), t, t);
            });
    // Joined before the queue is read: Next(0) does not wait and would end the loop at a moment
    // when the queue is empty but threads are still posting.
    for (auto& thread : threads)
        thread.join();
    // A missing entry starts at 0, the first value of each thread. A lost, doubled or overtaken
    // post breaks the sequence of that thread.
    std::map<int, int> next;
    size_t count = 0;
    while (auto event = queue.Next(0))
    {
        ++count;
        const int t = event->GetThreadId();
        // Filled and queued as one step: the text, value and ids of one post stay together,
        // and the posts of one thread arrive in their order.
        EXPECT_EQ(event->GetUserValue(), t);
        EXPECT_EQ(event->GetText(), wxString::Format("%d:%d", t, event->GetValue()));
        EXPECT_EQ(event->GetValue(), next[t]++);
    }
    EXPECT_EQ(count, size_t(kThreads * kPosts));
}

TEST(YRKEventSource, PostsMessagesOnceItHasATarget)
{
    YRKEventSource source;
    // -1 reports the missing target; the 0 of the second call reports success and is not the
    // posted value.
    EXPECT_EQ(source.PostMessage(2, "a"), -1);
    YRKEventQueue queue;
    source.SetHandler(&queue);
    EXPECT_EQ(source.GetHandler(), &queue);
    EXPECT_EQ(source.PostMessage(0, "b"), 0);
    auto events = Drain(queue);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->GetEventType(), YRKEVT_MESSAGE);
    EXPECT_EQ(events[0]->GetValue(), 0);
    EXPECT_EQ(events[0]->GetThreadId(), 0);
    EXPECT_EQ(events[0]->GetUserValue(), 0);
}

TEST(Thread, ExitUnwindsTheBodyAndPostsOneStartAndOneExit)
{
    YRKEventQueue queue;
    // Both flags are declared before the worker, whose body refers to them, so they outlive it.
    std::atomic<bool> destroyed{false};
    std::atomic<bool> after{false};
    TestThread worker(
        [&](TestThread& self)
        {
            Flag guard{destroyed};
            self.Sender().PostStatus(40, "half", self.GetThreadId(), self.GetUserValue());
            self.Exit(-12, "given up");
            // Reached only if Exit returned; the return below would then make the exit code 0
            // instead of -12.
            after = true;
            return 0;
        },
        &queue);
    // Set before Run so that the start event already carries the 3.
    worker.SetUserValue(3);
    ASSERT_EQ(worker.Run(), 0);
    const int id = worker.GetThreadId();
    EXPECT_NE(id, 0);
    // Wait's 0 says that the thread was waited for; the body's own result is read with
    // GetExitCode.
    EXPECT_EQ(worker.Wait(), 0);
    EXPECT_TRUE(destroyed) << "Exit unwinds: the body's destructors ran";
    EXPECT_FALSE(after) << "Exit does not return";
    EXPECT_TRUE(worker.HasExited());
    EXPECT_EQ(worker.GetExitCode(), -12);

    auto events = Drain(queue);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]->GetEventType(), YRKEVT_THREAD_START);
    EXPECT_EQ(events[0]->GetValue(), 0);
    EXPECT_EQ(events[0]->GetText(), "");
    EXPECT_EQ(events[0]->GetUserValue(), 3);
    EXPECT_EQ(events[1]->GetEventType(), YRKEVT_STATUS);
    EXPECT_EQ(events[2]->GetEventType(), YRKEVT_THREAD_EXIT);
    EXPECT_EQ(events[2]->GetValue(), -12);
    EXPECT_EQ(events[2]->GetText(), "given up");
    for (const auto& event : events)
        EXPECT_EQ(event->GetThreadId(), id);
    EXPECT_EQ(events[2]->GetUserValue(), 3);
}

TEST(Thread, NoExceptionLeavesAWorker)
{
    YRKEventQueue queue;
    // The return type has to be written out: a body that only throws would be deduced as void,
    // which does not fit a function returning int.
    TestThread worker([](TestThread&) -> int { throw std::runtime_error("database gone"); },
                      &queue);
    ASSERT_EQ(worker.Run(), 0);
    worker.Wait();
    auto events = Drain(queue);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]->GetEventType(), YRKEVT_THREAD_EXIT);
    // The exception is turned into an ordinary exit event with -1 and a text, so a window learns
    // of the end as it does after Exit.
    EXPECT_EQ(events[1]->GetValue(), -1);
    EXPECT_FALSE(events[1]->GetText().empty());
}

TEST(Thread, DeleteStopsABodyThatPollsAndWaitsForIt)
{
    YRKEventQueue queue;
    std::atomic<bool> polling{false};
    TestThread worker(
        [&](TestThread& self) -> int
        {
            polling = true;
            while (!self.TestDestroy())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            self.Exit(-1, "");
        },
        &queue);
    ASSERT_EQ(worker.Run(), 0);
    EXPECT_EQ(worker.Run(), -1) << "one run at a time";
    // Delete should meet a body that is in its loop, not one that has yet to start.
    while (!polling)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(worker.IsRunning());
    // -2 is Delete's own answer for a running worker that it stopped; the body's exit code is the
    // -1 in the exit event below.
    EXPECT_EQ(worker.Delete(), -2);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.Delete(), -1) << "the stop was requested already";
    EXPECT_EQ(worker.Wait(), -1) << "nothing left to wait for";
    auto events = Drain(queue);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]->GetValue(), -1);

    // A second run starts afresh: the stop request is cleared.
    ASSERT_EQ(worker.Run(), 0);
    EXPECT_FALSE(worker.TestDestroy());
    // The flag polling is still true from the first run, so this Delete may come before the body
    // has begun; the result has to be the same.
    EXPECT_EQ(worker.Delete(), -2);
}

TEST(Thread, NeverRunAndSharedSenders)
{
    YRKEventQueue queue;
    YRKEventSender sender(&queue);
    TestThread idle([](TestThread&) { return 0; }, &sender);
    EXPECT_FALSE(idle.IsRunning());
    EXPECT_EQ(idle.Wait(), -1);
    // Refused because nothing runs, but the stop request is recorded all the same, as the next
    // check shows. Run clears it, otherwise the run below would start with a request to stop.
    EXPECT_EQ(idle.Delete(), -1);
    EXPECT_TRUE(idle.TestDestroy()) << "the stop request stays until the next run";
    EXPECT_EQ(idle.Delete(), -1);

    // A body that returns without Exit still reports its end, with its result.
    ASSERT_EQ(idle.Run(), 0);
    EXPECT_EQ(idle.Wait(), 0);
    auto events = Drain(queue);
    // One start and one exit: the refused Wait and Delete calls before the run posted nothing.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]->GetEventType(), YRKEVT_THREAD_EXIT);
    EXPECT_EQ(events[1]->GetValue(), 0);

    // SetHandler moves the shared sender; a thread without one gets its own.
    YRKEventQueue other;
    idle.SetHandler(&other);
    EXPECT_EQ(sender.GetHandler(), &other);
    ASSERT_EQ(idle.Run(), 0);
    idle.Wait();
    EXPECT_EQ(Drain(other).size(), 2u);
    // The old queue was drained before the change, so any event here would have come from the
    // second run.
    EXPECT_EQ(Drain(queue).size(), 0u);
}

TEST(DataString, GrowsByCopiesAndTextsWithTheirZero)
{
    DataString text;
    text += "abc";
    // Three letters and the closing zero, which counts as a byte of the content. Valid indexes are
    // therefore 0 to 3, and At gives null on either side of them.
    EXPECT_EQ(text.Length(), 4);
    EXPECT_EQ(*text.At(3), '\0');
    EXPECT_EQ(text.At(4), nullptr);
    EXPECT_EQ(text.At(-1), nullptr);

    const char bytes[] = {1, 2, 3};
    DataString block(bytes, 3);
    DataString zeros(5);
    EXPECT_EQ(zeros.Length(), 5);
    EXPECT_EQ(*zeros.At(4), 0);
    // Raw bytes get no zero added: 3 + 5 = 8.
    block += zeros;
    EXPECT_EQ(block.Length(), 8);
    // Source and target are the same buffer, so growing must not release the old bytes before they
    // are copied.
    block += block;
    EXPECT_EQ(block.Length(), 16);
    // Index 9 is index 1 of the second half (9 - 8), the 2 of the three bytes.
    EXPECT_EQ(*block.At(9), 2);

    DataString copy(block);
    // Assigning to itself must not free the buffer that it then reads; all 16 bytes stay.
    copy = copy;
    EXPECT_EQ(copy.Length(), 16);
    copy = text;
    EXPECT_EQ(copy.Length(), 4);
    EXPECT_EQ(std::string(copy.Data()), "abc");
    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
    // A null pointer with a positive length and a valid pointer with a negative one both add
    // nothing.
    copy.Append(nullptr, 3);
    copy.Append(bytes, -1);
    EXPECT_EQ(copy.Length(), 0);
}
