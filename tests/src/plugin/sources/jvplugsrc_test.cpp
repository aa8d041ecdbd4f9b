// The plug-in's data sources and the recording thread's poll interval, without a controller.
#include <gtest/gtest.h>

#include <cmath>

#include "src/plugin/jvplugin.h"
#include "src/plugin/jvplugthreads.h"
#include "src/plugin/jvreplyreader.h"
#include "src/plugin/sources/jvplugfifosrc.h"
#include "src/plugin/sources/jvplugrecsrc.h"
#include "src/recfile/jvrec.h"
#include "tests/src/plugin/plugtest_support.h"

using namespace yrk;
using namespace yrk::test;

TEST(PlugPollInterval, GrowsWhileIdleAndShrinksWithBursts)
{
    // The arguments act as step, minimum and maximum, and the interval starts at the minimum of
    // 30.
    JVPollInterval interval(25, 30, 200);
    std::vector<int> idle;
    for (int i = 0; i < 9; ++i)
    {
        interval.Adapt(0);
        idle.push_back(interval.GetCurrent());
    }
    // Each idle round adds 25 while the interval is not above 200. From 180 it still grows to 205
    // and then stays, so the maximum can be passed by less than one step.
    EXPECT_EQ(idle, (std::vector<int>{55, 80, 105, 130, 155, 180, 205, 205, 205}));
    // Three at once take off three steps, 205 - 75 = 130, while a single one changes nothing. Ten
    // would take off 250 and are stopped at 30.
    interval.Adapt(3);
    EXPECT_EQ(interval.GetCurrent(), 130);
    interval.Adapt(1);
    EXPECT_EQ(interval.GetCurrent(), 130);
    interval.Adapt(10);
    EXPECT_EQ(interval.GetCurrent(), 30);
    interval.Adapt(0xFFFFFFFFu); // no overflow below the minimum
    EXPECT_EQ(interval.GetCurrent(), 30);
}

TEST(PlugFifoSource, RowsKeepTheirLengthAndCopiesStayWithinRowAndBuffer)
{
    JVPlugApp app;
    // U gives one column and I[0..1] two, so rows added now are three values long.
    app.SetRequests({ColumnRq("U", 1, 2), ColumnRq("I", 1, 2, 0, 1)});
    JVPlugFifoSrc source(&app);
    EXPECT_EQ(source.GetSourceName(), "SHARED_MEMORY");
    EXPECT_TRUE(std::isnan(source.GetRecordRate()));
    const double five[5] = {1, 2, 3, 4, 5};
    // Adding a row and filling it happen under one lock, so that others who take the lock do not
    // meet a row without its values.
    source.Lock();
    uint32_t row = source.AddRows(1);
    source.SetRowValues(row, five, 5); // a buffer longer than the row
    source.Unlock();
    app.SetRequests({ColumnRq("U", 1, 2)});
    source.Lock();
    row = source.AddRows(1);
    source.SetRowValues(row, five, 5);
    source.Unlock();
    ASSERT_EQ(source.GetNumRows(), 2u);
    // A row keeps the length it had when it was added: the first still has three values although
    // the list has since shrunk to one column.
    EXPECT_EQ(source.GetNumValues(0), 3u);
    EXPECT_EQ(source.GetNumValues(1), 1u);
    EXPECT_EQ(source.GetValue(0, 2), 3.0);
    app.SetRequests({ColumnRq("U", 1, 2), ColumnRq("I", 1, 2, 0, 3)});
    source.Lock();
    row = source.AddRows(1);
    source.SetRowValues(row, five, 2); // a buffer shorter than the row
    source.Unlock();
    EXPECT_EQ(source.GetValue(2, 1), 2.0);
    // The third row has 1 + 4 = 5 values but got only two. The rest read as 0, not as whatever
    // lies behind the buffer.
    EXPECT_EQ(source.GetValue(2, 4), 0.0);
    wxString text = "kept";
    // The result 0 means that there is no recorded text, and the caller's string is left as it
    // was.
    EXPECT_EQ(source.GetRecordedValueText(0, 0, text), 0);
    EXPECT_EQ(text, "kept");
    source.ClearRows();
    EXPECT_EQ(source.GetNumRows(), 0u);
}

