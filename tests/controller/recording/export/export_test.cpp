// The exporters over recordings written with the real recording file class: which rows, which
// time column, the information lines and headings of every part, splits, and every way an
// export can end without a whole file.
#include "controller/recording/export/writers/jvcsvwriter.h"
#include "tests/controller/recording/export/export_test_support.h"
#include "tests/support/timezone.h"

#include <wx/strconv.h>

#include <sys/resource.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>

using namespace yrk;
using namespace yrk::test;

namespace
{

// Takes the request by value and returns the changed copy, so a unit can be set inside the braces
// of the const list below.
JVRq WithUnit(JVRq rq, const char* unit)
{
    rq.SetUnit(unit);
    return rq;
}

// The order is the column index used throughout: 0 the date, 1 the time in milliseconds, 2 the
// voltage. Value() chooses its numbers by the same index, so a change of the order here has to be
// made there and in the expected texts too.
const std::vector<JVRq> kRequests = {ColumnRq("DATE_MS", -1, 6), ColumnRq("TIME_MS", -1, 7),
                                     WithUnit(ColumnRq("U", 1, 2), "V")};

// The cell texts expected below are worked out from these formulas. Row 1 holds 1210118401
// (2008-05-07 00:00:01 UTC), 1250 ms and 230.125. Steps of 0.125 are exact in binary, so no
// rounding creeps into the three decimals that are compared.
double Value(uint32_t row, uint32_t column)
{
    switch (column)
    {
    case 0:
        return 1210118400.0 + row; // one row a second
    case 1:
        return 1000.0 * row + 250.0;
    default:
        return 230.0 + row * 0.125;
    }
}

// Gives every test a temporary folder of its own for recordings and exports. Many tests compare
// the complete list of names in it, so an additional file written by a helper or a test breaks
// those comparisons.
class ExportTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // folder.
    void SetUp() override { ASSERT_TRUE(m_dir.Ok()); }

    // EXPECT and not ASSERT, because the fatal macros can only be used in functions returning
    // void; the path comes back even when writing failed. Two calls with the same name in one test
    // write to the same path.
    std::string Recording(uint32_t rows, const char* name = "rec.jvr")
    {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(WriteContinuous(path, kRequests, rows, Value));
        return path;
    }

    // The kind has to be one CreateExporter knows, 0 to 2, and has to fit the file: the result is
    // dereferenced without a check for null. A recording that does not open is reported as a
    // failure, but the exporter is still returned.
    std::unique_ptr<JVExportBase> Open(const std::string& path, int kind = 0)
    {
        auto exporter = CreateExporter(kind);
        EXPECT_TRUE(exporter->OpenRecording(path));
        return exporter;
    }

    // Data lines only: no information lines, no headings.
    static Settings Bare(const std::string& file, const std::vector<int32_t>& columns = {-1, 2})
    {
        Settings s(columns);
        s.Set("filename", file).Set("writeheader", "0").Set("writecolumheaders", "0");
        return s;
    }

    // An empty file name yields the path of the folder itself, in the form FolderNames takes.
    std::string Folder() const { return m_dir.File(""); }

    TempDir m_dir;
};

// The time-stamp cells of an export of the columns {-1, ...}, one per data line.
std::vector<std::string> FirstFields(const std::vector<std::string>& lines)
{
    std::vector<std::string> fields;
    for (const std::string& line : lines)
    {
        // Without a semicolon find returns npos and substr takes the whole line, so exports of a
        // single column work as well. A decimal comma does not split the field.
        fields.push_back(line.substr(0, line.find(';')));
    }
    return fields;
}

} // namespace

// The temporary pointers live until the end of each full expression, so the casts look at living
// objects. Numbers on both sides of the known range, 3 and -1, have to give null and not some
// default exporter.
TEST(ExportKindsTest, OneExporterPerRecordingKind)
{
    EXPECT_NE(dynamic_cast<JVExportContOn*>(CreateExporter(0).get()), nullptr);
    EXPECT_NE(dynamic_cast<JVExportWave*>(CreateExporter(1).get()), nullptr);
    EXPECT_NE(dynamic_cast<JVExportSpectrum*>(CreateExporter(2).get()), nullptr);
    EXPECT_EQ(CreateExporter(3), nullptr);
    EXPECT_EQ(CreateExporter(-1), nullptr);
}

// Sends a range the whole way: SetRange stores it, SaveSettings writes it as attributes, and
// Export reads it back from the settings. The stamps in the first column then tell which rows were
// written.
TEST_F(ExportTest, RowsByRangeAndStep)
{
    // Eleven rows, 0 to 10, so 10 is the last valid index and 11 the first one beyond the end.
    const std::string rec = Recording(11);
    const struct
    {
        uint32_t first, last;
        // Kept as text because it goes into the settings unparsed. 4000000000 fits an unsigned
        // 32-bit number but not a signed one, so a signed reading of the step would show up here.
        const char* nth;
        // The number of rows in the range, before the step is applied: rows 0 to 10 with step 3
        // give 11 here although four rows are written. 0 stands for a refused range, which leaves
        // the exporter on the whole recording.
        uint32_t setRangeResult;
        std::vector<std::string> stamps;
    } cases[] = {
        {0, 10, "3", 11, {"0", "3000", "6000", "9000"}},
        {5, 10, "1", 6, {"5000", "6000", "7000", "8000", "9000", "10000"}},
        {9, 10, "0", 2, {"9000", "10000"}}, // below one reads as one
        {0, 10, "4000000000", 11, {"0"}},   // a step past the end stops
        {3, 3, "1", 1, {"3000"}},
        {10, 3, "5", 0, {"0", "5000", "10000"}}, // refused: the whole recording
        {0, 11, "5", 0, {"0", "5000", "10000"}},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(n);
        // A new exporter for each case, so a refused range is seen against the untouched default
        // and not against the range of the case before.
        auto exporter = Open(rec);
        EXPECT_EQ(exporter->SetRange(c.first, c.last), c.setRangeResult);
        const std::string out = m_dir.File("rows" + std::to_string(n++) + ".csv");
        // The document owns the element made from it and frees it on destruction, so it has to
        // live until the attributes have been read.
        tinyxml2::XMLDocument doc;
        tinyxml2::XMLElement* e = doc.NewElement("exportsettings");
        exporter->SaveSettings(e);
        Settings s = Bare(out);
        s.Set("startidx", e->Attribute("startidx")).Set("endidx", e->Attribute("endidx"));
        s.Set("nthvalue", c.nth);
        ASSERT_EQ(exporter->Export(s), JVExportBase::Done) << exporter->GetErrorText();
        EXPECT_EQ(FirstFields(Lines(ReadText(out))), c.stamps);
    }
}

