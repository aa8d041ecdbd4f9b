// Opening damaged recordings, checking and repairing them, the update of
// old time columns, and what a killed writer or a full disk leaves behind.
#include "src/recfile/jvrec.h"
#include "src/recheader/jvwaverecordheader.h"

#include "tests/src/recfile/rec_test_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

using namespace yrk;
using yrk::test::ColumnRq;
using yrk::test::FileSize;
using yrk::test::ReadBytes;
using yrk::test::TempDir;
using yrk::test::WriteBytes;

namespace
{

// A flushed recording of two integer columns with rows (r, r, 10 r).
void MakeRecording(const std::string& path, uint32_t rows)
{
    JVRec rec(JVREC_NORMAL, NewRecordHeader({ColumnRq("A", 1, 0), ColumnRq("B", 1, 0)}));
    ASSERT_TRUE(rec.Create(path));
    for (uint32_t r = 0; r < rows; ++r)
    {
        ASSERT_TRUE(rec.AppendRow(r, {static_cast<double>(r), 10.0 * r}));
    }
    ASSERT_TRUE(rec.Flush());
}

class RecRepairTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.Ok());
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    TempDir m_dir;
};

} // namespace

TEST_F(RecRepairTest, FilesThatDoNotOpen)
{
    const std::string good = m_dir.File("good.jvr");
    MakeRecording(good, 2);
    std::vector<uint8_t> bytes = ReadBytes(good);

    // Shorter than its header area.
    const std::string shortFile = m_dir.File("short.jvr");
    WriteBytes(shortFile, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 29999));
    JVRec a;
    EXPECT_FALSE(a.LoadFile(shortFile));
    EXPECT_FALSE(a.IsOpen());

    // A header that is not a header.
    std::vector<uint8_t> broken = bytes;
    std::memcpy(broken.data(), "<nothing", 8);
    const std::string brokenFile = m_dir.File("broken.jvr");
    WriteBytes(brokenFile, broken);
    JVRec b;
    EXPECT_FALSE(b.LoadFile(brokenFile));
    EXPECT_FALSE(b.IsOpen());
    EXPECT_NE(b.GetHeader(), nullptr); // the kind and header stay set
    EXPECT_EQ(b.GetType(), JVREC_NORMAL);

    JVRec c;
    EXPECT_FALSE(c.LoadFile(m_dir.File("missing.jvr")));

    // A sampling-value header opened as a normal recording by its extension
    // in upper case: it reads as a continuous recording.
    const std::string wave = m_dir.File("w.jvs");
    {
        JVRec rec(JVREC_SAMPLING, NewWaveRecordHeader({JVSamplingRq('u', 1, 0, 9)}));
        ASSERT_TRUE(rec.Create(wave));
        ASSERT_TRUE(rec.Flush());
    }
    const std::string upper = m_dir.File("w.JVS");
    WriteBytes(upper, ReadBytes(wave));
    JVRec d;
    EXPECT_TRUE(d.LoadFile(upper));
    EXPECT_EQ(d.GetType(), JVREC_NORMAL);
    JVRec e;
    EXPECT_TRUE(e.LoadFile(wave));
    EXPECT_EQ(e.GetType(), JVREC_SAMPLING);
}

