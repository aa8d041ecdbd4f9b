// The road of a row into the plug-in: shared memory rows written by the test as the controller's
// fetch thread will, and recordings that grow while a plug-in reads them.
#include <gtest/gtest.h>

#include <cmath>

#include "src/plugin/jvplugthreads.h"
#include "src/plugin/sources/jvplugfifosrc.h"
#include "src/plugin/sources/jvplugrecsrc.h"
#include "src/recfile/jvrec.h"
#include "src/shm/jvshm.h"
#include "tests/src/plugin/plugtest_support.h"

using namespace yrk;
using namespace yrk::test;
using rawpeer::U32;

namespace
{

// The test plays the controller on two channels: frames go over the socket of the base fixture,
// while m_owner holds the shared memory with its rows, semaphores and the counter of recorded
// rows. Members announce a row only after it has been stored.
class PlugFetchTest : public PlugLinkTest
{
protected:
    void SetUp() override
    {
        PlugLinkTest::SetUp();
        ASSERT_TRUE(m_owner.Allocate(JVShmLayout::Size));
    }

    // One row handed over the way the controller does it.
    bool HandOver(unsigned pair, uint64_t timeStamp, const std::vector<double>& values)
    {
        // The chain keeps the order: wait until the plug-in is ready for a row, write it, then
        // post. A failed wait or write returns false without a post, so the plug-in is not woken
        // for a row that is not there.
        return m_owner.WaitForPlugin(pair) &&
               m_owner.WriteRow(timeStamp, values.data(), uint32_t(values.size())) &&
               (m_owner.PostForPlugin(pair), true);
    }

    // A recording of U (channel 1) and the list I[0..2] (channel 1) with the given rows.
    std::unique_ptr<JVRec> NewRecording(const std::string& path, int rows)
    {
        // U and I[0..2] make four recorded columns, 0 to 3, and the mapping checks in the tests
        // count on this order.
        auto rec = std::make_unique<JVRec>(
            JVREC_NORMAL, NewRecordHeader({ColumnRq("U", 1, 2), ColumnRq("I", 1, 2, 0, 2)}));
        if (!rec->Create(path))
            return nullptr;
        for (int i = 0; i < rows; ++i)
            AppendRecorded(*rec, i);
        return rec;
    }
    // Row i holds i, 10+i, 20+i and 30+i with time stamp 1000+i, so a value tells its row and
    // column. The flush comes before the counter, or a reader could be told of a row that is not
    // yet in the file.
    void AppendRecorded(JVRec& rec, int i)
    {
        rec.AppendRow(1000 + i, {double(i), 10.0 + i, 20.0 + i, 30.0 + i});
        rec.Flush();
        m_owner.SetCounter(++m_written);
    }

    wxSHM m_owner{true};
    // Runs on over all rows a test appends. ResetCounter clears only the shared value, so a second
    // recording in one test would start from the old count.
    uint32_t m_written = 0;
};

// The records follow each other without separators; in frame 11 they come after two leading
// numbers.
std::string Records(const std::vector<std::string>& records)
{
    std::string all;
    for (const auto& r : records)
        all += r;
    return all;
}

} // namespace

