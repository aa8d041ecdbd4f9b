// The watchdog thread against a stand-in for the main window: an event handler that answers
// polls and reports the way the window does (under a JVWatchdogUser guard) and whose queue the
// test runs itself (a console application is enough for that). The watchdog's seconds clock is the
// test's, so waits of 5, 9 and 15 s are passed by moving it.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "controller/app/core/state/jvwatchdog.h"
#include "controller/device/rqlist/jvpluginrecord.h"
#include "tests/controller/app/guisupport.h"
#include "tests/support/waitscale.h"

using namespace yrk;

namespace
{

// wxQueueEvent needs an application object; a console one does.
class ConsoleAppEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_init = std::make_unique<wxInitializer>(); }
    void TearDown() override { m_init.reset(); }

private:
    std::unique_ptr<wxInitializer> m_init;
};
auto* const g_env = ::testing::AddGlobalTestEnvironment(new ConsoleAppEnvironment);

JVAckWaitingInfo Info(int kind, int64_t waitStart, const std::vector<JVPluginRecord*>& records)
{
    JVAckWaitingInfo info;
    info.m_kind = kind;
    info.m_waitStart = waitStart;
    info.m_waitCount = 1;
    for (JVPluginRecord* r : records)
    {
        info.AddRecord(r, r->GetSerial());
    }
    return info;
}

std::vector<int> Serials(const std::vector<JVAckWaitingInfo>& infos)
{
    std::vector<int> serials;
    for (const JVAckWaitingInfo& info : infos)
    {
        serials.insert(serials.end(), info.m_serials.begin(), info.m_serials.end());
    }
    return serials;
}

// The main window's part of the exchange.
class Window : public wxEvtHandler
{
public:
    Window()
    {
        Bind(JVEVT_WATCHDOG_POLL, &Window::OnPoll, this);
        Bind(JVEVT_PLUGIN_NOT_RESPONDING, &Window::OnReport, this);
    }

    // Appends `infos` to the poll's list and completes it; false when the poll was stale.
    bool Answer(JVWatchdogEvent& event, const std::vector<JVAckWaitingInfo>& infos)
    {
        try
        {
            JVWatchdogUser guard(*watchdog, event.GetInt());
            for (const JVAckWaitingInfo& info : infos)
            {
                event.GetAckList()->push_back(info);
            }
            *event.GetDoneFlag() = true;
            ++answered;
            return true;
        }
        catch (const std::runtime_error&)
        {
            ++stale;
            return false;
        }
    }

    JVWatchdog* watchdog = nullptr;
    // What the polls are answered with.
    std::vector<JVAckWaitingInfo> owed;
    // Polls and reports kept unanswered instead.
    bool holdPolls = false;
    bool holdReports = false;
    // Pauses the watchdog before it answers a poll.
    bool pauseOnPoll = false;

    std::vector<std::unique_ptr<JVWatchdogEvent>> heldPolls, heldReports;
    std::vector<std::vector<JVAckWaitingInfo>> reports;
    int polls = 0, answered = 0, stale = 0;

private:
    void OnPoll(JVWatchdogEvent& event)
    {
        ++polls;
        if (holdPolls)
        {
            heldPolls.emplace_back(static_cast<JVWatchdogEvent*>(event.Clone()));
            return;
        }
        if (pauseOnPoll)
        {
            watchdog->SetPaused(true);
        }
        Answer(event, owed);
    }

    void OnReport(JVWatchdogEvent& event)
    {
        if (holdReports)
        {
            heldReports.emplace_back(static_cast<JVWatchdogEvent*>(event.Clone()));
            return;
        }
        JVWatchdogUser guard(*watchdog, event.GetInt());
        reports.push_back(*event.GetAckList());
        *event.GetDoneFlag() = true;
    }
};

class WatchdogTest : public ::testing::Test
{
protected:
    static constexpr int64_t T0 = 1700000000;

    void SetUp() override
    {
        watchdog = std::make_unique<JVWatchdog>(&window, [this] { return now.load(); });
        window.watchdog = watchdog.get();
    }

    void Start()
    {
        ASSERT_EQ(watchdog->Create(), wxTHREAD_NO_ERROR);
        ASSERT_EQ(watchdog->Run(), wxTHREAD_NO_ERROR);
    }