// The smallest recording that can be exported. Its last row is 0, the same answer an empty
// recording gives, so the result of SetRange is what tells the two apart: 1 here, 0 for the empty
// one.
TEST_F(ExportTest, OneRowRecordingAndAnEmptyColumnList)
{
    auto exporter = Open(Recording(1));
    EXPECT_EQ(exporter->GetFirstRow(), 0u);
    EXPECT_EQ(exporter->GetLastRow(), 0u);
    EXPECT_EQ(exporter->SetRange(0, 0), 1u);
    const std::string one = m_dir.File("one.csv");
    ASSERT_EQ(exporter->Export(Bare(one)), JVExportBase::Done);
    EXPECT_EQ(Lines(ReadText(one)), (std::vector<std::string>{"0;230.000"}));

    // No column at all, not even the time stamp. The export still succeeds, and as there is
    // nothing to head, the heading line is absent and three lines remain.
    Settings none(std::vector<int32_t>{});
    const std::string empty = m_dir.File("empty.csv");
    none.Set("filename", empty);
    ASSERT_EQ(exporter->Export(none), JVExportBase::Done);
    EXPECT_EQ(Lines(ReadText(empty)).size(), 3u) << "the information lines only";
}

TEST_F(ExportTest, InformationLinesHeadingsAndValueTexts)
{
    // The date and time texts depend on the local time zone. Fixed to UTC, 1210118400 reads as
    // 2008/05/07 00:00:00 on every machine.
    TimeZone utc("UTC0");
    const std::string rec = m_dir.File("info.jvr");
    std::vector<JVRq> requests = kRequests;
    requests.push_back(ColumnRq("B", 2, 8));
    // One request that spreads over three columns, :0 to :2. The recording therefore has seven
    // columns, 0 to 6, from five requests, and the unit set on the request appears in all three
    // headings.
    requests.push_back(ColumnRq("N", 1, 2, 0, 2));
    requests.back().SetUnit("A");
    ASSERT_TRUE(WriteContinuous(rec, requests, 3,
                                [](uint32_t r, uint32_t c)
                                {
                                    // Column 3 is the bit field: 5 has bits 0 and 2 set and is
                                    // expected as 101000, lowest bit first. Columns 4 to 6 take
                                    // -0.0012345 times column plus row, so row 0 of column 4 gives
                                    // -0.004938, written -4,93800E-3. Row 1 of column 5 is not a
                                    // number and has to appear as four dashes.
                                    return c == 3   ? 5.0
                                           : c >= 4 ? (r == 1 && c == 5 ? std::nan("")
                                                                        : -0.0012345 * (c + r))
                                                    : Value(r, c);
                                }));
    // The recording class has to accept the file first; a badly written recording then fails here
    // and not as a puzzling difference in the exported text.
    JVRec writer;
    ASSERT_TRUE(writer.LoadFile(rec));
    writer.Close();
    auto exporter = Open(rec);
    const std::string out = m_dir.File("info.csv");
    // Column -1 is the time stamp, which is computed and not stored; 0 to 6 are the columns of the
    // recording.
    Settings s({-1, 0, 1, 2, 3, 4, 5, 6});
    s.Set("filename", out).Set("decimalseparator", ",").Set("csvseparator", ";");
    ASSERT_EQ(exporter->Export(s), JVExportBase::Done) << exporter->GetErrorText();
    const std::vector<std::string> lines = Lines(ReadText(out));
    // Three information lines, one heading line and three data lines.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Device: ;YRK;VXM240;SN: 1234;FW: 1.230");
    EXPECT_EQ(lines[1], "Date: ;2008/05/07;Time: ;00:00:00");
    EXPECT_EQ(lines[2], "Comment: test");
    EXPECT_EQ(lines[3], "TIMESTAMP (ms);DATE_MS;TIME_MS;U1/V;B2;N1 (:0)/A;N1 (:1)/A;N1 (:2)/A");
    EXPECT_EQ(lines[4], "0;2008/05/07;00:00:00.250;230,000;101000;-4,93800E-3;-6,17250E-3;"
                        "-7,40700E-3");
    EXPECT_EQ(lines[5], "1000;2008/05/07;00:00:01.250;230,125;101000;-6,17250E-3;----;"
                        "-8,64150E-3");
}