// Follows the controller's order: shared mode, columns, slices, semaphore pair, start. Slices are
// laid side by side as announced, and that alone decides which column gets which value.
TEST_F(PlugFetchTest, SharedRowsArriveWithTheirSlicesInAnnouncementOrder)
{
    const int pair = m_owner.AllocAllSemaphores(1);
    ASSERT_GE(pair, 0);
    // A shared row has 12 values, of which this plug-in picks three.
    ASSERT_TRUE(m_owner.SetValueCount(12));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(SendAndPump(8, "", [&] { return m_app->GetMode() == JVPLUGIN_MODE_SHARED; }));
    // One scalar and a list of two: three columns.
    ASSERT_TRUE(SendAndPump(
        11, U32(0) + U32(0) + Records({RawRecord("U", -1, -1, 1), RawRecord("I", 0, 1, 1)}),
        [&] { return m_app->GetColumns().size() == 3; }));
    // A slice at position 10 announced before one at position 2 lands first.
    ASSERT_TRUE(SendAndPump(3, U32(10) + U32(1) + U32(2) + U32(2),
                            [&] { return m_app->GetValueCount() == 3; }));
    // The pair has to be known before the start, because the fetcher waits and posts on it.
    ASSERT_TRUE(SendAndPump(21, U32(uint32_t(pair)),
                            [&] { return m_app->GetSemaphoreNumber() == uint32_t(pair); }));
    ASSERT_TRUE(SendAndPump(16, "", [&] { return m_app->IsStarted(); }));
    ASSERT_NE(m_app->GetFetcher(), nullptr);

    for (int r = 0; r < 5; ++r)
    {
        std::vector<double> row(12);
        for (int v = 0; v < 12; ++v)
            row[size_t(v)] = 100.0 * r + v;
        // Waiting for the plug-in inside HandOver keeps a new row from overwriting one that has
        // not been fetched.
        ASSERT_TRUE(HandOver(unsigned(pair), 5000 + uint64_t(r), row)) << r;
    }
    JVPlugSrc* source = m_app->GetSource();
    ASSERT_TRUE(Pump(*m_app, [&] { return source->GetNumRows() == 5; }));
    for (uint32_t r = 0; r < 5; ++r)
    {
        EXPECT_EQ(source->GetTimeStamp(r), 5000 + r);
        double values[3];
        source->CopyRow(r, values);
        // Column 0 comes from position 10 and columns 1 and 2 from positions 2 and 3: row 4 gives
        // 410, 402 and 403.
        EXPECT_EQ(values[0], 100.0 * r + 10);
        EXPECT_EQ(values[1], 100.0 * r + 2);
        EXPECT_EQ(values[2], 100.0 * r + 3);
    }
    EXPECT_EQ(m_app->GetValueText(4, 0), source->GetValueText(4, 0));
    // There are only columns 0 to 2; an index past them gives an empty text.
    EXPECT_EQ(m_app->GetValueText(4, 3), "");

    ASSERT_TRUE(SendAndPump(15, "", [&] { return !m_app->IsStarted(); }));
    EXPECT_EQ(m_ctrl.ReadCode(17).code, 17u);
    EXPECT_EQ(m_app->GetFetcher(), nullptr);
    // A stop drops the slices, so they must be announced again before the next start, but the rows
    // already fetched stay.
    EXPECT_EQ(m_app->GetValueCount(), 0u);
    EXPECT_TRUE(m_app->GetValuePositions().empty());
    EXPECT_FALSE(m_app->IsStarted());
    EXPECT_EQ(source->GetNumRows(), 5u);
}

// With no slices announced there is nothing to fetch: the plug-in counts as started without a
// thread, and the stop is acknowledged as usual.
TEST_F(PlugFetchTest, StartWithoutValuesRunsNoThreadAndStopWakesABlockedThread)
{
    ASSERT_TRUE(m_owner.AllocAllSemaphores(1) >= 0);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(SendAndPump(8, "", [&] { return m_app->GetMode() == JVPLUGIN_MODE_SHARED; }));
    ASSERT_TRUE(SendAndPump(16, "", [&] { return m_app->IsStarted(); }));
    EXPECT_EQ(m_app->GetFetcher(), nullptr);
    ASSERT_TRUE(SendAndPump(15, "", [&] { return !m_app->IsStarted(); }));
    ASSERT_EQ(m_ctrl.ReadCode(17).code, 17u);

    // A thread that waits for a row the controller never writes ends at the stop.
    ASSERT_TRUE(SendAndPump(3, U32(0) + U32(1), [&] { return m_app->GetValueCount() == 1; }));
    // There is no change to wait for here, so the condition holds at once. The start sent next is
    // handled after this frame anyway.
    ASSERT_TRUE(SendAndPump(21, U32(0), [] { return true; }));
    ASSERT_TRUE(SendAndPump(16, "", [&] { return m_app->GetFetcher() != nullptr; }));
    // No row is ever posted, so the stop itself has to wake the fetcher; otherwise ending the
    // thread would hang.
    ASSERT_TRUE(SendAndPump(15, "", [&] { return !m_app->IsStarted(); }));
    EXPECT_EQ(m_ctrl.ReadCode(17).code, 17u);
    EXPECT_EQ(m_app->GetSource()->GetNumRows(), 0u);
}