    template <typename F> static bool RunUntil(F condition)
    {
        return guitest::PumpUntil(condition, 60);
    }

    // Lets the watchdog finish `n` more rounds with polls answered. A report of a round is
    // posted before the next round's poll, so once the last poll has arrived every report of
    // the rounds before is in the window's hands.
    void AnswerPolls(int n)
    {
        const int until = window.answered + n + 1;
        ASSERT_TRUE(RunUntil([&] { return window.answered >= until; }));
    }

    // Runs the queue for a while, for what must not come.
    void RunFor(std::chrono::milliseconds span)
    {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end)
        {
            guitest::Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::atomic<int64_t> now{T0};
    JVPluginRecord r1{1001}, r2{1002}, r3{1003};
    Window window;
    // Declared last: stopped before the window goes.
    std::unique_ptr<JVWatchdog> watchdog;
};

TEST(WatchdogSelectOverdue, DropsFreshWaitsAndReportedRecordsAndForgetsOldReports)
{
    const int64_t now = 5000;
    JVPluginRecord a(1001), b(1002);
    struct Case
    {
        const char* name;
        int64_t waitAgo;
        JVWatchdog::ReportedMap reported; // serial -> report time
        std::vector<int> kept;            // empty: the info is dropped
        std::vector<int> remembered;      // the map's serials afterwards
    };
    const Case cases[] = {
        {"wait began exactly 5 s ago", 5, {}, {}, {}},
        {"wait began 6 s ago", 6, {}, {1001, 1002}, {}},
        {"one record reported 3 s ago", 60, {{1001, now - 3}}, {1002}, {1001}},
        {"every record reported", 60, {{1001, now - 1}, {1002, now}}, {}, {1001, 1002}},
        {"report exactly 15 s old still holds", 60, {{1002, now - 15}}, {1001}, {1002}},
        {"report 16 s old is forgotten", 60, {{1002, now - 16}}, {1001, 1002}, {}},
        {"another plug-in's old report goes too", 60, {{1009, now - 30}}, {1001, 1002}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        JVWatchdog::ReportedMap reported = c.reported;
        const auto overdue =
            JVWatchdog::SelectOverdue({Info(1, now - c.waitAgo, {&a, &b})}, reported, now);
        EXPECT_EQ(Serials(overdue), c.kept);
        EXPECT_EQ(overdue.empty(), c.kept.empty()) << "no info without records";
        std::vector<int> remembered;
        for (const auto& entry : reported)
        {
            remembered.push_back(entry.first);
        }
        EXPECT_EQ(remembered, c.remembered);
    }
}

TEST(WatchdogSelectOverdue, KeepsEachInfosKindAndWaitAndPairsRecordsWithSerials)
{
    const int64_t now = 5000;
    JVPluginRecord a(1001), b(1002), c(1003);
    JVWatchdog::ReportedMap reported{{1002, now - 2}};
    JVAckWaitingInfo close = Info(2, now - 8, {&c, &b, &a});
    close.m_waitCount = 3;
    JVAckWaitingInfo malformed = Info(4, now - 60, {&a});
    malformed.m_serials.clear();

    const auto overdue = JVWatchdog::SelectOverdue(
        {Info(1, now - 7, {&b}), Info(4, now - 1, {&a}), close, malformed}, reported, now);
    ASSERT_EQ(overdue.size(), 1u);
    EXPECT_EQ(overdue[0].m_kind, 2);
    EXPECT_EQ(overdue[0].m_waitStart, now - 8);
    EXPECT_EQ(overdue[0].m_waitCount, 3);
    EXPECT_EQ(overdue[0].m_records, (std::vector<JVPluginRecord*>{&c, &a}));
    EXPECT_EQ(overdue[0].m_serials, (std::vector<int>{1003, 1001}));
}

TEST_F(WatchdogTest, OverdueRecordsAreReportedWithExactlyThoseRecords)
{
    window.owed = {Info(1, T0 - 6, {&r1, &r2}), Info(4, T0 - 2, {&r3}), Info(2, T0 - 60, {})};
    Start();
    ASSERT_TRUE(RunUntil([&] { return !window.reports.empty(); }));
    const std::vector<JVAckWaitingInfo>& report = window.reports[0];
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].m_kind, 1);
    EXPECT_EQ(report[0].m_records, (std::vector<JVPluginRecord*>{&r1, &r2}));
    EXPECT_EQ(report[0].m_serials, (std::vector<int>{1001, 1002}));
    EXPECT_EQ(window.stale, 0);
}