// The same rows, 5 to 9, from each kind of recording, because the time column has a different
// origin and unit in each.
TEST_F(ExportTest, TimeColumnFromRowFivePerKind)
{
    const std::string cont = Recording(10);
    const std::string wave = m_dir.File("wave.jvs");
    // At 4000 samples a second one row lasts 1000 / 4000 = 0.25 ms, which is the step between the
    // expected stamps.
    ASSERT_TRUE(WriteSampling(wave, 10, 4000.0f));
    const std::string spectrum = m_dir.File("spec.jvh");
    {
        // The inner block ends the writing object before an exporter opens the file; Flush is
        // checked while the object still exists.
        JVRec rec(JVREC_SPECTRUM,
                  NewSpectrumRecordHeader({JVSpectrumRq('F', 'F', 1), JVSpectrumRq('I', 'A', 1)}));
        ASSERT_TRUE(rec.Create(spectrum));
        for (uint32_t r = 0; r < 10; ++r)
        {
            const double values[2] = {50.0 * r, 1.0 / (r + 1)};
            ASSERT_TRUE(rec.AppendRow(r, values));
        }
        ASSERT_TRUE(rec.Flush());
    }
    const struct
    {
        std::string path;
        int kind;
        const char* separator;
        // Continuous stamps count milliseconds from the first row of the recording, so row 5 reads
        // 5000 although the export begins there. Waveform stamps count from the first exported
        // row, so row 5 reads 0.000000. Spectrum stamps are the numbers handed to AppendRow.
        std::vector<std::string> stamps;
    } cases[] = {
        {cont, 0, ".", {"5000", "6000", "7000", "8000", "9000"}},
        {spectrum, 2, ".", {"5", "6", "7", "8", "9"}},
        {wave, 1, ".", {"0.000000", "0.250000", "0.500000", "0.750000", "1.000000"}},
        {wave, 1, ",", {"0,000000", "0,250000", "0,500000", "0,750000", "1,000000"}},
        // A separator of more than one byte (a middle dot) is refused: the default stands.
        {wave, 1, "\xC2\xB7", {"0.000000", "0.250000", "0.500000", "0.750000", "1.000000"}},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path + " " + c.separator);
        auto exporter = Open(c.path, c.kind);
        ASSERT_EQ(exporter->SetRange(5, 9), 5u);
        const std::string out = m_dir.File("t" + std::to_string(n++) + ".csv");
        Settings s = Bare(out, {-1, 0});
        s.Set("startidx", "5").Set("endidx", "9").Set("decimalseparator", c.separator);
        ASSERT_EQ(exporter->Export(s), JVExportBase::Done) << exporter->GetErrorText();
        const std::string text = ReadText(out);
        EXPECT_EQ(FirstFields(Lines(text)), c.stamps);
        // With no target buffer the conversion just measures the text, and it fails on an invalid
        // sequence. Half of the two-byte middle dot in the output would be caught here.
        EXPECT_NE(wxConvUTF8.ToWChar(nullptr, 0, text.data(), text.size()), wxCONV_FAILED)
            << "not UTF-8";
    }
    // A recording rate of 0 gives no time step: the column says so.
    const std::string still = m_dir.File("still.jvs");
    ASSERT_TRUE(WriteSampling(still, 2, 0.0f));
    auto exporter = Open(still, 1);
    const std::string out = m_dir.File("still.csv");
    ASSERT_EQ(exporter->Export(Bare(out, {-1})), JVExportBase::Done);
    EXPECT_EQ(Lines(ReadText(out)), (std::vector<std::string>{"----", "----"}));
}

TEST_F(ExportTest, TimeRangeByDateAndTime)
{
    // Keeps the conversion between stored seconds and wxDateTime the same whatever zone the
    // machine is set to.
    TimeZone utc("UTC0");
    const std::string rec = Recording(10);
    // Row r: 1210118400 + r seconds and 250 ms.
    auto at = [](int seconds, int ms)
    {
        wxDateTime t(static_cast<time_t>(1210118400 + seconds));
        t.SetMillisecond(static_cast<wxDateTime::wxDateTime_t>(ms));
        return t;
    };
    const struct
    {
        wxDateTime from, to;
        // The count returned is last - first + 1 in all cases; a range that matches nothing still
        // comes down to one row and not to none.
        uint32_t count, first, last;
    } cases[] = {
        {at(2, 250), at(5, 250), 5, 2, 6}, // the first row after `to` still belongs
        {at(2, 0), at(5, 600), 5, 2, 6},
        {at(2, 300), at(5, 250), 4, 3, 6},
        {at(5, 0), at(2, 0), 1, 5, 5},     // `to` before `from`: one row
        {at(-5, 0), at(8, 250), 10, 0, 9}, // at the second-to-last row: to the last
        {at(-5, 0), at(100, 0), 10, 0, 9},
        {at(50, 0), at(100, 0), 1, 9, 9}, // nothing after `from`: the last row
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.from.FormatISOCombined() + " " + c.to.FormatISOCombined());
        auto exporter = Open(rec);
        // SetTimeRange belongs to the continuous exporter, hence the cast. The unique_ptr keeps
        // the ownership, so the raw pointer is good for this pass of the loop.
        auto* cont = dynamic_cast<JVExportContOn*>(exporter.get());
        ASSERT_NE(cont, nullptr);
        EXPECT_EQ(cont->SetTimeRange(c.from, c.to), c.count);
        EXPECT_EQ(cont->GetStartIdx(), c.first);
        EXPECT_EQ(cont->GetEndIdx(), c.last);
    }
}