TEST_F(RecRepairTest, TornLastRowAndACountThatDisagrees)
{
    const std::string path = m_dir.File("torn.jvr");
    MakeRecording(path, 7);
    const std::vector<uint8_t> whole = ReadBytes(path);
    ASSERT_EQ(whole.size(), 30000u + 7 * 16);

    // The header says 5 rows; the file holds 7 whole rows and half of an eighth.
    std::vector<uint8_t> bytes = whole;
    {
        JVRec five(JVREC_NORMAL, NewRecordHeader({ColumnRq("A", 1, 0), ColumnRq("B", 1, 0)}));
        five.GetHeader()->SetNumRows(5);
        const std::string text = five.GetHeader()->ToXml();
        std::fill(bytes.begin(), bytes.begin() + 30000, 0);
        std::memcpy(bytes.data(), text.data(), text.size());
    }
    bytes.insert(bytes.end(), 8, 0xAB);
    WriteBytes(path, bytes);

    JVRec rec;
    ASSERT_TRUE(rec.LoadFile(path));
    EXPECT_EQ(rec.GetNumRows(), 5u);
    EXPECT_EQ(rec.ComputeNumRows(), 7u);
    EXPECT_FALSE(rec.CheckNumRows());
    ASSERT_TRUE(rec.RepairNumRows());
    EXPECT_EQ(rec.GetNumRows(), 7u);
    EXPECT_TRUE(rec.CheckNumRows());
    EXPECT_TRUE(rec.IsOpen());
    EXPECT_EQ(rec.GetValue(6, 1), 60.0); // still readable after the repair
    EXPECT_EQ(FileSize(path), static_cast<int64_t>(bytes.size())); // the half row stays

    JVRec again;
    ASSERT_TRUE(again.LoadFile(path));
    EXPECT_EQ(again.GetNumRows(), 7u);
    EXPECT_TRUE(again.CheckNumRows());
    // Only the header area changed.
    const std::vector<uint8_t> after = ReadBytes(path);
    EXPECT_TRUE(std::equal(after.begin() + 30000, after.end(), bytes.begin() + 30000));

    // A header counting more rows than the file holds is mended downwards.
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + 30000 + 3 * 16);
    const std::string shortPath = m_dir.File("cut.jvr");
    WriteBytes(shortPath, cut);
    JVRec fewer;
    ASSERT_TRUE(fewer.LoadFile(shortPath));
    EXPECT_EQ(fewer.GetNumRows(), 7u);
    EXPECT_FALSE(fewer.CheckNumRows());
    ASSERT_TRUE(fewer.RepairNumRows());
    EXPECT_EQ(fewer.GetNumRows(), 3u);
}

TEST_F(RecRepairTest, TimeColumnsOfOldRecordingsAreRewritten)
{
    // Old recordings keep the local wall-clock time in the time stamp.
    auto wallMs = [](int y, int mo, int d, int h, int mi, int s, int ms)
    {
        struct tm t = {};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        return static_cast<uint64_t>(timegm(&t)) * 1000 + ms;
    };
    const std::string path = m_dir.File("old.jvr");
    {
        JVRec rec(JVREC_NORMAL, NewRecordHeader({ColumnRq("DATE_MS", -1, 0),
                                                 ColumnRq("TIME_MS", -1, 0), ColumnRq("U", 1, 2)}));
        ASSERT_TRUE(rec.Create(path));
        ASSERT_TRUE(rec.AppendRow(wallMs(2025, 12, 18, 9, 51, 14, 250), {0, 0, 1.5}));
        ASSERT_TRUE(rec.AppendRow(wallMs(2025, 7, 1, 12, 0, 0, 0), {0, 0, 2.5}));
        ASSERT_TRUE(rec.AppendRow(0, {0, 0, 3.5})); // before 1970 in UTC
        ASSERT_TRUE(rec.Flush());
    }
    // Make it a file of version 1.05.
    std::vector<uint8_t> bytes = ReadBytes(path);
    const std::string text(reinterpret_cast<const char*>(bytes.data()), 30000);
    const size_t at = text.find("version=\"1.18\"");
    ASSERT_NE(at, std::string::npos);
    std::memcpy(&bytes[at], "version=\"1.05\"", 14);
    WriteBytes(path, bytes);

    JVRec rec;
    ASSERT_TRUE(rec.LoadFile(path));
    EXPECT_EQ(rec.GetHeader()->GetVersion(), "1.05");
    ASSERT_TRUE(rec.UpdateTimeColumns());
    EXPECT_TRUE(rec.IsOpen());
    EXPECT_EQ(rec.GetValue(0, 0), 1766047874.0); // 08:51:14 UTC in winter
    EXPECT_EQ(rec.GetValue(0, 1), (9 * 3600 + 51 * 60 + 14) * 1000.0 + 250);
    EXPECT_EQ(rec.GetValue(1, 0), 1751364000.0); // 10:00 UTC in summer
    EXPECT_EQ(rec.GetValue(1, 1), 12 * 3600000.0);
    EXPECT_EQ(rec.GetValue(2, 0), -1.0);
    EXPECT_EQ(rec.GetValue(2, 2), 3.5); // other columns untouched
    EXPECT_EQ(rec.GetTimeStamp(0), wallMs(2025, 12, 18, 9, 51, 14, 250));

    const wxDateTime when = rec.GetDateTime(0);
    EXPECT_EQ(when.GetTicks(), 1766047874);
    EXPECT_EQ(when.GetMillisecond(wxDateTime::UTC), 250);

    JVRec reread;
    ASSERT_TRUE(reread.LoadFile(path));
    EXPECT_EQ(reread.GetHeader()->GetVersion(), "1.18");
    EXPECT_TRUE(reread.CheckNumRows());
}

