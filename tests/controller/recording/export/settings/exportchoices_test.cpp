// What the export dialog and the harmonics selection decide, without their windows.
#include "controller/recording/export/settings/jvexportchoices.h"
#include "controller/recording/export/settings/jvharmonicselection.h"
#include "tests/controller/recording/export/export_test_support.h"
#include "tests/support/timezone.h"

using namespace yrk;
using namespace yrk::test;

namespace
{

// The default list of 0 to 40 takes 41 columns in a recording. The unit is set so that a selection
// can be checked for carrying it over.
JVRq Harmonics(int first = 0, int last = 40)
{
    JVRq rq = ColumnRq("IAM", 1, 2, first, last);
    rq.SetUnit("A");
    return rq;
}

std::vector<std::pair<int, int>> Ranges(const std::vector<JVRq>& values)
{
    std::vector<std::pair<int, int>> ranges;
    for (const JVRq& rq : values)
    {
        ranges.emplace_back(rq.GetMinList(), rq.GetMaxList());
    }
    return ranges;
}

} // namespace

TEST(HarmonicSelectionTest, FilterAndRange)
{
    // Index 0 counts as even, so the full range gives 20 odd entries and 21 even ones.
    std::vector<std::pair<int, int>> odd, even;
    for (int i = 1; i <= 39; i += 2)
        odd.emplace_back(i, i);
    for (int i = 0; i <= 40; i += 2)
        even.emplace_back(i, i);
    // The short ranges test the edges: 4 to 4 is empty for odd and one entry for even, and 39 to
    // 40 keeps just 39 for odd.
    const struct
    {
        int from, to;
        JVHarmonicSelection::Filter filter;
        std::vector<std::pair<int, int>> expected;
    } cases[] = {
        {0, 40, JVHarmonicSelection::OddHarmonics, odd},
        {0, 40, JVHarmonicSelection::EvenHarmonics, even},
        {5, 10, JVHarmonicSelection::AllHarmonics, {{5, 10}}},
        {4, 4, JVHarmonicSelection::OddHarmonics, {}},
        {4, 4, JVHarmonicSelection::EvenHarmonics, {{4, 4}}},
        {39, 40, JVHarmonicSelection::OddHarmonics, {{39, 39}}},
    };
    for (const auto& c : cases)
    {
        // A new selection for each case starts again at 0 to 40 without a filter, so no limit
        // moved by an earlier case carries over.
        JVHarmonicSelection s(Harmonics());
        s.SetFrom(c.from);
        s.SetTo(c.to);
        s.SetFilter(c.filter);
        const std::vector<JVRq> result = s.GetSelectedValues();
        EXPECT_EQ(Ranges(result), c.expected) << c.from << ".." << c.to << " " << c.filter;
        for (const JVRq& rq : result)
        {
            EXPECT_EQ(rq.GetName(), "IAM");
            EXPECT_EQ(rq.GetChannel(), 1);
            EXPECT_EQ(rq.GetUnit(), "A");
        }
    }
}

TEST(HarmonicSelectionTest, TheControlThatChangedWins)
{
    // The list of the entry itself, 2 to 30, sets both the limits and the starting range. The
    // calls below build on each other, so their order matters.
    JVHarmonicSelection s(Harmonics(2, 30));
    EXPECT_EQ(s.GetMin(), 2);
    EXPECT_EQ(s.GetMax(), 30);
    EXPECT_EQ(s.GetFrom(), 2);
    EXPECT_EQ(s.GetTo(), 30);
    EXPECT_EQ(s.GetFilter(), JVHarmonicSelection::AllHarmonics);
    s.SetTo(10);
    s.SetFrom(20); // above "To:": "To:" follows
    EXPECT_EQ(s.GetFrom(), 20);
    EXPECT_EQ(s.GetTo(), 20);
    s.SetTo(5); // below "From:": "From:" follows
    EXPECT_EQ(s.GetFrom(), 5);
    EXPECT_EQ(s.GetTo(), 5);
    // 99 is cut to the upper limit 30. "From" stays at 5, as 30 is not below it.
    s.SetTo(99); // the spin control's range holds
    EXPECT_EQ(s.GetTo(), 30);
    // -4 is raised to the lower limit 2, so the range is back at 2 to 30 when the label is read.
    s.SetFrom(-4);
    EXPECT_EQ(s.GetFrom(), 2);
    EXPECT_EQ(s.GetLabel(), "Select harmonics: IAM1 (2:30)");
    EXPECT_EQ(JVHarmonicSelection::GetFilterChoices().size(), 3u);
}

