// Recording files written and read back byte by byte.
#include "src/recfile/jvrec.h"
#include "src/recheader/jvwaverecordheader.h"

#include "tests/src/recfile/rec_test_support.h"
#include "tests/support/filestate.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace yrk;
using yrk::test::ColumnRq;
using yrk::test::FileSize;
using yrk::test::FileSizeLimit;
using yrk::test::ReadBytes;
using yrk::test::TempDir;

namespace
{

uint32_t U32At(const std::vector<uint8_t>& b, size_t at)
{
    return GetU32LE(&b[at]);
}

float FloatAt(const std::vector<uint8_t>& b, size_t at)
{
    const uint32_t bits = U32At(b, at);
    float f = 0.0f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint64_t U64At(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint64_t>(U32At(b, at)) | (static_cast<uint64_t>(U32At(b, at + 4)) << 32);
}

// The "rows" attribute of the header text in a file, read without our reader.
long RowsOnDisk(const std::string& path)
{
    const std::vector<uint8_t> b = ReadBytes(path);
    const std::string text(reinterpret_cast<const char*>(b.data()),
                           strnlen(reinterpret_cast<const char*>(b.data()), b.size()));
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.c_str()) != tinyxml2::XML_SUCCESS)
    {
        return -1;
    }
    const tinyxml2::XMLElement* set = doc.RootElement()->FirstChildElement("recordset");
    return set ? std::strtol(set->Attribute("rows"), nullptr, 10) : -1;
}

} // namespace

TEST(JVRecTest, EmptyRecordingIsTheHeaderAreaOnly)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string path = dir.File("empty.jvr");
    JVRec rec(JVREC_NORMAL, NewRecordHeader({ColumnRq("U", 1, 2), ColumnRq("I", 1, 2)}));
    rec.GetHeader()->SetDeviceIdn("A,B,C,D");
    ASSERT_TRUE(rec.Create(path));
    ASSERT_TRUE(rec.Flush());
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 30000u);
    const std::string text = rec.GetHeader()->ToXml();
    ASSERT_LT(text.size(), 30000u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + text.size()), text);
    for (size_t i = text.size(); i < bytes.size(); ++i)
    {
        ASSERT_EQ(bytes[i], 0) << "at " << i;
    }
    EXPECT_EQ(RowsOnDisk(path), 0);
}