TEST_F(RecRepairTest, DateTimeOfARow)
{
    const std::string path = m_dir.File("dt.jvr");
    JVRec rec(JVREC_NORMAL, NewRecordHeader({ColumnRq("DATE_MS", -1, 0)}));
    ASSERT_TRUE(rec.Create(path));
    ASSERT_TRUE(rec.AppendRow(345, {86400}));
    // A row without its date (an old file's, repaired, holds -1) or before 1970: no date.
    ASSERT_TRUE(rec.AppendRow(346, {-1}));
    ASSERT_TRUE(rec.AppendRow(347, {-2}));
    ASSERT_TRUE(rec.Flush());
    JVRec in;
    ASSERT_TRUE(in.LoadFile(path));
    const wxDateTime when = in.GetDateTime(0);
    EXPECT_EQ(when.GetTicks(), 86400); // 1970-01-02 00:00:00 UTC
    EXPECT_EQ(when.GetMillisecond(wxDateTime::UTC), 345);
    EXPECT_EQ(when.GetDay(wxDateTime::UTC), 2);
    EXPECT_EQ(when.GetHour(wxDateTime::UTC), 0);
    for (uint32_t row : {1u, 2u})
    {
        const wxDateTime none = in.GetDateTime(row);
        ASSERT_TRUE(none.IsValid()) << row;
        EXPECT_EQ(none.GetTicks(), 0) << row;
        EXPECT_EQ(none.GetMillisecond(wxDateTime::UTC), 345 + row) << row;
    }
}