// Rows without a date (-1, where the update of an old recording found none) are compared with
// no time: the range's ends are dated rows, the undated rows between them go with them, and a
// recording without a dated row has nothing to compare, so every row. An end not given (an
// invalid time, the dialog's end left as offered) is the recording's own, with its undated rows;
// at an end a time gives, the undated rows next to the range that no date places are left out
// and counted, the first rows and the last alike.
TEST_F(ExportTest, TimeRangeOverRowsWithoutADate)
{
    TimeZone utc("UTC0");
    auto at = [](int seconds, int ms)
    {
        wxDateTime t(static_cast<time_t>(1210118400 + seconds));
        t.SetMillisecond(static_cast<wxDateTime::wxDateTime_t>(ms));
        return t;
    };
    // A default-constructed wxDateTime is invalid, and that is how an end that was not given is
    // passed.
    const wxDateTime open;
    struct Case
    {
        const char* name;
        // Whether row r (of 10, stamped 1000 r + 250) has its date, 1210118400 + r.
        std::function<bool(uint32_t)> dated;
        wxDateTime from, to;
        // leftOut counts undated rows that touch the range at an end given by a time. With only
        // row 9 dated and a range from 0.000 to 3.000, the range becomes row 9 alone and the nine
        // rows before it are counted.
        uint32_t first, last, leftOut;
    };
    // Undated rows at both ends of the recording: 0, 1, 8 and 9.
    const auto ends = [](uint32_t r) { return r >= 2 && r <= 7; };
    // Undated rows between dated ones: 3, 4 and 5.
    const auto inside = [](uint32_t r) { return r < 3 || r > 5; };
    const Case cases[] = {
        {"none dated, the whole range offered", [](uint32_t) { return false; }, at(0, 250),
         at(9, 250), 0, 9, 0},
        {"none dated, any range", [](uint32_t) { return false; }, at(3, 0), at(4, 0), 0, 9, 0},
        {"none dated, to before from", [](uint32_t) { return false; }, at(5, 0), at(2, 0), 0, 9, 0},
        // Ended by row 6 (6.250), the first dated row after 6.000; row 5, without a date, goes
        // with the rows around it. Row 3 may lie before 3.000 or not.
        {"every other row dated", [](uint32_t r) { return r % 2 == 0; }, at(3, 0), at(6, 0), 4, 6,
         1},
        {"the undated first rows", [](uint32_t r) { return r >= 3; }, at(-5, 0), at(4, 0), 3, 4, 3},
        {"only the last row dated", [](uint32_t r) { return r == 9; }, at(0, 0), at(3, 0), 9, 9, 9},
        // Rows 0, 1, 8 and 9 undated.
        {"both open", ends, open, open, 0, 9, 0},
        {"to given, the first rows kept", ends, open, at(4, 0), 0, 4, 0},
        {"from given, the last rows kept", ends, at(4, 0), open, 4, 9, 0},
        // Rows 0 and 1 may lie before 2.000 or not; rows 8 and 9 after 8.000 or not.
        {"both given at the dated rows' ends", ends, at(2, 0), at(8, 0), 2, 7, 4},
        {"from before every date", ends, at(-9, 0), at(5, 0), 2, 5, 2},
        {"to after every date", ends, at(3, 0), at(99, 0), 3, 7, 2},
        // Ended by row 7, after 6.500: rows 8 and 9 come after it, wherever `to` lies.
        {"a dated row after to", ends, open, at(6, 500), 0, 7, 0},
        {"to before from", ends, at(5, 0), at(3, 0), 5, 5, 0},
        // Rows 3 to 5 undated: between row 2 (before 4.000) and row 6, they may lie on either
        // side of `from`; before row 6, the first dated row after 4.000, they are in the range.
        {"undated inside, from given", inside, at(4, 0), open, 6, 9, 3},
        {"undated inside, to given", inside, open, at(4, 0), 0, 6, 0},
        {"all dated, from open", [](uint32_t) { return true; }, open, at(3, 500), 0, 4, 0},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.File("undated" + std::to_string(n++) + ".jvr");
        ASSERT_TRUE(WriteContinuous(path, kRequests, 10,
                                    [&c](uint32_t r, uint32_t column) {
                                        // Only the date is taken away; the time in column 1 keeps
                                        // its value, so the rows still have their milliseconds.
                                        return column == 0 && !c.dated(r) ? -1.0 : Value(r, column);
                                    }));
        auto exporter = Open(path);
        auto* cont = dynamic_cast<JVExportContOn*>(exporter.get());
        ASSERT_NE(cont, nullptr);
        // The rows left out are not part of the count; they are reported separately by
        // GetUndatedLeftOut.
        EXPECT_EQ(cont->SetTimeRange(c.from, c.to), c.last - c.first + 1);
        EXPECT_EQ(cont->GetStartIdx(), c.first);
        EXPECT_EQ(cont->GetEndIdx(), c.last);
        EXPECT_EQ(cont->GetUndatedLeftOut(), c.leftOut);
    }
}

// The row limit counts every line of a part, with the information lines and headings. Of ten lines
// four are taken, which leaves six for data: 20 rows become 6 + 6 + 6 + 2 in four files.
TEST_F(ExportTest, TenRowsPerPartGiveFourInformationAndSixDataLinesPerFile)
{
    const std::string rec = Recording(20);
    auto whole = Open(rec);
    Settings s;
    s.Set("filename", m_dir.File("whole.csv"));
    ASSERT_EQ(whole->Export(s), JVExportBase::Done);
    const std::vector<std::string> wholeLines = Lines(ReadText(m_dir.File("whole.csv")));
    // Four leading lines and 20 data lines; the unsplit file is the reference for all the parts.
    ASSERT_EQ(wholeLines.size(), 24u);

    auto split = Open(rec);
    // Replaces the file name in the same settings, so the two exports differ in name and limit
    // alone.
    s.Set("filename", m_dir.File("part.csv")).Set("maxnumrows", "10");
    ASSERT_EQ(split->Export(s), JVExportBase::Done) << split->GetErrorText();
    EXPECT_EQ(FolderNames(Folder()),
              (std::vector<std::string>{"part_00001.csv", "part_00002.csv", "part_00003.csv",
                                        "part_00004.csv", "rec.jvr", "whole.csv"}));
    std::vector<std::string> joined;
    for (int p = 1; p <= 4; ++p)
    {
        const std::vector<std::string> lines =
            Lines(ReadText(m_dir.File("part_0000" + std::to_string(p) + ".csv")));
        ASSERT_EQ(lines.size(), p < 4 ? 10u : 6u) << p;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
                  std::vector<std::string>(wholeLines.begin(), wholeLines.begin() + 4));
        joined.insert(joined.end(), lines.begin() + 4, lines.end());
    }
    // The data lines of the parts, put together, equal those of the single file, so no row is
    // lost, doubled or moved where one part ends and the next begins.
    EXPECT_EQ(joined, std::vector<std::string>(wholeLines.begin() + 4, wholeLines.end()));
}