TEST(JVRecTest, RowsAtFixedOffsetsWithCellsByDataType)
{
    TempDir dir;
    const std::string path = dir.File("cells.jvr");
    JVRec rec(JVREC_NORMAL, NewRecordHeader({ColumnRq("F", 1, 2), ColumnRq("N", 1, 7),
                                             ColumnRq("H", 1, 2, 1, 2)}));
    ASSERT_TRUE(rec.Create(path));
    ASSERT_EQ(rec.GetHeader()->GetRowSize(), 24u); // 8 + 4 * 4 cells
    ASSERT_TRUE(rec.AppendRow(0x0102030405060708ull, {1.5, 2.9, -0.25, 1e300}));
    ASSERT_TRUE(rec.AppendRow(1000, {-2.9, -2.9, 3.0, 4.0}));
    jv_vxm32_t raw[4];
    raw[0].f = 7.5f;
    raw[1].i = -123456;
    raw[2].i = 0x7FC00001; // any bits, copied unchanged
    raw[3].f = -1.0f;
    ASSERT_TRUE(rec.AppendRawRow(0xFFFFFFFF00000001ull, raw));
    EXPECT_FALSE(rec.AppendRow(5, std::vector<double>{1.0})); // wrong number of values
    ASSERT_TRUE(rec.Flush());

    const std::vector<uint8_t> b = ReadBytes(path);
    ASSERT_EQ(b.size(), 30000u + 3 * 24);
    const size_t r0 = 30000, r1 = 30024, r2 = 30048;
    const uint8_t stamp[8] = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(std::memcmp(&b[r0], stamp, 8), 0); // low word first
    EXPECT_EQ(U32At(b, r0 + 8), 0x3FC00000u);    // 1.5f
    EXPECT_EQ(U32At(b, r0 + 12), 2u);            // 2.9 truncated
    EXPECT_EQ(FloatAt(b, r0 + 16), -0.25f);
    EXPECT_TRUE(std::isinf(FloatAt(b, r0 + 20))); // beyond float: infinite
    EXPECT_EQ(U64At(b, r1), 1000u);
    EXPECT_EQ(FloatAt(b, r1 + 8), -2.9f);
    EXPECT_EQ(static_cast<int32_t>(U32At(b, r1 + 12)), -2);
    EXPECT_EQ(U64At(b, r2), 0xFFFFFFFF00000001ull);
    EXPECT_EQ(FloatAt(b, r2 + 8), 7.5f);
    EXPECT_EQ(static_cast<int32_t>(U32At(b, r2 + 12)), -123456);
    EXPECT_EQ(U32At(b, r2 + 16), 0x7FC00001u);
    EXPECT_EQ(RowsOnDisk(path), 3);

    JVRec in;
    ASSERT_TRUE(in.LoadFile(path));
    EXPECT_EQ(in.GetType(), JVREC_NORMAL);
    EXPECT_EQ(in.GetNumRows(), 3u);
    EXPECT_TRUE(in.CheckNumRows());
    EXPECT_EQ(in.GetTimeStamp(0), 0x0102030405060708ull);
    EXPECT_EQ(in.GetTimeStamp(2), 0xFFFFFFFF00000001ull);
    EXPECT_EQ(in.GetValue(0, 0), 1.5);
    EXPECT_EQ(in.GetValue(1, 1), -2.0);
    EXPECT_EQ(in.GetValue(2, 1), -123456.0);
    double row[4];
    ASSERT_TRUE(in.GetRow(1, row));
    EXPECT_EQ(row[0], static_cast<double>(-2.9f));
    EXPECT_EQ(row[2], 3.0);
    JVRecRow whole;
    ASSERT_TRUE(in.ReadRow(2, whole));
    EXPECT_EQ(whole.timeStamp, 0xFFFFFFFF00000001ull);
    ASSERT_EQ(whole.cells.size(), 4u);
    EXPECT_EQ(whole.cells[3].f, -1.0f);
    // Rows as the file holds them, several in one read.
    std::vector<uint8_t> block(3 * 24, 0xAA);
    ASSERT_TRUE(in.ReadRawRows(0, 3, block.data()));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), b.begin() + r0));
    ASSERT_TRUE(in.ReadRawRows(1, 1, block.data()));
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + 24, b.begin() + r1));
    EXPECT_FALSE(in.ReadRawRows(2, 2, block.data()));
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + 24, b.begin() + r2));
    EXPECT_TRUE(
        std::all_of(block.begin() + 24, block.begin() + 48, [](uint8_t x) { return x == 0; }));
    ASSERT_NE(in.GetFormatter(3), nullptr);
    EXPECT_EQ(in.GetFormatter(4), nullptr);
    // Beyond the end: nothing is read, zeros come back.
    EXPECT_FALSE(in.GetRow(3, row));
    EXPECT_EQ(row[0], 0.0);
    EXPECT_EQ(in.GetValue(0, 99), 0.0);
    VXMDataFormatter same(6, '.', 2, "", true);
    EXPECT_EQ(in.GetValueText(0, 0), same.Format(1.5));
    EXPECT_EQ(in.GetValueText(0, 99), "");
}

TEST(JVRecTest, IntegerCellsOfValuesNoInt32Holds)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value;
        int32_t cell;
    };
    const std::vector<Case> cases = {
        {2.9, 2},
        {-2.9, -2},
        {std::nan(""), 0},
        {inf, INT32_MAX},
        {-inf, INT32_MIN},
        {3e9, INT32_MAX},
        {-3e9, INT32_MIN},
        {4294967301.0, INT32_MAX}, // not the low 32 bits (5)
        {2147483647.9, INT32_MAX},
        {-2147483648.9, INT32_MIN},
        {-2147483647.5, -2147483647},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(JVRec::ToCell(c.value, 7).i, c.cell);
    }
    EXPECT_TRUE(std::isnan(JVRec::ToCell(std::nan(""), 2).f));
    EXPECT_EQ(JVRec::ToCell(-inf, 2).f, -std::numeric_limits<float>::infinity());

    // And on the way through a file.
    TempDir dir;
    const std::string path = dir.File("ints.jvr");
    JVRec rec(JVREC_NORMAL,
              NewRecordHeader({ColumnRq("A", 1, 0), ColumnRq("B", 1, 0), ColumnRq("C", 1, 0)}));
    ASSERT_TRUE(rec.Create(path));
    ASSERT_TRUE(rec.AppendRow(1, {std::nan(""), inf, -1e20}));
    ASSERT_TRUE(rec.Flush());
    const std::vector<uint8_t> b = ReadBytes(path);
    ASSERT_EQ(b.size(), 30020u);
    EXPECT_EQ(U32At(b, 30008), 0u);
    EXPECT_EQ(U32At(b, 30012), 0x7FFFFFFFu);
    EXPECT_EQ(U32At(b, 30016), 0x80000000u);
}