// In record mode the rows are read from the file, and the shared counter tells how many there are.
// The test appends while one plug-in is running, lets another join, and checks that neither misses
// a row or counts one twice.
TEST_F(PlugFetchTest, RecordModeFollowsAGrowingRecordingAndJoinersCountRowsOnce)
{
    const std::string path = m_dir.File("grow.jvr");
    // Cleared before the first append, so the counter matches the rows of this file.
    m_owner.ResetCounter();
    auto rec = NewRecording(path, 3);
    ASSERT_TRUE(rec);
    ASSERT_TRUE(Start());
    // U, the list elements I[1..2], and P, which the recording does not hold.
    ASSERT_TRUE(SendAndPump(11,
                            U32(0) + U32(0) +
                                Records({RawRecord("U", -1, -1, 1), RawRecord("I", 1, 2, 1),
                                         RawRecord("P", -1, -1, 1)}),
                            [&] { return m_app->GetColumns().size() == 4; }));
    ASSERT_TRUE(SendAndPump(7, FakeController::Text(path),
                            [&] { return m_app->GetMode() == JVPLUGIN_MODE_RECORD; }));
    ASSERT_TRUE(SendAndPump(16, "", [&] { return m_app->IsStarted(); }));
    JVPlugSrc* source = m_app->GetSource();
    ASSERT_TRUE(Pump(*m_app, [&] { return source->GetNumRows() == 3; }));
    AppendRecorded(*rec, 3);
    AppendRecorded(*rec, 4);
    ASSERT_TRUE(Pump(*m_app, [&] { return source->GetNumRows() == 5; }));
    double values[4];
    source->CopyRow(4, values);
    EXPECT_EQ(values[0], 4.0);
    // I[0] is recorded but not requested, so column 1 shows I[1]: 20 + 4 = 24.
    EXPECT_EQ(values[1], 24.0);
    EXPECT_EQ(values[2], 34.0);
    EXPECT_TRUE(std::isnan(values[3]));
    EXPECT_EQ(source->GetValueText(4, 3), "----");
    EXPECT_EQ(source->GetTimeStamp(4), 1004u);
    EXPECT_EQ(source->GetSourceName(), wxString(path));

    // A second plug-in joins the running recording and is started later.
    JVPlugApp joiner;
    FakeController second;
    joiner.SetArguments({"plug", "-p", second.PortText()});
    ASSERT_TRUE(joiner.Init("Joiner"));
    ASSERT_TRUE(second.Accept());
    // All four frames are sent before the joiner is pumped; the socket keeps their order, so
    // columns and recording are set when the start is handled.
    second.Send(13, U32(6) + U32(0));
    second.Send(11, U32(0) + U32(0) + RawRecord("U", -1, -1, 1));
    second.Send(7, FakeController::Text(path));
    second.Send(16);
    ASSERT_TRUE(Pump(joiner, [&] { return joiner.IsStarted(); }));
    // The five rows already in the file must be there as soon as the joiner has started.
    ASSERT_EQ(joiner.GetSource()->GetNumRows(), 5u);
    AppendRecorded(*rec, 5);
    // Waiting for at least six lets a count that is too high through to the exact check below
    // instead of ending in a time-out.
    ASSERT_TRUE(Pump(joiner, [&] { return joiner.GetSource()->GetNumRows() >= 6; }));
    // Long enough for several polls: the header's rows are not added to the counter's.
    Pump(
        joiner, [] { return false; }, 600);
    EXPECT_EQ(joiner.GetSource()->GetNumRows(), 6u);

    // A row written just before the stop is still counted.
    AppendRecorded(*rec, 6);
    ASSERT_TRUE(SendAndPump(15, "", [&] { return !m_app->IsStarted(); }));
    ASSERT_EQ(m_ctrl.ReadCode(17).code, 17u);
    // Three rows at first, two while running, one for the joiner and this last one make seven.
    EXPECT_EQ(source->GetNumRows(), 7u);
}