// The size limit in bytes, with a recording wide and long enough to need it. Even 21 cells of one
// character with their separators would make 42 bytes a line, or 1260000 bytes for 30000 rows,
// more than the 1048576 allowed.
TEST_F(ExportTest, A1024KilobyteLimitKeepsEveryFileWithinIt)
{
    const std::string rec = m_dir.File("big.jvr");
    std::vector<JVRq> requests;
    for (int c = 0; c < 20; ++c)
    {
        requests.push_back(ColumnRq("U", c + 1, 2));
    }
    ASSERT_TRUE(WriteContinuous(rec, requests, 30000,
                                [](uint32_t r, uint32_t c)
                                { return (r + 1.0) * (c + 1.0) * 1.2345e-3; }));
    auto whole = Open(rec);
    std::vector<int32_t> columns = {-1};
    for (int32_t c = 0; c < 20; ++c)
    {
        columns.push_back(c);
    }
    Settings s(columns);
    s.Set("filename", m_dir.File("whole.csv"));
    ASSERT_EQ(whole->Export(s), JVExportBase::Done);
    const std::vector<std::string> wholeLines = Lines(ReadText(m_dir.File("whole.csv")));

    // As the dialog writes it: 1024 kilobytes.
    auto split = Open(rec);
    Settings limited(columns);
    limited.Set("filename", m_dir.File("kb.csv")).Set("maxfilesize", "1048576");
    ASSERT_EQ(split->Export(limited), JVExportBase::Done) << split->GetErrorText();
    std::vector<std::string> joined;
    int parts = 0;
    for (const std::string& name : FolderNames(Folder()))
    {
        // rfind with position 0 tests for the prefix, which passes over the recording and the
        // unsplit file in the same folder.
        if (name.rfind("kb_", 0) != 0)
        {
            continue;
        }
        ++parts;
        // Relies on FolderNames giving the names in ascending order: the running count has to
        // match the number in the name, so a gap in the numbering fails too.
        EXPECT_EQ(name, JVTableWriterBase::PartName("kb.csv", parts));
        const std::string path = m_dir.File(name);
        EXPECT_LE(FileSize(path), 1048576);
        const std::vector<std::string> lines = Lines(ReadText(path));
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
                  std::vector<std::string>(wholeLines.begin(), wholeLines.begin() + 4));
        joined.insert(joined.end(), lines.begin() + 4, lines.end());
    }
    EXPECT_GE(parts, 2);
    EXPECT_EQ(joined, std::vector<std::string>(wholeLines.begin() + 4, wholeLines.end()));
}

// In the spreadsheet format the row limit starts a new worksheet inside the one file instead of a
// new file.
TEST_F(ExportTest, HundredThousandRowsAt65500GiveTwoWorksheets)
{
    const std::string rec = m_dir.File("long.jvr");
    ASSERT_TRUE(WriteContinuous(rec, {ColumnRq("U", 1, 2)}, 100000,
                                [](uint32_t r, uint32_t) { return r * 0.5; }));
    auto exporter = Open(rec);
    const std::string out = m_dir.File("long.xml");
    Settings s({-1, 0});
    s.Set("filename", out).Set("maxnumrows", "65500");
    ASSERT_EQ(exporter->Export(s), JVExportBase::Done) << exporter->GetErrorText();
    const std::string text = ReadText(out);
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << doc.ErrorStr();
    std::vector<int> rows;
    std::vector<std::string> names;
    for (const tinyxml2::XMLElement* sheet = doc.RootElement()->FirstChildElement("Worksheet");
         sheet; sheet = sheet->NextSiblingElement("Worksheet"))
    {
        // Worksheets are numbered from 00000, while the parts of a text export begin at 00001.
        names.push_back(sheet->Attribute("ss:Name"));
        int n = 0;
        const tinyxml2::XMLElement* first = sheet->FirstChildElement("Table")->FirstChildElement();
        for (const tinyxml2::XMLElement* row = first; row; row = row->NextSiblingElement())
        {
            // Every child of the table counts, whatever its element name, so anything but rows
            // placed there would raise the number.
            ++n;
        }
        rows.push_back(n);
        // Each worksheet begins with the information lines and the headings.
        EXPECT_EQ(std::string(first->FirstChildElement()->FirstChildElement()->GetText()),
                  "Device: ");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"export 00000", "export 00001"}));
    // The first sheet has 65500 rows, 4 of them leading ones, so it holds 65496 data rows. The
    // other 34504 with their own 4 leading rows give 34508.
    EXPECT_EQ(rows, (std::vector<int>{65500, 100000 - 65496 + 4}));
}