TEST(PlugRecSource, ColumnsMapOntoTheRecordingAndMissingOnesShowAsMissing)
{
    TempDir dir;
    const std::string path = dir.File("map.jvr");
    {
        // Recorded columns: U is 0, and I[2..4] are 1 to 3. The block ends the writer's life
        // before the source opens the file.
        JVRec rec(JVREC_NORMAL, NewRecordHeader({ColumnRq("U", 1, 2), ColumnRq("I", 1, 2, 2, 4)}));
        ASSERT_TRUE(rec.Create(path));
        ASSERT_TRUE(rec.AppendRow(1, {1.0, 12.0, 13.0, 14.0}));
        ASSERT_TRUE(rec.Flush());
    }
    JVPlugApp app;
    JVPlugRecSrc source(&app);
    EXPECT_FALSE(source.Connect(dir.File("missing.jvr")));
    EXPECT_FALSE(source.IsConnected());
    EXPECT_EQ(source.GetRecType(), -1);
    EXPECT_EQ(source.GetHeader(), nullptr);
    ASSERT_TRUE(source.Connect(path));
    EXPECT_EQ(source.GetNumRows(), 0u); // no columns yet
    // I[3..5] overlaps the recorded I[2..4] in part; P and U of channel 2 are not recorded.
    app.SetRequests(
        {ColumnRq("I", 1, 2, 3, 5), ColumnRq("P", 1, 2), ColumnRq("U", 1, 2), ColumnRq("U", 2, 2)});
    // The map is built from the current request list, so it has to follow SetRequests.
    source.BuildColumnMap();
    // I[3] and I[4] are found in recorded columns 2 and 3, I[5] is not recorded. U of channel 1 is
    // column 0, and -1 marks a column without a counterpart.
    const std::vector<int> expected = {2, 3, -1, -1, 0, -1};
    for (uint32_t c = 0; c < expected.size(); ++c)
        EXPECT_EQ(source.GetMappedColumn(c), expected[c]) << c;
    EXPECT_EQ(source.GetNumRows(), 1u);
    // CopyRow writes one value for each requested column, NaN for the missing ones, so the buffer
    // needs all six places.
    double row[6];
    source.CopyRow(0, row);
    EXPECT_EQ(row[0], 13.0);
    EXPECT_EQ(row[1], 14.0);
    EXPECT_TRUE(std::isnan(row[2]));
    EXPECT_EQ(row[4], 1.0);
    EXPECT_EQ(source.GetValueText(0, 3), "----");
    // Two columns keep their own texts.
    const wxString& first = source.GetValueText(0, 0);
    const wxString& second = source.GetValueText(0, 1);
    EXPECT_NE(first, second);
}