// Writes a small continuous recording into a temporary folder for each test and loads it back. The
// folder is declared first, so it is destroyed last, after the loaded recording. A failed ASSERT
// in SetUp keeps the test body from running on a half-built fixture.
class ExportChoicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.Ok());
        m_path = m_dir.File("rec.jvr");
        JVRq u = ColumnRq("U", 1, 2);
        u.SetUnit("V");
        // The entries take file columns in this order: date 0, time 1, U 2, the harmonics 3 to 43
        // and P 44. The expected column lists below rest on this layout. With 45 columns, 100 * r
        // + c gives each cell its own value: row 2, column 44 holds 244.
        ASSERT_TRUE(WriteContinuous(m_path,
                                    {ColumnRq("DATE_MS", -1, 6), ColumnRq("TIME_MS", -1, 7), u,
                                     Harmonics(), ColumnRq("P", 2, 2, 3, 3)},
                                    12, [](uint32_t r, uint32_t c) { return 100.0 * r + c; }));
        ASSERT_TRUE(m_rec.LoadFile(m_path));
    }

    TempDir m_dir;
    std::string m_path;
    JVRec m_rec;
};

TEST_F(ExportChoicesTest, AContinuousRecordingStartsWithTheTimeStampAndEveryValueSelected)
{
    JVExportChoices choices(m_rec);
    // Five entries come from the header and one, the time stamp, is put in front. An index into
    // the recorded values is therefore one higher than the entry's place in the header.
    ASSERT_EQ(choices.GetRecordedValues().size(), 6u);
    const JVRq& stamp = choices.GetRecordedValues()[0];
    EXPECT_EQ(stamp.GetName(), "TIMESTAMP (ms)");
    EXPECT_EQ(stamp.GetRequestString(), "TIMESTAMP");
    EXPECT_EQ(stamp.GetDataType(), 1);
    EXPECT_EQ(stamp.GetChannel(), -1);
    EXPECT_EQ(stamp.GetValueCount(), 1);
    EXPECT_EQ(choices.GetRecordedNames()[0], "TIMESTAMP (ms)");
    EXPECT_EQ(choices.GetRecordedNames()[4], "IAM1 (0:40)");
    EXPECT_EQ(choices.GetRecordedLabel(), "Recorded values (6)");
    // 1 + 1 + 1 + 1 + 41 + 1 columns.
    EXPECT_EQ(choices.GetSelectedColumnCount(), 46u);
    EXPECT_EQ(choices.GetSelectedLabel(), "Selected values (46)");
    // -1 stands for the time stamp, which has no column in the file. The loop to 44 covers the 41
    // harmonics and then P, so the list has 46 numbers like the count above.
    std::vector<int32_t> all = {-1, 0, 1, 2};
    for (int32_t c = 3; c <= 44; ++c)
        all.push_back(c);
    EXPECT_EQ(choices.BuildColumnList(), all);

    // Twice "Add all": every value twice, and so every column.
    choices.AddAll();
    EXPECT_EQ(choices.GetSelectedValues().size(), 12u);
    EXPECT_EQ(choices.BuildColumnList().size(), 2 * all.size());
    // Two copies are 92 columns and still pass without a warning. Five more rounds make seven
    // copies, 7 * 46 = 322 columns, and there the warning is due; the limit lies somewhere
    // between.
    EXPECT_FALSE(choices.NeedsColumnWarning());
    for (int i = 0; i < 5; ++i)
        choices.AddAll();
    EXPECT_TRUE(choices.NeedsColumnWarning()) << choices.GetSelectedColumnCount();
}