// The counter claims 50 rows while the file holds two. The source must go by the file, or it would
// offer rows that cannot be read.
TEST_F(PlugFetchTest, RecordCounterBeyondTheFileIsNotBelieved)
{
    const std::string path = m_dir.File("short.jvr");
    m_owner.ResetCounter();
    auto rec = NewRecording(path, 2);
    ASSERT_TRUE(rec);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(SendAndPump(11, U32(0) + U32(0) + RawRecord("U", -1, -1, 1),
                            [&] { return m_app->GetColumns().size() == 1; }));
    ASSERT_TRUE(SendAndPump(7, FakeController::Text(path),
                            [&] { return m_app->GetMode() == JVPLUGIN_MODE_RECORD; }));
    // Set after NewRecording, whose appends would overwrite it, and before the start, so the first
    // poll already sees the wrong count.
    m_owner.SetCounter(50);
    ASSERT_TRUE(SendAndPump(16, "", [&] { return m_app->IsStarted(); }));
    // The condition is never true, so events are pumped for the full time and the thread gets its
    // chance to poll.
    Pump(
        *m_app, [] { return false; }, 400);
    EXPECT_EQ(m_app->GetSource()->GetNumRows(), 2u);
}

// Viewing needs no start: the rows show as soon as both the file and the columns are known, in
// whichever order they come. A start then only sets the state, as a finished file has nothing to
// follow.
TEST_F(PlugFetchTest, ViewRecordShowsAFinishedFileWithoutAThread)
{
    const std::string path = m_dir.File("done.jvr");
    {
        // The block ends the recording before the plug-in opens the file.
        auto rec = NewRecording(path, 4);
        ASSERT_TRUE(rec);
    }
    ASSERT_TRUE(Start());
    ASSERT_TRUE(SendAndPump(22, FakeController::Text(path),
                            [&] { return m_app->GetMode() == JVPLUGIN_MODE_VIEWRECORD; }));
    auto* source = dynamic_cast<JVPlugRecSrc*>(m_app->GetSource());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetNumRows(), 0u); // no columns yet
    ASSERT_TRUE(SendAndPump(11, U32(0) + U32(0) + RawRecord("I", 2, 2, 1),
                            [&] { return m_app->GetColumns().size() == 1; }));
    EXPECT_EQ(source->GetNumRows(), 4u);
    // I[2] is the fourth recorded column, after U, I[0] and I[1]; its value in row 3 is 30 + 3 =
    // 33.
    EXPECT_EQ(source->GetMappedColumn(0), 3);
    EXPECT_EQ(source->GetValue(3, 0), 33.0);
    ASSERT_TRUE(SendAndPump(16, "", [&] { return m_app->IsStarted(); }));
    EXPECT_EQ(m_app->GetFetcher(), nullptr);
    EXPECT_TRUE(std::isnan(source->GetRecordRate()));
    EXPECT_EQ(source->GetRecType(), JVREC_NORMAL);

    // A file that cannot be opened leaves the plug-in in mode none.
    ASSERT_TRUE(SendAndPump(22, FakeController::Text(m_dir.File("missing.jvr")),
                            [&] { return m_app->GetMode() == JVPLUGIN_MODE_NONE; }));
    // The earlier source is given up as well, so code using GetSource has to expect null after a
    // failed open.
    EXPECT_EQ(m_app->GetSource(), nullptr);
}