// Reading a column of many rows at once gives what reading cell by cell gives.
TEST(PlugSources, ColumnReadsEqualValueReads)
{
    JVPlugApp app;
    app.SetRequests({ColumnRq("U", 1, 2), ColumnRq("I", 1, 2, 0, 1)});
    JVPlugFifoSrc fifo(&app);
    const double values[3] = {1.5, -2.5, 7.0};
    for (int r = 0; r < 5; ++r)
    {
        if (r == 3)
            app.SetRequests({ColumnRq("U", 1, 2)}); // later rows are shorter
        fifo.Lock();
        const uint32_t row = fifo.AddRows(1);
        const double v[3] = {values[0] + r, values[1] - r, values[2] * r};
        fifo.SetRowValues(row, v, 3);
        fifo.Unlock();
    }
    // Column 3 lies beyond every row, and columns 1 and 2 beyond the last two rows, so short rows
    // are compared as well.
    for (uint32_t column = 0; column < 4; ++column)
    {
        SCOPED_TRACE(column);
        double got[7];
        fifo.GetColumnValues(0, 7, column, got); // two rows beyond the end
        for (uint32_t r = 0; r < 7; ++r)
        {
            const double want = fifo.GetValue(r, column);
            // NaN is unequal to itself, so two missing values need the second half of the
            // condition.
            EXPECT_TRUE(got[r] == want || (std::isnan(got[r]) && std::isnan(want))) << r;
        }
    }

    TempDir dir;
    const std::string path = dir.File("column.jvr");
    const uint32_t rows = 70000; // more than one read of rows
    {
        JVRq counter = ColumnRq("N", 1, 1);
        JVRec rec(JVREC_NORMAL, NewRecordHeader({counter, ColumnRq("I", 1, 2, 2, 4)}));
        ASSERT_TRUE(rec.Create(path));
        for (uint32_t r = 0; r < rows; ++r)
            ASSERT_TRUE(rec.AppendRow(r, {double(r) * 3 + 0.7, r * 0.5, -1.0 * r, r + 0.25}));
        ASSERT_TRUE(rec.Flush());
    }
    JVPlugRecSrc recorded(&app);
    ASSERT_TRUE(recorded.Connect(path));
    // The order differs from the recording's: I[3..5] become columns 0 to 2, N is 3 and P, which
    // is not recorded, is 4.
    app.SetRequests({ColumnRq("I", 1, 2, 3, 5), ColumnRq("N", 1, 1), ColumnRq("P", 1, 2)});
    recorded.BuildColumnMap();
    std::vector<double> got(rows + 3);
    for (uint32_t column = 0; column < 5; ++column)
    {
        SCOPED_TRACE(column);
        recorded.GetColumnValues(0, rows + 3, column, got.data());
        // The samples include the last row, 69999, and two rows beyond the end, where both ways of
        // reading must still agree.
        for (uint32_t r : {0u, 1u, 10921u, 10922u, 10923u, 43690u, rows - 1, rows, rows + 2})
        {
            const double want = recorded.GetValue(r, column);
            EXPECT_TRUE(got[r] == want || (std::isnan(got[r]) && std::isnan(want))) << r;
        }
    }
    recorded.GetColumnValues(100, 3, 3, got.data()); // "N", an integer column
    // The value written to row 100 was 300.7. The integer column gives it back without its
    // fraction.
    EXPECT_EQ(got[0], 300.0);
    EXPECT_EQ(got[2], 306.0);
}

TEST(PlugReplyReader, TasksTakeBytesInOrderAndTheRestIsLeftOver)
{
    JVReplyReader reader;
    std::vector<std::string> done;
    auto handler = [&](const std::vector<char>& b, size_t n) { done.emplace_back(b.data(), n); };
    JVReadTask line;
    line.m_buffer.resize(16);
    // Looks at the last byte received, so it relies on being called with at least one.
    line.m_isComplete = [](const std::vector<char>& b, size_t n) { return b[n - 1] == '\n'; };
    line.m_onComplete = handler;
    JVReadTask three;
    // Without a completion test of its own, this task is done when its three bytes are full.
    three.m_buffer.resize(3);
    three.m_onComplete = handler;
    reader.Queue(line);
    reader.Queue(three);
    EXPECT_EQ(reader.Feed("ab", 2), 0u);
    EXPECT_EQ(reader.Feed("c\n", 2), 0u);
    // The line task ended with the feed before, so this one takes "xyz" and the four bytes of
    // "LEFT" are reported as not taken.
    EXPECT_EQ(reader.Feed("xyzLEFT", 7), 4u);
    EXPECT_EQ(done, (std::vector<std::string>{"abc\n", "xyz"}));
    EXPECT_TRUE(reader.IsEmpty());
}