TEST_F(WatchdogTest, AnsweredAcknowledgementsAreNotReported)
{
    Start();
    // Nothing owed at all, then a stop wait long begun that every plug-in has answered.
    AnswerPolls(2);
    window.owed = {Info(1, T0 - 60, {})};
    AnswerPolls(2);
    guitest::Pump();
    EXPECT_TRUE(window.reports.empty());
}

TEST_F(WatchdogTest, APluginIsReportedAgainOnlyOnceItsReportIsOlderThanFifteenSeconds)
{
    window.owed = {Info(1, T0 - 10, {&r1})};
    Start();
    ASSERT_TRUE(RunUntil([&] { return window.reports.size() == 1; }));
    AnswerPolls(2);
    now = T0 + 15;
    AnswerPolls(2);
    guitest::Pump();
    EXPECT_EQ(window.reports.size(), 1u);

    now = T0 + 16;
    ASSERT_TRUE(RunUntil([&] { return window.reports.size() == 2; }));
    EXPECT_EQ(Serials(window.reports[1]), std::vector<int>{1001});
}

TEST_F(WatchdogTest, AnAbandonedPollIsStaleAndItsLateAnswerTouchesNothing)
{
    window.owed = {Info(1, T0 - 10, {&r1})};
    window.holdPolls = true;
    Start();
    ASSERT_TRUE(RunUntil([&] { return window.heldPolls.size() == 1; }));
    JVWatchdogEvent& late = *window.heldPolls[0];
    EXPECT_TRUE(watchdog->IsSerialValid(late.GetInt()));

    // The GUI thread is busy past the poll limit.
    now = T0 + 10;
    ASSERT_TRUE(RunUntil([&] { return !watchdog->IsSerialValid(late.GetInt()); }));
    try
    {
        JVWatchdogUser guard(*watchdog, late.GetInt());
        ADD_FAILURE() << "a stale serial was accepted";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "JVWatchdogUser: invalid serial");
    }

    // The next poll is answered; the late answer, which would add plug-in 1002, comes in
    // between and must not reach the watchdog's list.
    window.holdPolls = false;
    EXPECT_FALSE(window.Answer(late, {Info(2, T0 - 10, {&r2})}));
    ASSERT_TRUE(RunUntil([&] { return !window.reports.empty(); }));
    EXPECT_EQ(Serials(window.reports[0]), std::vector<int>{1001});
    EXPECT_EQ(window.reports[0][0].m_kind, 1);
}

TEST_F(WatchdogTest, APausedWatchdogPostsNothing)
{
    window.owed = {Info(1, T0 - 10, {&r1})};
    watchdog->SetPaused(true);
    Start();
    RunFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(window.polls, 0);

    // Paused while a poll is answered: the round ends without a report.
    window.pauseOnPoll = true;
    watchdog->SetPaused(false);
    ASSERT_TRUE(RunUntil([&] { return window.polls == 1; }));
    RunFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(window.polls, 1);
    EXPECT_TRUE(window.reports.empty());

    window.pauseOnPoll = false;
    watchdog->SetPaused(false);
    ASSERT_TRUE(RunUntil([&] { return window.reports.size() == 1; }));
}

TEST_F(WatchdogTest, StopEndsTheWaitForAnUnansweredReport)
{
    window.owed = {Info(1, T0 - 10, {&r1})};
    window.holdReports = true;
    Start();
    ASSERT_TRUE(RunUntil([&] { return window.heldReports.size() == 1; }));

    auto stopped = std::async(std::launch::async, [&] { watchdog->Stop(); });
    ASSERT_EQ(stopped.wait_for(yrk::test::Scaled(std::chrono::seconds(60))),
              std::future_status::ready)
        << "the watchdog kept waiting for the report";
    EXPECT_TRUE(watchdog->HasFinished());
    EXPECT_FALSE(watchdog->IsSerialValid(window.heldReports[0]->GetInt()))
        << "a report answered after the stop would touch a list no longer kept";
}

} // namespace