// Counts the markup of a small export. The 14 rows are three information rows, one heading row and
// ten data rows, and the four heading cells match the four columns. The one missing value has to
// become an error cell and not a number.
TEST_F(ExportTest, SpreadsheetOfTenRowsWithDefaultOptions)
{
    const std::string rec = m_dir.File("ten.jvr");
    ASSERT_TRUE(WriteContinuous(rec, kRequests, 10,
                                [](uint32_t r, uint32_t c)
                                { return r == 4 && c == 2 ? std::nan("") : Value(r, c); }));
    auto exporter = Open(rec);
    const std::string out = m_dir.File("ten.xml");
    Settings s({-1, 0, 1, 2});
    s.Set("filename", out);
    ASSERT_EQ(exporter->Export(s), JVExportBase::Done);
    const std::string text = ReadText(out);
    EXPECT_EQ(CountOf(text, "<Worksheet "), 1u);
    EXPECT_EQ(CountOf(text, "<Row>"), 14u);
    EXPECT_EQ(CountOf(text, "<Cell ss:StyleID=\"h\">"), 4u);
    EXPECT_EQ(CountOf(text, "<Cell ss:StyleID=\"ts\"><Data ss:Type=\"Number\">"), 10u);
    EXPECT_EQ(CountOf(text, "<Data ss:Type=\"Error\">#N/A</Data>"), 1u);
    // No time zone is set here, so the pattern stops before the last digit of the day: a local
    // zone behind UTC would turn the 7th into the 6th, and both match.
    EXPECT_EQ(CountOf(text, "<Data ss:Type=\"DateTime\">2008-05-0"), 10u);
    const std::string tail = "</Table></Worksheet>\n</Workbook>";
    // The file has to end exactly with the closing tags; not even a final line break may follow.
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// Six lines per part leave two for data, so part 1 ends with row 1 (1000). Row 2 is the one that
// meets the full part and has to come first in part 2, at index 4 behind the repeated information
// lines and heading.
TEST_F(ExportTest, APartFullMidExportStartsTheNextPartWithTheRowThatDidNotFit)
{
    const std::string rec = Recording(7);
    auto exporter = Open(rec);
    Settings s({-1});
    s.Set("filename", m_dir.File("mid.csv")).Set("maxnumrows", "6");
    ASSERT_EQ(exporter->Export(s), JVExportBase::Done);
    EXPECT_EQ(Lines(ReadText(m_dir.File("mid_00001.csv"))).back(), "1000");
    const std::vector<std::string> second = Lines(ReadText(m_dir.File("mid_00002.csv")));
    ASSERT_EQ(second.size(), 6u);
    EXPECT_EQ(second[3], "TIMESTAMP (ms)");
    EXPECT_EQ(second[4], "2000");
}

// A limit the leading lines use up can hold no data however many parts are begun, so the export
// has to stop with NoRoom instead of opening parts without end.
TEST_F(ExportTest, ALimitWithoutRoomForADataRowStopsWithAnError)
{
    const std::string rec = Recording(5);
    const struct
    {
        const char* file;
        const char* key;
        const char* value;
    } cases[] = {
        {"rows.csv", "maxnumrows", "4"},     {"rows1.csv", "maxnumrows", "1"},
        {"size.csv", "maxfilesize", "70"},   // not even the information lines fit
        {"size2.csv", "maxfilesize", "115"}, // they do, a data row not
        {"rows.xml", "maxnumrows", "4"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        auto exporter = Open(rec);
        Settings s;
        s.Set("filename", m_dir.File(c.file)).Set(c.key, c.value);
        EXPECT_EQ(exporter->Export(s), JVExportBase::NoRoom);
        EXPECT_FALSE(exporter->GetErrorText().empty());
        // The attempt leaves nothing behind, neither a part with just its leading lines nor an
        // unfinished file.
        EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"rec.jvr"});
    }
    // Five rows per part leave room for one data row each.
    auto exporter = Open(rec);
    Settings s;
    s.Set("filename", m_dir.File("five.csv")).Set("maxnumrows", "5");
    ASSERT_EQ(exporter->Export(s), JVExportBase::Done);
    // Five parts with one data row each, and the recording.
    EXPECT_EQ(FolderNames(Folder()).size(), 6u);
}

// The progress object is called when the rounded percentage changes and not for every row: 1000
// rows give 101 calls.
TEST_F(ExportTest, ProgressIsAskedOnceForEveryNewShare)
{
    auto exporter = Open(Recording(1000));
    RecordingProgress progress;
    ASSERT_EQ(exporter->Export(Bare(m_dir.File("p.csv")), &progress), JVExportBase::Done);
    std::vector<int> expected;
    for (int i = 0; i <= 100; ++i)
    {
        expected.push_back(i);
    }
    EXPECT_EQ(progress.Values(), expected);

    auto three = Open(Recording(3, "three.jvr"));
    RecordingProgress shares;
    ASSERT_EQ(three->Export(Bare(m_dir.File("three.csv")), &shares), JVExportBase::Done);
    // The share is taken before the row is done: 0, 33.3 and 66.7 percent round to 0, 33 and 67.
    // With so few rows 100 is not reported, so a caller must not wait for it as the sign of the
    // end.
    EXPECT_EQ(shares.Values(), (std::vector<int>{0, 33, 67}));
}

// The object made with 50 cancels when that share is reported. A file that already had the
// target's name must keep its content, so the new data may not replace it before the export is
// complete.
TEST_F(ExportTest, CancelHalfWayLeavesNoFileAndAnEarlierOneUnchanged)
{
    const std::string rec = Recording(1000);
    for (const char* name : {"cancel.csv", "cancel.xml"})
    {
        SCOPED_TRACE(name);
        const std::string out = m_dir.File(name);
        WriteBytes(out, {'o', 'l', 'd'});
        auto exporter = Open(rec);
        RecordingProgress progress(50);
        Settings s;
        s.Set("filename", out);
        EXPECT_EQ(exporter->Export(s, &progress), JVExportBase::Cancelled);
        EXPECT_EQ(progress.Values().back(), 50);
        EXPECT_EQ(ReadText(out), "old");
        // The check is repeated after the exporter is gone, because its destructor could still
        // touch the target while cleaning up.
        exporter.reset();
        EXPECT_EQ(ReadText(out), "old");
        // Clears the old file away so that the listing shows just what the export itself may have
        // left.
        std::remove(out.c_str());
        EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"rec.jvr"});
    }
    // A split export takes every part with it.
    auto exporter = Open(rec);
    RecordingProgress progress(50);
    Settings s;
    // 100 lines per part hold 96 data rows, so half of the 1000 rows means that five parts are
    // already complete and a sixth is begun when the cancel comes. The finished ones have to go as
    // well.
    s.Set("filename", m_dir.File("parts.csv")).Set("maxnumrows", "100");
    EXPECT_EQ(exporter->Export(s, &progress), JVExportBase::Cancelled);
    EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"rec.jvr"});
}