TEST(JVRecTest, RowBufferWritesWholeBlocks)
{
    TempDir dir;
    const std::string path = dir.File("blocks.jvr");
    std::vector<JVRq> ten;
    for (int c = 1; c <= 10; ++c)
    {
        ten.push_back(ColumnRq("V", c, 2));
    }
    JVRec rec(JVREC_NORMAL, NewRecordHeader(ten));
    ASSERT_TRUE(rec.Create(path));
    ASSERT_EQ(rec.GetHeader()->GetRowSize(), 48u);
    const std::vector<double> values(10, 1.0);
    uint64_t t = 0;
    for (; t < 623; ++t)
    {
        ASSERT_TRUE(rec.AppendRow(t, values));
    }
    EXPECT_EQ(FileSize(path), 30000); // still all in memory
    ASSERT_TRUE(rec.AppendRow(t++, values));
    EXPECT_EQ(FileSize(path), 30000 + 29952); // 624 rows in one block
    EXPECT_EQ(RowsOnDisk(path), 0);           // the header is renewed only by a flush
    for (; t < 1248; ++t)
    {
        ASSERT_TRUE(rec.AppendRow(t, values));
    }
    EXPECT_EQ(FileSize(path), 30000 + 2 * 29952);
    for (; t < 1253; ++t)
    {
        ASSERT_TRUE(rec.AppendRow(t, values));
    }
    EXPECT_EQ(rec.GetNumRows(), 1253u); // buffered rows count
    ASSERT_TRUE(rec.Flush());
    EXPECT_EQ(FileSize(path), 30000 + 1253 * 48);
    EXPECT_EQ(RowsOnDisk(path), 1253);

    // Rows appended after the last flush are lost at Close, and the header
    // on disk still counts only what is in the file.
    ASSERT_TRUE(rec.AppendRow(t, values));
    rec.Close();
    EXPECT_EQ(FileSize(path), 30000 + 1253 * 48);
    EXPECT_EQ(RowsOnDisk(path), 1253);
    JVRec in;
    ASSERT_TRUE(in.LoadFile(path));
    EXPECT_TRUE(in.CheckNumRows());
    EXPECT_EQ(in.GetTimeStamp(1252), 1252u);
}

TEST(JVRecTest, AppendColumnsTakesRowsColumnByColumn)
{
    TempDir dir;
    const std::string path = dir.File("wave.jvs");
    JVRec rec(JVREC_SAMPLING,
              NewWaveRecordHeader({JVSamplingRq('u', 1, 0, 2), JVSamplingRq('i', 1, 0, 2)}));
    ASSERT_TRUE(rec.Create(path));
    auto column = [](std::vector<float> v)
    {
        std::vector<uint8_t> bytes(4 * v.size());
        for (size_t k = 0; k < v.size(); ++k)
        {
            uint32_t bits = 0;
            std::memcpy(&bits, &v[k], 4);
            PutU32LE(&bytes[4 * k], bits);
        }
        return bytes;
    };
    const std::vector<std::vector<uint8_t>> cols = {column({1, 2, 3}), column({10, 20, 30})};

    // Refused before any row is taken.
    EXPECT_FALSE(rec.AppendColumns(0, {}));
    EXPECT_FALSE(rec.AppendColumns(0, {cols[0]}));
    std::vector<std::vector<uint8_t>> shortSecond = cols;
    shortSecond[1].resize(8);
    EXPECT_FALSE(rec.AppendColumns(0, shortSecond));
    EXPECT_EQ(rec.GetNumRows(), 0u);

    ASSERT_TRUE(rec.AppendColumns(100, cols));
    EXPECT_EQ(rec.GetNumRows(), 3u);
    ASSERT_TRUE(rec.Flush());
    const std::vector<uint8_t> b = ReadBytes(path);
    ASSERT_EQ(b.size(), 30000u + 3 * 16);
    for (int r = 0; r < 3; ++r)
    {
        EXPECT_EQ(U64At(b, 30000 + 16 * r), 100u + r);
    }
    EXPECT_EQ(FloatAt(b, 30000 + 2 * 16 + 8 + 4), 30.0f); // column 1 of row 2

    JVRec in;
    ASSERT_TRUE(in.LoadFile(path));
    EXPECT_EQ(in.GetType(), JVREC_SAMPLING);
    EXPECT_EQ(in.GetValue(1, 0), 2.0);
    EXPECT_EQ(in.GetValue(2, 1), 30.0);
    EXPECT_EQ(in.GetHeader()->GetColumnName(1), "i1/A");
}