TEST_F(ExportChoicesTest, AddingRemovingAndTheHarmonicsPath)
{
    JVExportChoices choices(m_rec);
    choices.RemoveAll();
    EXPECT_EQ(choices.GetSelectedLabel(), "Selected values (0)");
    EXPECT_TRUE(choices.BuildColumnList().empty());
    // Add takes an index into the recorded values, here 0 to 5, so -1 and 6 are the first ones
    // outside at either end.
    EXPECT_EQ(choices.Add(-1), JVExportChoices::NothingToAdd);
    EXPECT_EQ(choices.Add(6), JVExportChoices::NothingToAdd);
    EXPECT_EQ(choices.Add(3), JVExportChoices::Added);          // U1
    EXPECT_EQ(choices.Add(5), JVExportChoices::Added);          // P2 (3:3): one index
    // An entry with more than one list index is not added by Add: the answer asks for a harmonics
    // selection and the selected list stays at two. The caller then hands the chosen entries to
    // AddValues, as done below.
    EXPECT_EQ(choices.Add(4), JVExportChoices::NeedsHarmonics); // IAM1 (0:40)
    EXPECT_EQ(choices.GetSelectedValues().size(), 2u);
    JVHarmonicSelection odd(choices.GetRecordedValues()[4]);
    odd.SetFrom(1);
    odd.SetTo(39);
    odd.SetFilter(JVHarmonicSelection::OddHarmonics);
    choices.AddValues(odd.GetSelectedValues());
    // U and P take one column each and the odd harmonics from 1 to 39 take 20, which makes 22.
    EXPECT_EQ(choices.GetSelectedColumnCount(), 22u);
    // The columns come in the order in which the entries were added, not in file order, so P's 44
    // stands before the harmonics. Harmonic h lies in column 3 + h, as harmonic 0 is in column 3.
    std::vector<int32_t> expected = {2, 44};
    for (int32_t h = 1; h <= 39; h += 2)
        expected.push_back(3 + h);
    EXPECT_EQ(choices.BuildColumnList(), expected);
    // Remove takes an index into the selected values. 0 takes out U, and 99 is past the end and
    // changes nothing, so one column goes and P moves to the front.
    choices.Remove(0);
    choices.Remove(99);
    EXPECT_EQ(choices.GetSelectedColumnCount(), 21u);
    EXPECT_EQ(choices.GetSelectedNames()[0], "P2 (3:3)");
    // An entry the header does not hold gives no column.
    JVRq other = ColumnRq("X", 7, 2);
    choices.RemoveAll();
    choices.AddValues({other});
    EXPECT_TRUE(choices.BuildColumnList().empty());
}

TEST(ExportChoicesSeparatorsTest, ChoicesDefaultsAndTheClash)
{
    EXPECT_EQ(JVExportChoices::GetCsvSeparator(0), ",");
    EXPECT_EQ(JVExportChoices::GetCsvSeparator(1), ";");
    EXPECT_EQ(JVExportChoices::GetCsvSeparator(2), "\t");
    EXPECT_EQ(JVExportChoices::GetCsvSeparator(3), " ");
    // An index outside the choices falls back to the comma, and for the decimal separator below to
    // the period.
    EXPECT_EQ(JVExportChoices::GetCsvSeparator(-1), ",");
    EXPECT_EQ(JVExportChoices::GetDecimalSeparator(1), ",");
    EXPECT_EQ(JVExportChoices::GetDecimalSeparator(0), ".");
    EXPECT_EQ(JVExportChoices::GetDecimalSeparator(7), ".");
    for (int language : {87, 88, 89, 90, 91, 92})
    {
        EXPECT_EQ(JVExportChoices::DefaultCsvChoice(language), JVExportChoices::CsvSemicolon);
        EXPECT_EQ(JVExportChoices::DefaultDecimalChoice(language), JVExportChoices::DecimalComma);
    }
    // 86 and 93 are the direct neighbours of the group 87 to 92 above, so both its edges are
    // fixed. Numbers outside the group get comma and period, a pair that does not clash.
    for (int language : {56, 86, 93, 0})
    {
        EXPECT_EQ(JVExportChoices::DefaultCsvChoice(language), JVExportChoices::CsvComma);
        EXPECT_EQ(JVExportChoices::DefaultDecimalChoice(language), JVExportChoices::DecimalPeriod);
    }
    // Only a CSV file has a field separator that decimal commas run into; a workbook has cells.
    const struct
    {
        const char* file;
        int csv, decimal;
        bool clash;
    } separators[] = {
        {"out.csv", JVExportChoices::CsvComma, JVExportChoices::DecimalComma, true},
        {"/a/out.Txt", JVExportChoices::CsvComma, JVExportChoices::DecimalComma, true},
        {"out.csv", JVExportChoices::CsvComma, JVExportChoices::DecimalPeriod, false},
        {"out.csv", JVExportChoices::CsvSemicolon, JVExportChoices::DecimalComma, false},
        {"out.xml", JVExportChoices::CsvComma, JVExportChoices::DecimalComma, false},
        {"out.XLS", JVExportChoices::CsvComma, JVExportChoices::DecimalComma, false},
    };
    for (const auto& c : separators)
    {
        JVExportChoices::Options o;
        o.fileName = c.file;
        o.csvChoice = c.csv;
        o.decimalChoice = c.decimal;
        EXPECT_EQ(JVExportChoices::SeparatorsClash(o), c.clash)
            << c.file << " " << c.csv << " " << c.decimal;
    }
    EXPECT_EQ(JVExportChoices::SeparatorClashText(),
              "Export failed\nCSV-Separator and decimal separator must not be identical");
    EXPECT_EQ(JVExportChoices::GetCsvChoices().size(), 4u);
    EXPECT_EQ(JVExportChoices::GetDecimalChoices().size(), 2u);
}