// Each kind of refusal has its own result code: no rows, not open, wrong settings or a failed
// read.
TEST_F(ExportTest, RecordingsThatCannotBeExported)
{
    // Empty: refused at once, no loop over the 32-bit row space.
    auto empty = Open(Recording(0, "empty.jvr"));
    // The last row is unsigned. The number of rows minus one would wrap to 4294967295 for an empty
    // recording, so 0 is expected instead.
    EXPECT_EQ(empty->GetLastRow(), 0u);
    EXPECT_EQ(empty->GetEndIdx(), 0u);
    EXPECT_EQ(empty->SetRange(0, 0), 0u);
    Settings s;
    s.Set("filename", m_dir.File("empty.csv"));
    EXPECT_EQ(empty->Export(s), JVExportBase::NoRows);
    EXPECT_FALSE(empty->GetErrorText().empty());

    // Not opened.
    auto none = CreateExporter(0);
    EXPECT_FALSE(none->OpenRecording(m_dir.File("missing.jvr")));
    EXPECT_EQ(none->Export(s), JVExportBase::NotOpen);

    // A column the recording does not have, and rows beyond its end.
    auto rec = Open(Recording(3));
    // Three columns have the indexes 0 to 2, so 3 is the first that does not exist; the same holds
    // for row 3 as the end of three rows.
    Settings badColumn({-1, 3});
    badColumn.Set("filename", m_dir.File("bad.csv"));
    EXPECT_EQ(rec->Export(badColumn), JVExportBase::BadSettings);
    Settings badRows;
    badRows.Set("filename", m_dir.File("bad.csv")).Set("endidx", "3");
    EXPECT_EQ(rec->Export(badRows), JVExportBase::BadSettings);

    // A file that ends before the header's last row.
    const std::string cut = Recording(100, "cut.jvr");
    auto truncated = Open(cut);
    // Shortened after opening, so the exporter has already accepted the header with its 100 rows.
    // The 31000 bytes left run out during the export, which has to end in a read error and not in
    // a shorter file.
    ASSERT_EQ(::truncate(cut.c_str(), 30000 + 50 * 20), 0);
    Settings all;
    all.Set("filename", m_dir.File("cut.csv"));
    EXPECT_EQ(truncated->Export(all), JVExportBase::ReadError);
    // Just the recordings are left: none of the refused or broken exports has put a file in the
    // folder.
    EXPECT_EQ(FolderNames(Folder()), (std::vector<std::string>{"cut.jvr", "empty.jvr", "rec.jvr"}));
}

// After the refused opening both exports have to answer NotOpen, while the error text still gives
// the reason and names the column with its list, 2:0. The user then learns more than that no
// recording is open.
TEST_F(ExportTest, AHeaderWhoseListEndsBeforeItBeginsIsRefusedAsDamaged)
{
    // Read as it stands, its list would count back one column and every later value would be
    // read from its neighbour's cells (the dialog's column count would wrap to 1.8e19).
    const std::string path = m_dir.File("damaged.jvr");
    ASSERT_TRUE(WriteRecordingWithBackwardList(path));
    const std::vector<uint8_t> before = ReadBytes(path);
    auto exporter = CreateExporter(0);
    EXPECT_FALSE(exporter->OpenRecording(path));
    for (const char* out : {"damaged.csv", "damaged.xml"})
    {
        Settings s({-1, 0, 1, 2});
        s.Set("filename", m_dir.File(out));
        EXPECT_EQ(exporter->Export(s), JVExportBase::NotOpen);
        EXPECT_TRUE(exporter->GetErrorText().Contains("damaged")) << exporter->GetErrorText();
        EXPECT_TRUE(exporter->GetErrorText().Contains("UHARM1 (2:0)")) << exporter->GetErrorText();
    }
    EXPECT_EQ(FolderNames(Folder()), (std::vector<std::string>{"damaged.jvr"}))
        << "nothing written";
    EXPECT_EQ(ReadBytes(path), before) << "the recording is left as it is";
}

// The folders in the path do not exist, so the file cannot be created. Both formats are tried, and
// the message has to name the target.
TEST_F(ExportTest, AnUncreatableTargetFailsWithItsReason)
{
    for (const char* name : {"no/such/folder/out.csv", "no/such/folder/out.xml"})
    {
        auto exporter = Open(Recording(3));
        Settings s;
        s.Set("filename", m_dir.File(name));
        EXPECT_EQ(exporter->Export(s), JVExportBase::FileError);
        EXPECT_TRUE(exporter->GetErrorText().Contains("out.")) << exporter->GetErrorText();
    }
}