TEST(JVRecTest, HeadersThatDoNotFitAreRefused)
{
    TempDir dir;
    // Find the comment length that makes the text, at the largest row count,
    // exactly 29999 bytes: one zero byte must stay before the rows.
    JVRecordHeader probe({ColumnRq("U", 1, 2)});
    probe.SetNumRows(4294967295u);
    const size_t base = probe.ToXml().size();
    ASSERT_LT(base, 29999u);
    const size_t fits = 29999 - base;

    JVRec ok(JVREC_NORMAL, NewRecordHeader({ColumnRq("U", 1, 2)}));
    ok.GetHeader()->SetComment(wxString('c', fits));
    ASSERT_TRUE(ok.Create(dir.File("fits.jvr")));
    ASSERT_TRUE(ok.AppendRow(1, {1.0}));
    ASSERT_TRUE(ok.Flush());
    EXPECT_EQ(FileSize(dir.File("fits.jvr")), 30012);

    JVRec tooLong(JVREC_NORMAL, NewRecordHeader({ColumnRq("U", 1, 2)}));
    tooLong.GetHeader()->SetComment(wxString('c', fits + 1));
    EXPECT_FALSE(tooLong.Create(dir.File("long.jvr")));
    EXPECT_EQ(FileSize(dir.File("long.jvr")), -1); // refused before the file is touched

    JVRec noHeader;
    EXPECT_FALSE(noHeader.Create(dir.File("none.jvr")));

    // A comment set on a running recording is refused when it does not fit.
    EXPECT_FALSE(ok.SetComment(wxString('d', fits + 1)));
    EXPECT_EQ(ok.GetHeader()->GetComment(), wxString('c', fits));
    EXPECT_TRUE(ok.SetComment("short"));
    // Around the check, straight on the header: the header write fails and
    // says so, and the rows still reach the file.
    ok.GetHeader()->SetComment(wxString('e', 30000));
    ASSERT_TRUE(ok.AppendRow(2, {2.0}));
    EXPECT_FALSE(ok.WriteHeader());
    EXPECT_FALSE(ok.Flush());
    EXPECT_EQ(FileSize(dir.File("fits.jvr")), 30024);
}

