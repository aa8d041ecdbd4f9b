/*
 * Checks that the application's wxWidgets events keep their contents when they are cloned, created
 * by class name or queued from another thread. The copying tests fill an event, clone it, then
 * look at the clone, in places after changing the original, so that storage held in common shows
 * up. Texts and request lists have to be copied, while the packet, the XML document and a watchdog
 * poll's list stay pointers to the poster's own objects. The last test sends events through the
 * real pending queue and needs wxWidgets initialised before it.
 */
#include "src/threads/jvevent.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>

#include <tinyxml2.h>
#include <wx/app.h>
#include <wx/init.h>

using namespace yrk;

namespace
{

// The mode mask is the same for each request, so entries differ only by name and channel.
JVRq Request(const char* name, int channel)
{
    JVRq rq;
    rq.SetName(name);
    rq.SetChannel(channel);
    rq.GetModes().SetMask(1);
    return rq;
}

// Clone() returns a new object through a base pointer, and the caller owns it. The static_cast is
// unchecked: T has to be the event's real class, and that class has to override Clone(), or
// reading its own fields through the result would be undefined.
template <typename T> std::unique_ptr<T> CloneOf(const T& event)
{
    return std::unique_ptr<T>(static_cast<T*>(event.Clone()));
}

} // namespace

TEST(JVEvent, CloneCopiesEveryFieldAndOwnsItsList)
{
    int packet = 0;
    JVEvent event(JVEVT_PLUGIN_MESSAGE);
    event.SetId(1003);
    event.SetInt(-7);
    event.SetString("Spannung \u00b0C");
    event.SetExtra(&packet);
    event.SetRqList({Request("U", 1), Request("I", 2), Request("P", 3)});

    auto clone = CloneOf(event);
    EXPECT_EQ(clone->GetEventType(), JVEVT_PLUGIN_MESSAGE);
    EXPECT_EQ(clone->GetId(), 1003);
    EXPECT_EQ(clone->GetInt(), -7);
    EXPECT_EQ(clone->GetString(), event.GetString());
    EXPECT_EQ(clone->GetExtra(), &packet) << "the packet is shared, not copied";
    // The size has to stop the test on failure, because the loop below indexes both lists up to 2.
    ASSERT_EQ(clone->GetRqList().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(clone->GetRqList()[i].GetDisplayName(), event.GetRqList()[i].GetDisplayName());

    // The original now has two requests with "X" first; the clone must still have three with "U"
    // first, which fails if the two use the same list.
    event.GetRqList()[0].SetName("X");
    event.GetRqList().pop_back();
    event.SetString("changed");
    EXPECT_EQ(clone->GetRqList().size(), 3u);
    EXPECT_EQ(clone->GetRqList()[0].GetName(), "U");
    EXPECT_EQ(clone->GetString(), "Spannung \u00b0C");
}

TEST(JVEvent, FreshEventsStartEmpty)
{
    JVEvent event(JVEVT_LOG);
    EXPECT_EQ(event.GetInt(), 0);
    EXPECT_TRUE(event.GetString().empty());
    EXPECT_EQ(event.GetExtra(), nullptr);
    EXPECT_TRUE(event.GetRqList().empty());
    EXPECT_EQ(event.GetEventObject(), nullptr);

    // The derived classes have fields of their own, which must start out cleared as well.
    JVRqListChangeEvent removed(JVEVT_REQUESTS_REMOVED);
    EXPECT_FALSE(removed.GetFlag());
    EXPECT_TRUE(removed.GetChangeList().empty());
    JVLoadSaveEvent save(JVEVT_SAVE_CONFIG);
    EXPECT_EQ(save.GetXml(), nullptr);
}

TEST(JVEvent, DerivedClonesKeepTheirOwnFields)
{
    // Event and clone hold only the pointer, so the document is declared first and outlives them
    // both.
    tinyxml2::XMLDocument doc;
    JVLoadSaveEvent load(JVEVT_LOAD_CONFIG);
    load.SetXml(&doc);
    load.SetInt(5);
    auto loadClone = CloneOf(load);
    EXPECT_EQ(loadClone->GetXml(), &doc) << "the document is shared";
    EXPECT_EQ(loadClone->GetInt(), 5);

    JVRqListChangeEvent added(JVEVT_REQUESTS_ADDED);
    // The lists differ in length, two against one, so a clone that mixed them up would be noticed.
    added.SetRqList({Request("U", 1), Request("I", 1)});
    added.SetChangeList({Request("I", 1)});
    added.SetFlag(true);
    auto addedClone = CloneOf(added);
    EXPECT_TRUE(addedClone->GetFlag());
    ASSERT_EQ(addedClone->GetChangeList().size(), 1u);
    EXPECT_EQ(addedClone->GetChangeList()[0].GetName(), "I");
    EXPECT_EQ(addedClone->GetRqList().size(), 2u);
}

// The event type given to the constructor decides who owns the list: a poll keeps the caller's
// pointer so the answer lands there, a report takes a snapshot.
TEST(JVEvent, WatchdogPollSharesThePostersListAReportCopiesIt)
{
    std::vector<JVAckWaitingInfo> list(1);
    list[0].m_kind = 1;
    std::atomic<bool> done{false};

    JVWatchdogEvent poll(JVEVT_WATCHDOG_POLL, &list);
    poll.SetDoneFlag(&done);
    auto pollClone = CloneOf(poll);
    EXPECT_EQ(poll.GetAckList(), &list);
    EXPECT_EQ(pollClone->GetAckList(), &list) << "the handler fills the poster's list";
    EXPECT_EQ(pollClone->GetDoneFlag(), &done);

    JVWatchdogEvent report(JVEVT_PLUGIN_NOT_RESPONDING, &list);
    auto reportClone = CloneOf(report);
    // The caller's list changes after the report and its clone were made: its entry goes from kind
    // 1 to 2 and a second one is added. Both events must still show one entry of kind 1.
    list[0].m_kind = 2;
    list.emplace_back();
    for (JVWatchdogEvent* e : {&report, reportClone.get()})
    {
        ASSERT_NE(e->GetAckList(), &list);
        ASSERT_EQ(e->GetAckList()->size(), 1u);
        EXPECT_EQ((*e->GetAckList())[0].m_kind, 1);
    }
    // The clone needs a list apart from the report's too, as either event may be destroyed first.
    EXPECT_NE(reportClone->GetAckList(), report.GetAckList());
}

TEST(JVEvent, ClassesAreKnownByNameAndCreatedWithTheNullType)
{
    for (const char* name : {"JVEvent", "JVLoadSaveEvent", "JVRqListChangeEvent"})
    {
        SCOPED_TRACE(name);
        // wxWidgets looks the name up in its class table and runs the default constructor; an
        // unknown name gives null, so the test stops before using it.
        std::unique_ptr<wxObject> object(wxCreateDynamicObject(name));
        ASSERT_TRUE(object);
        auto* event = dynamic_cast<JVEvent*>(object.get());
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->GetEventType(), wxEVT_NULL);
        EXPECT_TRUE(object->GetClassInfo()->IsKindOf(wxCLASSINFO(JVEvent)));
        EXPECT_TRUE(object->GetClassInfo()->IsKindOf(wxCLASSINFO(wxEvent)));
    }
    EXPECT_EQ(wxCLASSINFO(JVLoadSaveEvent)->GetBaseClassName1(), wxString("JVEvent"));
    JVWatchdogEvent watchdog(JVEVT_WATCHDOG_POLL, nullptr);
    // The watchdog event has no class information of its own and reports that of JVEvent, so
    // wxWidgets' run-time type checks cannot tell the two apart.
    EXPECT_EQ(watchdog.GetClassInfo(), wxCLASSINFO(JVEvent));
}