TEST_F(ExportTest, AFileSizeLimitOfTheSystemHitMidWriteFailsAndLeavesNothing)
{
    // Written before the limit is lowered, as RLIMIT_FSIZE holds for every file this process
    // writes, the recording included.
    const std::string rec = Recording(50000);
    for (const char* name : {"limited.csv", "limited.xml"})
    {
        SCOPED_TRACE(name);
        const std::string out = m_dir.File(name);
        auto exporter = Open(rec);
        struct rlimit old = {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // Starts from the old values so that only the soft limit changes. A lowered hard limit
        // could not be raised again without privileges.
        struct rlimit small = old;
        small.rlim_cur = 300000;
        // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
        // ignored the write fails with EFBIG instead, and that is the error the exporter has to
        // report.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        Settings s;
        s.Set("filename", out);
        // The result is kept and checked only after the limit and the handler are back, so that
        // nothing but the export runs under the small limit.
        const int result = exporter->Export(s);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(result, JVExportBase::FileError);
        // The reason is compared with the system's own text for EFBIG, so the test does not depend
        // on its wording.
        EXPECT_TRUE(exporter->GetErrorText().Contains(wxString::FromUTF8(std::strerror(EFBIG))))
            << exporter->GetErrorText();
        EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"rec.jvr"});
    }
}

// One exporter is used for both runs, which shows that a second export from the same object begins
// again at row 0. The first run has no trace function; the expected text is that of the second
// alone.
TEST_F(ExportTest, TraceLinesOnlyWhenAsked)
{
    auto exporter = Open(Recording(3));
    std::string trace;
    ASSERT_EQ(exporter->Export(Bare(m_dir.File("quiet.csv"))), JVExportBase::Done);
    exporter->SetTrace([&](const std::string& line) { trace += line; });
    ASSERT_EQ(exporter->Export(Bare(m_dir.File("loud.csv"))), JVExportBase::Done);
    EXPECT_EQ(trace, "m_startIdx = 0\nm_endIdx = 2\nm_currentRow = 0\nm_currentRow = 1\n"
                     "m_currentRow = 2\n");
}

// The number of threads may change the speed but not a single byte. Each case is exported with 1
// and with 4 threads, and the texts of all parts are compared in order.
TEST_F(ExportTest, RowsMadeAheadByHelperThreadsGiveTheSameFiles)
{
    const std::string rec = m_dir.File("mixed.jvr");
    std::vector<JVRq> requests = kRequests;
    requests.push_back(ColumnRq("B", 2, 8));
    requests.push_back(ColumnRq("N", 1, 1));
    ASSERT_TRUE(
        WriteContinuous(rec, requests, 5000,
                        [](uint32_t r, uint32_t c)
                        {
                            // Missing values, bit fields and numbers of growing length make the
                            // rows differ in content and size, so swapped or mixed rows would
                            // change the text.
                            if (c == 2 && r % 7 == 0)
                                return std::nan("");
                            return c == 3 ? double(r & 63) : c == 4 ? -1.0 * r * r : Value(r, c);
                        }));
    const std::string wave = m_dir.File("wave.jvs");
    ASSERT_TRUE(WriteSampling(wave, 3000, 3.0f));
    const struct
    {
        std::string recording;
        int kind;
        const char* file;
        // Step and limit are combined so that parts change while rows are made ahead. Step 3 takes
        // 1667 of the 5000 rows, and at 496 data rows a part that makes four parts; step 997
        // leaves six rows in all.
        const char* nth;
        const char* maxRows;
    } cases[] = {
        {rec, 0, "a.csv", "1", nullptr},   {rec, 0, "b.csv", "3", "500"},
        {rec, 0, "c.xml", "2", "700"},     {wave, 1, "d.csv", "1", nullptr},
        {rec, 0, "e.csv", "997", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::vector<std::string> texts[2];
        for (unsigned threads : {1u, 4u})
        {
            auto exporter = Open(c.recording, c.kind);
            exporter->SetRowThreads(threads);
            // The thread count goes in front of the name so that the second run does not write
            // over the files of the first.
            const std::string out = m_dir.File(std::to_string(threads) + c.file);
            Settings s(c.kind == 0 ? std::vector<int32_t>{-1, 0, 1, 2, 3, 4}
                                   : std::vector<int32_t>{-1, 0, 1});
            s.Set("filename", out).Set("nthvalue", c.nth).Set("decimalseparator", ",");
            if (c.maxRows)
            {
                s.Set("maxnumrows", c.maxRows);
            }
            ASSERT_EQ(exporter->Export(s), JVExportBase::Done) << exporter->GetErrorText();
            // The writer knows the files it made, so split and unsplit exports are read back in
            // the same way.
            for (const std::string& part : exporter->GetWriter()->GetPartNames())
            {
                texts[threads == 1 ? 0 : 1].push_back(ReadText(part));
            }
        }
        // Two empty lists would compare equal, so there has to be something to compare first.
        ASSERT_FALSE(texts[0].empty());
        EXPECT_EQ(texts[0], texts[1]);
    }
    // A file cut short and a cancel end the helpers too, and leave nothing.
    auto cut = Open(rec);
    cut->SetRowThreads(4);
    // Leaves 142000 bytes of a recording whose header, already read, gives 5000 rows. The helpers
    // run into the missing end while other rows may still be in work.
    ASSERT_EQ(::truncate(rec.c_str(), 30000 + 4000 * 28), 0);
    Settings s;
    s.Set("filename", m_dir.File("cut.csv"));
    EXPECT_EQ(cut->Export(s), JVExportBase::ReadError);
    auto cancel = Open(wave, 1);
    cancel->SetRowThreads(4);
    RecordingProgress progress(30);
    s.Set("filename", m_dir.File("cancel.csv"));
    EXPECT_EQ(cancel->Export(s, &progress), JVExportBase::Cancelled);
    for (const std::string& name : FolderNames(Folder()))
    {
        // The files of the cases above are still in the folder, so the check looks for names
        // beginning with cut or cancel instead of comparing the whole list.
        EXPECT_TRUE(name.rfind("cut", 0) != 0 && name.rfind("cancel", 0) != 0) << name;
    }
}
