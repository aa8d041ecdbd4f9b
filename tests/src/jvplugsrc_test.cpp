// The plug-in's data sources and the recording thread's poll interval, without a controller.
#include <gtest/gtest.h>

#include <cmath>

#include "src/jvplugfifosrc.h"
#include "src/jvplugin.h"
#include "src/jvplugrecsrc.h"
#include "src/jvplugthreads.h"
#include "src/jvrec.h"
#include "src/jvreplyreader.h"
#include "tests/src/plugtest_support.h"

using namespace yrk;
using namespace yrk::test;

// Each idle poll adds the step of 25 to the start value of 30, and growth stops only once the
// maximum is reached or passed, so the interval can settle above it: 180 is still below 200 and
// becomes 205.
TEST(PlugPollInterval, GrowsWhileIdleAndShrinksWithBursts)
{
    JVPollInterval interval(25, 30, 200);
    std::vector<int> idle;
    for (int i = 0; i < 9; ++i)
    {
        interval.Adapt(0);
        idle.push_back(interval.GetCurrent());
    }
    EXPECT_EQ(idle, (std::vector<int>{55, 80, 105, 130, 155, 180, 205, 205, 205}));
    // Three rows take off three steps, 205 - 75 = 130, while a single row leaves the interval as
    // it is.
    interval.Adapt(3);
    EXPECT_EQ(interval.GetCurrent(), 130);
    interval.Adapt(1);
    EXPECT_EQ(interval.GetCurrent(), 130);
    // Ten steps would be 250, more than the current 130, so the result is held at the minimum of
    // 30.
    interval.Adapt(10);
    EXPECT_EQ(interval.GetCurrent(), 30);
    interval.Adapt(0xFFFFFFFFu); // no overflow below the minimum
    EXPECT_EQ(interval.GetCurrent(), 30);
}

// A row takes its length from the columns requested when it is added, so later requests change new
// rows only. The index from AddRows is used under the same lock, which keeps adding and filling a
// row one step.
TEST(PlugFifoSource, RowsKeepTheirLengthAndCopiesStayWithinRowAndBuffer)
{
    JVPlugApp app;
    app.SetRequests({ColumnRq("U", 1, 2), ColumnRq("I", 1, 2, 0, 1)});
    JVPlugFifoSrc source(&app);
    EXPECT_EQ(source.GetSourceName(), "SHARED_MEMORY");
    EXPECT_TRUE(std::isnan(source.GetRecordRate()));
    const double five[5] = {1, 2, 3, 4, 5};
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
    // The scalar U and the list I[0..1] gave the first row three values; the second was added when
    // only U was requested.
    EXPECT_EQ(source.GetNumValues(0), 3u);
    EXPECT_EQ(source.GetNumValues(1), 1u);
    EXPECT_EQ(source.GetValue(0, 2), 3.0);
    app.SetRequests({ColumnRq("U", 1, 2), ColumnRq("I", 1, 2, 0, 3)});
    source.Lock();
    row = source.AddRows(1);
    source.SetRowValues(row, five, 2); // a buffer shorter than the row
    source.Unlock();
    EXPECT_EQ(source.GetValue(2, 1), 2.0);
    // I[0..3] makes this a row of five; only two values were supplied, and the tail reads as zero.
    EXPECT_EQ(source.GetValue(2, 4), 0.0);
    wxString text = "kept";
    // A result of 0 means that there is no recorded text, and the caller's string must stay
    // untouched.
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
        // The recording holds four columns: U at 0 and I[2], I[3], I[4] at 1 to 3. The block
        // closes it before the source opens the file.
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
    source.BuildColumnMap();
    // One entry per requested column, lists spread out: I[3] and I[4] are recorded columns 2 and
    // 3, U is column 0, and -1 marks what the file lacks.
    const std::vector<int> expected = {2, 3, -1, -1, 0, -1};
    for (uint32_t c = 0; c < expected.size(); ++c)
        EXPECT_EQ(source.GetMappedColumn(c), expected[c]) << c;
    EXPECT_EQ(source.GetNumRows(), 1u);
    // CopyRow is given no size, so the array needs room for all six requested columns.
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
    // Both references are held at once, so a text buffer shared by the columns would make them
    // equal.
    EXPECT_NE(first, second);
}

// Feed returns how many bytes no queued task wanted. A task may be filled over several calls, as
// "ab" and "c\n" show, and the next one starts where it ended.
TEST(PlugReplyReader, TasksTakeBytesInOrderAndTheRestIsLeftOver)
{
    JVReplyReader reader;
    std::vector<std::string> done;
    auto handler = [&](const std::vector<char>& b, size_t n) { done.emplace_back(b.data(), n); };
    JVReadTask line;
    line.m_buffer.resize(16);
    line.m_isComplete = [](const std::vector<char>& b, size_t n) { return b[n - 1] == '\n'; };
    line.m_onComplete = handler;
    // Without an m_isComplete test, a task is complete when its buffer is full, here after three
    // bytes.
    JVReadTask three;
    three.m_buffer.resize(3);
    three.m_onComplete = handler;
    reader.Queue(line);
    reader.Queue(three);
    EXPECT_EQ(reader.Feed("ab", 2), 0u);
    EXPECT_EQ(reader.Feed("c\n", 2), 0u);
    // Three of the seven bytes fill the last task, so the four of "LEFT" are handed back as a
    // count.
    EXPECT_EQ(reader.Feed("xyzLEFT", 7), 4u);
    EXPECT_EQ(done, (std::vector<std::string>{"abc\n", "xyz"}));
    EXPECT_TRUE(reader.IsEmpty());
}