TEST_F(ExportChoicesTest, TheSettingsTheDialogHandsOn)
{
    JVExportChoices choices(m_rec);
    auto exporter = CreateExporter(m_rec.GetKind());
    // The exporter opens the recording itself; the choices hold only what was read through m_rec.
    ASSERT_TRUE(exporter->OpenRecording(m_path));
    JVExportChoices::Options o;
    o.fileName = wxString::FromUTF8(m_dir.File("out.csv").c_str());
    o.csvChoice = JVExportChoices::CsvTabulator;
    o.decimalChoice = JVExportChoices::DecimalComma;
    o.nthValue = 3; // not ticked: every row
    o.splitSize = true;
    // The limit is 10000000 kilobytes, and times 1024 that is 10240000000 bytes. This is more than
    // 32 bits can hold, so the product must be formed in 64 bits.
    o.splitKilobytes = JVExportChoices::MaxSplitKilobytes;
    o.splitRowsValue = 10; // not ticked: no row limit
    tinyxml2::XMLDocument doc;
    // The element belongs to the document and is freed with it, although it is never linked into
    // the tree.
    tinyxml2::XMLElement* e = doc.NewElement("exportsettings");
    JVExportChoices::FillSettings(*exporter, o, e);
    EXPECT_STREQ(e->Attribute("nthvalue"), "1");
    EXPECT_STREQ(e->Attribute("csvseparator"), "\t");
    EXPECT_STREQ(e->Attribute("decimalseparator"), ",");
    EXPECT_STREQ(e->Attribute("numdigits"), "6");
    EXPECT_STREQ(e->Attribute("exporttype"), "0");
    EXPECT_STREQ(e->Attribute("maxfilesize"), "10240000000") << "kilobytes times 1024, 64 bits";
    // An option that is not ticked shows in two ways: the row step is written as 1, but the row
    // limit is left out altogether.
    EXPECT_EQ(e->Attribute("maxnumrows"), nullptr);
    EXPECT_STREQ(e->Attribute("writecolumheaders"), "1");

    // Every third row of the whole recording, split by lines.
    o.everyNth = true;
    o.splitSize = false;
    o.splitRows = true;
    o.splitRowsValue = 6;
    o.fromTime = m_rec.GetDateTime(0);
    o.toTime = m_rec.GetDateTime(11);
    RecordingProgress progress;
    ASSERT_EQ(choices.Run(*exporter, o, &progress), JVExportBase::Done) << exporter->GetErrorText();
    // One report for each exported row: rows 0, 3, 6 and 9 of 12 are 0, 25, 50 and 75 percent. Run
    // does not report 100; that value comes from OutcomeValue once the result is Done.
    EXPECT_EQ(progress.Values(), (std::vector<int>{0, 25, 50, 75}));
    EXPECT_EQ(FolderNames(m_dir.File("")),
              (std::vector<std::string>{"out_00001.csv", "out_00002.csv", "rec.jvr"}));
    const std::vector<std::string> first = Lines(ReadText(m_dir.File("out_00001.csv")));
    // The limit of 6 counts the header lines too. Four of them leave room for two data rows, 0 and
    // 3, and rows 6 and 9 go to the second file.
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first[4].substr(0, first[4].find('\t')), "0");
    // The time stamp is in milliseconds and the rows are one second apart, so row 3 reads 3000.
    EXPECT_EQ(first[5].substr(0, first[5].find('\t')), "3000");
}