// A set drops duplicates, so two types with the same value would leave fewer than 19 entries. A
// type added to the list needs the count raised with it.
TEST(JVEvent, TypesAreDistinct)
{
    const std::set<wxEventType> types = {JVEVT_MODE_CHANGED,
                                         JVEVT_REGISTERED,
                                         JVEVT_CLOSE,
                                         JVEVT_STARTED,
                                         JVEVT_STOPPED,
                                         JVEVT_REQUESTS_ADDED,
                                         JVEVT_REQUESTS_REMOVED,
                                         JVEVT_SAVE_CONFIG,
                                         JVEVT_LOAD_CONFIG,
                                         JVEVT_LOG,
                                         JVEVT_BUBBLE_EXPIRED,
                                         JVEVT_RELAYOUT,
                                         JVEVT_PLUGIN_MESSAGE,
                                         JVEVT_FETCH_END,
                                         JVEVT_WATCHDOG_POLL,
                                         JVEVT_PLUGIN_NOT_RESPONDING,
                                         JVEVT_CONFIGURE_DEVICE,
                                         JVEVT_RECONNECT,
                                         JVEVT_SHOW_DEVICE_INFO};
    EXPECT_EQ(types.size(), 19u);
    EXPECT_EQ(types.count(wxEVT_NULL), 0u);
}

// What the controller's threads do: post a clone from a worker, handle it in the main thread,
// with every field intact and the handler bound by type for any id.
TEST(JVEvent, QueuedFromAnotherThreadArrivesWhole)
{
    // Provides the application object whose queue is drained below. It is declared before the
    // handler, so the handler is destroyed while wxWidgets is still up.
    wxInitializer init;
    ASSERT_TRUE(init.IsOk());
    wxEvtHandler sink;
    std::vector<std::pair<int, wxString>> seen;
    std::vector<size_t> listSizes;
    // The handlers run in the main thread while it drains the queue, after the worker was joined,
    // so the vectors need no lock.
    sink.Bind(JVEVT_LOG, [&](JVEvent& e) { seen.emplace_back(e.GetInt(), e.GetString()); });
    sink.Bind(JVEVT_REQUESTS_ADDED,
              [&](JVRqListChangeEvent& e) { listSizes.push_back(e.GetChangeList().size()); });

    std::thread worker(
        [&]()
        {
            for (int i = 0; i < 100; ++i)
            {
                JVEvent log(JVEVT_LOG);
                log.SetId(i);
                log.SetInt(i % 5);
                log.SetString(wxString::Format("line %d", i));
                // The queue takes a clone, so the local event may go out of scope at the end of
                // each round.
                sink.AddPendingEvent(log);
            }
            JVRqListChangeEvent change(JVEVT_REQUESTS_ADDED);
            change.SetChangeList({Request("U", 1), Request("U", 2)});
            sink.AddPendingEvent(change);
        });
    // Joining first means that all 101 events are queued before the loop below starts, so an empty
    // queue really is the end.
    worker.join();
    // The library handles one pending event per call.
    while (wxTheApp->HasPendingEvents())
        wxTheApp->ProcessPendingEvents();

    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(seen[i].first, i % 5);
        EXPECT_EQ(seen[i].second, wxString::Format("line %d", i));
    }
    // A vector with the single element 2: one change event arrived, with both of its requests.
    EXPECT_EQ(listSizes, std::vector<size_t>{2});
}