// A file the new recording could not be made in whole (its header area refused by the disk)
// leaves nothing behind, the system's reason kept: left behind, a file of 0 bytes or of a header
// cut short takes the user's name and opens as no recording. A file that was there before (the
// user said Yes to replacing it) is as it was, byte for byte, and so is whatever the open
// refused: the new header takes the name only once it is whole on the disk.
TEST(JVRecTest, ACreateThatFailsKeepsTheReasonAndLeavesNoFile)
{
    using Failure = JVRec::CreateFailure;
    TempDir dir;
    const struct
    {
        const char* what;
        std::string name;    // in the folder
        rlim_t limit;        // the bytes a file may hold while Create runs
        std::string earlier; // what the name held before; empty: nothing
        Failure failure;
        int writeError;   // the reason kept
        const char* told; // in the user's text
    } cases[] = {
        {"new file, no room", "none.jvr", 0, "", Failure::CannotWrite, EFBIG, "File too large"},
        {"new file, room for three pages", "pages.jvr", 12288, "", Failure::CannotWrite, EFBIG,
         "File too large"},
        {"earlier file kept", "earlier.jvr", 12288, "rows of an earlier day", Failure::CannotWrite,
         EFBIG, "File too large"},
        {"no folder", "missing/x.jvr", RLIM_INFINITY, "", Failure::CannotOpen, 0,
         "No such file or directory"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File(c.name);
        if (!c.earlier.empty())
        {
            yrk::test::WriteBytes(path, std::vector<uint8_t>(c.earlier.begin(), c.earlier.end()));
        }
        JVRec rec(JVREC_NORMAL, NewRecordHeader({ColumnRq("U", 1, 2)}));
        bool created = true;
        {
            FileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.Ok());
            created = rec.Create(path);
        }
        EXPECT_FALSE(created);
        EXPECT_EQ(rec.GetCreateFailure(), c.failure);
        EXPECT_EQ(rec.GetWriteError(), c.writeError);
        if (c.earlier.empty())
        {
            EXPECT_EQ(FileSize(path), -1) << FileSize(path) << " bytes left";
        }
        else
        {
            EXPECT_EQ(yrk::test::ReadBytes(path),
                      std::vector<uint8_t>(c.earlier.begin(), c.earlier.end()));
        }
        EXPECT_EQ(JVRecCreateProblem(rec), c.told);
        EXPECT_FALSE(rec.IsOpen());
    }
    EXPECT_EQ(yrk::test::NamesIn(dir.Path()), std::set<std::string>{"earlier.jvr"})
        << "no temporary file is left";

    // Through a symbolic link the file it leads to is the one kept; the link is the user's own
    // and stays.
    const std::string target = dir.File("target.jvr");
    const std::string link = dir.File("link.jvr");
    yrk::test::WriteBytes(target, {'o', 'l', 'd'});
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    JVRec viaLink(JVREC_NORMAL, NewRecordHeader({ColumnRq("U", 1, 2)}));
    {
        FileSizeLimit limit(12288);
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(viaLink.Create(link));
    }
    EXPECT_EQ(viaLink.GetWriteError(), EFBIG);
    EXPECT_EQ(yrk::test::ReadBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    struct stat linkStat = {};
    EXPECT_EQ(::lstat(link.c_str(), &linkStat), 0);
    EXPECT_TRUE(S_ISLNK(linkStat.st_mode));
    // With room, the file the link leads to is replaced, and the link still leads to it.
    ASSERT_TRUE(viaLink.Create(link));
    EXPECT_EQ(FileSize(target), JVRec::HeaderSize);
    EXPECT_EQ(::lstat(link.c_str(), &linkStat), 0);
    EXPECT_TRUE(S_ISLNK(linkStat.st_mode));
    viaLink.Close();

    // A FIFO named as the recording is refused at once, never written into, and stays; no
    // system call failed, so no system error is its reason.
    const std::string fifo = dir.File("fifo.jvr");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    JVRec toFifo(JVREC_NORMAL, NewRecordHeader({ColumnRq("U", 1, 2)}));
    EXPECT_FALSE(toFifo.Create(fifo));
    EXPECT_EQ(toFifo.GetCreateFailure(), Failure::NotAFile);
    EXPECT_EQ(toFifo.GetWriteError(), 0);
    EXPECT_EQ(JVRecCreateProblem(toFifo), "It is not a regular file.");
    struct stat st = {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // Refused before any file is touched: its own reason too.
    JVRec tooLong(JVREC_NORMAL, NewRecordHeader({ColumnRq("U", 1, 2)}));
    tooLong.GetHeader()->SetComment(wxString('c', JVRec::HeaderSize));
    EXPECT_FALSE(tooLong.Create(dir.File("long.jvr")));
    EXPECT_EQ(tooLong.GetCreateFailure(), Failure::HeaderTooLarge);
    EXPECT_NE(JVRecCreateProblem(tooLong).Find("does not fit"), wxNOT_FOUND);

    // With room again the same object makes its file, and nothing of the failure is left.
    JVRec again(JVREC_NORMAL, NewRecordHeader({ColumnRq("U", 1, 2)}));
    {
        FileSizeLimit limit(0);
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(again.Create(dir.File("again.jvr")));
    }
    ASSERT_TRUE(again.Create(dir.File("again.jvr")));
    EXPECT_EQ(again.GetCreateFailure(), Failure::None);
    EXPECT_EQ(again.GetWriteError(), 0);
    EXPECT_EQ(JVRecCreateProblem(again), "");
    EXPECT_EQ(FileSize(dir.File("again.jvr")), JVRec::HeaderSize);
}