// A recording whose first four and last four of 20 rows carry no date (an old recording's
// update): the dialog offers the first and the last dated row, an end left as offered keeps the
// undated rows at that end, both ends alike, and one typed finds its row among the dated ones.
// The fields show whole seconds, the rows' times carry 250 ms: a time typed as a field shows it
// stands for its whole second, and the offered one typed again is the end left as offered.
// Without any dated row the fields hold the first row's reading at both ends, never inverted.
TEST_F(ExportChoicesTest, TheOfferedRangeIsTheDatedRowsAndAnEndLeftAsOfferedKeepsItsUndatedRows)
{
    // With the zone fixed, the times of day below do not depend on the machine that runs the test.
    TimeZone utc("UTC0");
    const std::string path = m_dir.File("halfdated.jvr");
    const auto dated = [](uint32_t r) { return r >= 4 && r < 16; };
    ASSERT_TRUE(WriteContinuous(path, {ColumnRq("DATE_MS", -1, 6), ColumnRq("U", 1, 2)}, 20,
                                [&](uint32_t r, uint32_t c) {
                                    // The number is a midnight in UTC as seconds since 1970, so
                                    // dated row r reads r seconds past midnight, row 10 for
                                    // example 00:00:10. -1 marks a row without a date.
                                    return c == 0 ? (dated(r) ? 1210118400.0 + r : -1.0) : 1.0 * r;
                                }));
    JVRec rec;
    ASSERT_TRUE(rec.LoadFile(path));
    JVExportChoices choices(rec);
    EXPECT_EQ(choices.GetFirstTime(), rec.GetDateTime(4));
    EXPECT_EQ(choices.GetLastTime(), rec.GetDateTime(15));
    // A time as a field shows it, and as typing leaves it: without its milliseconds.
    const auto shown = [](wxDateTime when) { return when.SetMillisecond(0); };

    // The row counts follow from the layout. "To" typed as row 10 keeps the undated rows 0 to 3,
    // the dated rows 4 to 10 and the first row after them, 12 in all. "From" typed as row 8 gives
    // rows 8 to 15 and the four undated ones at the end, again 12. With both typed, 8 to 10 gives
    // rows 8, 9, 10 and 11. firstStamp is the recorded stamp of the first exported row, 1000 * r +
    // 250.
    const struct
    {
        const char* name;
        wxDateTime from, to;
        size_t rows;
        uint64_t firstStamp;
    } cases[] = {
        {"as offered", rec.GetDateTime(4), rec.GetDateTime(15), 20, 250},
        {"to typed", rec.GetDateTime(4), rec.GetDateTime(10), 12, 250},
        {"from typed", rec.GetDateTime(8), rec.GetDateTime(15), 12, 8250},
        // Each offered end typed again as shown: what leaving it exports, the undated rows at
        // that end with it.
        {"to typed as shown", rec.GetDateTime(4), shown(rec.GetDateTime(15)), 20, 250},
        {"from typed as shown", shown(rec.GetDateTime(4)), rec.GetDateTime(15), 20, 250},
        {"both typed as shown", shown(rec.GetDateTime(4)), shown(rec.GetDateTime(15)), 20, 250},
        // "Export to" 00:00:10 holds row 10 (at .250) and then the first row after it.
        {"to typed whole", rec.GetDateTime(4), shown(rec.GetDateTime(10)), 12, 250},
        {"from and to typed whole", shown(rec.GetDateTime(8)), shown(rec.GetDateTime(10)), 4, 8250},
        {"from and to in one second", shown(rec.GetDateTime(9)), shown(rec.GetDateTime(9)), 2,
         9250},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto exporter = CreateExporter(rec.GetKind());
        ASSERT_TRUE(exporter->OpenRecording(path));
        JVExportChoices::Options o;
        // Each case writes to its own file, so no output is taken for that of another case.
        o.fileName = wxString::FromUTF8(m_dir.File("range" + std::to_string(n++) + ".csv"));
        o.fromTime = c.from;
        o.toTime = c.to;
        // Without header lines each line is a data row, so the line count is the row count and the
        // first line holds the first stamp.
        o.writeHeader = false;
        o.writeColumnHeaders = false;
        ASSERT_EQ(choices.Run(*exporter, o, nullptr), JVExportBase::Done);
        const std::vector<std::string> lines = Lines(ReadText(o.fileName.ToStdString()));
        // Every case told, not only the first that differs.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.size(), c.rows);
        // Exported stamps count from the first row of the recording, not from the first exported
        // row: an export that starts at row 8 begins with 8250 - 250 = 8000.
        EXPECT_EQ(lines[0].substr(0, lines[0].find(',')), std::to_string(c.firstStamp - 250));
        // Undated rows beyond a typed end are not exported, yet they do not count as left out.
        EXPECT_EQ(JVExportChoices::UndatedLeftOut(*exporter), 0u);
    }

    const std::string undated = m_dir.File("undated.jvr");
    // The stamps fall from 900 in row 0 to 500 in row 4, so the last row reads earlier than the
    // first. Offering the last row's time as the end would turn the range round.
    ASSERT_TRUE(WriteContinuous(
        undated, {ColumnRq("DATE_MS", -1, 6)}, 5, [](uint32_t, uint32_t) { return -1.0; },
        [](uint32_t r) { return 900ull - 100 * r; }));
    JVRec none;
    ASSERT_TRUE(none.LoadFile(undated));
    JVExportChoices noDates(none);
    EXPECT_EQ(noDates.GetFirstTime(), none.GetDateTime(0));
    EXPECT_EQ(noDates.GetLastTime(), noDates.GetFirstTime()) << "the last row's reads earlier";
}