TEST_F(RecRepairTest, KilledWriterLeavesEveryFlushedRow)
{
    const std::string path = m_dir.File("killed.jvr");
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(report[0]);
        JVRec rec(JVREC_NORMAL, NewRecordHeader({ColumnRq("A", 1, 0), ColumnRq("B", 1, 2)}));
        if (!rec.Create(path))
        {
            _exit(2);
        }
        for (uint32_t r = 0;; ++r)
        {
            if (!rec.AppendRow(r, {static_cast<double>(r), r + 0.5}) || !rec.Flush())
            {
                _exit(3);
            }
            if (write(report[1], &r, sizeof r) != sizeof r)
            {
                _exit(4);
            }
        }
    }
    close(report[1]);
    uint32_t flushed = 0;
    bool any = false;
    uint32_t r = 0;
    // Kill it while it keeps writing, right after some flush returned.
    while (read(report[0], &r, sizeof r) == sizeof r)
    {
        flushed = r;
        any = true;
        if (r >= 40)
        {
            kill(child, SIGKILL);
            break;
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(report[0]);
    ASSERT_TRUE(any);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended with " << WEXITSTATUS(status);

    JVRec rec;
    ASSERT_TRUE(rec.LoadFile(path));
    // The header never counts a row that is not in the file; the writer may
    // have been stopped between a row write and its header write.
    EXPECT_GE(rec.GetNumRows(), flushed + 1);
    EXPECT_GE(rec.ComputeNumRows(), rec.GetNumRows());
    EXPECT_LE(rec.ComputeNumRows(), rec.GetNumRows() + 1);
    for (uint32_t i = 0; i < rec.GetNumRows(); ++i)
    {
        ASSERT_EQ(rec.GetTimeStamp(i), i);
        ASSERT_EQ(rec.GetValue(i, 0), i);
        ASSERT_EQ(rec.GetValue(i, 1), i + 0.5);
    }
}

TEST_F(RecRepairTest, FullDiskKeepsTheHeaderTrueAndLosesNoRow)
{
    // The file-size limit stands in for a full disk: writes beyond it fail.
    const std::string path = m_dir.File("full.jvr");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        signal(SIGXFSZ, SIG_IGN);
        JVRec rec(JVREC_NORMAL, NewRecordHeader({ColumnRq("A", 1, 0), ColumnRq("B", 1, 0)}));
        if (!rec.Create(path))
        {
            _exit(10);
        }
        for (uint32_t r = 0; r < 100; ++r)
        {
            if (!rec.AppendRow(r, {static_cast<double>(r), 10.0 * r}))
            {
                _exit(11);
            }
        }
        struct rlimit limit = {};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit saved = limit;
        limit.rlim_cur = 30000 + 10 * 16 + 8; // room for 10 rows and a half
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        {
            _exit(12);
        }
        if (rec.Flush())
        {
            _exit(13); // a failed write must be reported
        }
        JVRec mid;
        if (!mid.LoadFile(path) || mid.GetNumRows() != 10 || !mid.CheckNumRows() ||
            mid.ComputeNumRows() != 10 || FileSize(path) != 30000 + 160)
        {
            _exit(14); // the header must count the rows in the file, no torn row
        }
        if (rec.GetNumRows() != 100)
        {
            _exit(15);
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        if (!rec.Flush())
        {
            _exit(16); // with room again, the kept rows are written
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    JVRec rec;
    ASSERT_TRUE(rec.LoadFile(path));
    EXPECT_EQ(rec.GetNumRows(), 100u);
    EXPECT_TRUE(rec.CheckNumRows());
    for (uint32_t r = 0; r < 100; ++r)
    {
        ASSERT_EQ(rec.GetTimeStamp(r), r);
        ASSERT_EQ(rec.GetValue(r, 1), 10.0 * r);
    }
}

TEST_F(RecRepairTest, ReaderOpensWhileTheWriterFlushes)
{
    // The plug-ins open a recording while the controller keeps appending and
    // rewriting the header area: every open must succeed and see whole rows.
    const std::string path = m_dir.File("live.jvr");
    JVRec writer(JVREC_NORMAL, NewRecordHeader({ColumnRq("A", 1, 0), ColumnRq("B", 1, 2)}));
    ASSERT_TRUE(writer.Create(path));
    std::atomic<bool> done{false};
    std::atomic<bool> writeFailed{false};
    std::thread feeder(
        [&]
        {
            for (uint32_t r = 0; r < 400; ++r)
            {
                if (!writer.AppendRow(r, {static_cast<double>(r), r + 0.5}) || !writer.Flush())
                {
                    writeFailed = true;
                    break;
                }
            }
            done = true;
        });
    // Failures end the loop, so the writer's thread is always joined.
    int opens = 0;
    bool good = true;
    while (good && (!done || opens == 0))
    {
        JVRec reader;
        good = reader.LoadFile(path);
        EXPECT_TRUE(good) << "open " << opens;
        const uint32_t rows = reader.GetNumRows();
        if (good && rows > 0)
        {
            good = rows <= reader.ComputeNumRows() && reader.GetValue(rows - 1, 0) == rows - 1 &&
                   reader.GetValue(rows - 1, 1) == rows - 0.5;
            EXPECT_TRUE(good) << "rows " << rows;
        }
        ++opens;
    }
    feeder.join();
    EXPECT_FALSE(writeFailed);
}

TEST_F(RecRepairTest, TimeColumnUpdateOfManyRows)
{
    // More rows than one pass of the update takes at a time.
    const std::string path = m_dir.File("many.jvr");
    const uint32_t rows = 70000;
    const uint64_t base = 1766047874ull + 3600; // wall clock one hour ahead of UTC
    {
        JVRec rec(JVREC_NORMAL, NewRecordHeader({ColumnRq("D", -1, 0), ColumnRq("T", -1, 0)}));
        ASSERT_TRUE(rec.Create(path));
        for (uint32_t r = 0; r < rows; ++r)
        {
            ASSERT_TRUE(rec.AppendRow((base + r) * 1000 + 7, {0, 0}));
        }
        ASSERT_TRUE(rec.Flush());
    }
    JVRec rec;
    ASSERT_TRUE(rec.LoadFile(path));
    ASSERT_TRUE(rec.UpdateTimeColumns());
    for (uint32_t r : {0u, 65535u, 65536u, 65537u, rows - 1})
    {
        SCOPED_TRACE(r);
        EXPECT_EQ(rec.GetValue(r, 0), 1766047874.0 + r);
        EXPECT_EQ(static_cast<int64_t>(rec.GetValue(r, 1)) % 1000, 7);
        EXPECT_EQ(rec.GetTimeStamp(r), (base + r) * 1000 + 7);
    }
    EXPECT_TRUE(rec.CheckNumRows());
}