TEST(ExportChoicesOutcomeTest, WhatTheProgressDialogShowsAtTheEnd)
{
    EXPECT_EQ(JVExportChoices::OutcomeText(JVExportBase::Done, ""), "Export complete");
    // The optional third argument is the number of undated rows left out. At its default no
    // sentence is added, and for 1 the whole sentence changes to the singular.
    EXPECT_EQ(JVExportChoices::OutcomeText(JVExportBase::Done, "", 1),
              "Export complete\n1 row without a date was left out: no date places it inside or "
              "outside the time range.");
    EXPECT_EQ(JVExportChoices::OutcomeText(JVExportBase::Done, "", 10),
              "Export complete\n10 rows without a date were left out: no date places them inside "
              "or outside the time range.");
    // The count appears only after a completed export; an aborted one gives the same text with or
    // without it.
    EXPECT_EQ(JVExportChoices::OutcomeText(JVExportBase::Cancelled, "", 10), "Export aborted");
    EXPECT_EQ(JVExportChoices::OutcomeValue(JVExportBase::Done), 100);
    EXPECT_EQ(JVExportChoices::OutcomeText(JVExportBase::Cancelled, ""), "Export aborted");
    EXPECT_EQ(JVExportChoices::OutcomeValue(JVExportBase::Cancelled), 0);
    EXPECT_EQ(JVExportChoices::OutcomeText(JVExportBase::FileError, "Disk full"),
              "Export failed\nDisk full");
    // An export that found no rows puts the bar at 0 like an aborted one, while Done puts it at
    // 100.
    EXPECT_EQ(JVExportChoices::OutcomeValue(JVExportBase::NoRows), 0);
    // Day, hour and minute have one digit here, which shows that each is padded to two. The order
    // is day, month and a two-digit year.
    wxDateTime when(6, wxDateTime::May, 2008, 9, 5, 7);
    EXPECT_EQ(JVExportChoices::DateTimeText(when), "06.05.08, 09:05:07");
}

TEST(ExportChoicesKindsTest, SamplingAndSpectrumRecordings)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string wave = dir.File("w.jvs");
    ASSERT_TRUE(WriteSampling(wave, 4, 1000.0f));
    JVRec waveRec;
    ASSERT_TRUE(waveRec.LoadFile(wave));
    JVExportChoices waveChoices(waveRec);
    // Two columns from the file and the time stamp in front, so the column list begins with -1 as
    // for a continuous recording.
    ASSERT_EQ(waveChoices.GetRecordedValues().size(), 3u);
    EXPECT_EQ(waveChoices.GetRecordedValues()[0].GetRequestString(), "TIMESTAMP");
    EXPECT_EQ(waveChoices.BuildColumnList(), (std::vector<int32_t>{-1, 0, 1}));

    const std::string spec = dir.File("s.jvh");
    {
        JVRec rec(JVREC_SPECTRUM,
                  NewSpectrumRecordHeader({JVSpectrumRq('F', 'F', 1), JVSpectrumRq('I', 'A', 1),
                                           JVSpectrumRq('U', 'A', 2)}));
        ASSERT_TRUE(rec.Create(spec));
        // One value for each of the three entries in the header, in the same order.
        const double values[3] = {50.0, 1.0, 2.0};
        ASSERT_TRUE(rec.AppendRow(0, values));
        ASSERT_TRUE(rec.Flush());
    }
    JVRec specRec;
    ASSERT_TRUE(specRec.LoadFile(spec));
    JVExportChoices specChoices(specRec);
    ASSERT_EQ(specChoices.GetRecordedValues().size(), 3u) << "no time-stamp entry";
    specChoices.RemoveAll();
    EXPECT_EQ(specChoices.Add(2), JVExportChoices::Added);
    // Without a time stamp in front, the index of an entry is also its column here: entry 2 is
    // column 2. In the continuous recording above, column 2 was entry 3.
    EXPECT_EQ(specChoices.BuildColumnList(), std::vector<int32_t>{2});
}
