// The table model over every kind of source: live rows (rows shorter than the columns among
// them), continuous and spectrum recordings; row labels and what a refresh tick does to the grid.
#include <gtest/gtest.h>

#include "plugins/addon_grid/jvgridtable.h"
#include "tests/plugins/plotter/plotgui_support.h"
#include "tests/plugins/valueplugin_support.h"
#include "tests/support/timezone.h"

using namespace yrk;
using namespace valuetest;
using yrk::test::ColumnRq;
using yrk::test::TempDir;

namespace
{

::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new plotgui::GuiEnvironment);

// Collects the labels of rows from to from + count - 1 so that a run can be compared in one
// expectation. The range is not checked against the table's row count.
std::vector<wxString> Labels(JVGridTable& table, int from, int count)
{
    std::vector<wxString> labels;
    for (int r = from; r < from + count; ++r)
        labels.push_back(table.GetRowLabelValue(r));
    return labels;
}

} // namespace

TEST(GridRowLabels, RunningNumbersOrSpectralLines)
{
    // Without a spectrum the label is the row plus one and rowSize has no effect: row 41 with size
    // 3 gives 42. With a spectrum, a size above 1 splits the row into quotient and remainder, so
    // row 5 with size 3 gives [1,2]. Sizes 0 and 1 both give the plain row number with a dot, so 0
    // must not reach a division.
    const struct
    {
        int row;
        bool spectrum;
        int rowSize;
        const char* label;
    } cases[] = {
        {0, false, 0, "1"},    {41, false, 3, "42"},   {999999, false, 0, "1000000"},
        {0, true, 1, "0."},    {1, true, 1, "1."},     {7, true, 0, "7."},
        {0, true, 3, "[0,0]"}, {2, true, 3, "[0,2]"},  {3, true, 3, "[1,0]"},
        {5, true, 3, "[1,2]"}, {10, true, 2, "[5,0]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JVGridRowLabel(c.row, c.spectrum, c.rowSize), c.label)
            << c.row << " " << c.spectrum << " " << c.rowSize;
}

TEST(GridUpdate, ATickAppendsRowsAndReattachesOnlyWhenTheTableCannotHaveGrown)
{
    // Rows are appended only when the column count is unchanged and the row count has grown. A
    // different column count outweighs growth: 10 rows by 2 columns becoming 20 by 1 is a
    // reattach, as is a drop from 10 rows to 5.
    const struct
    {
        int shownRows, shownCols, rows, cols;
        JVGridUpdate update;
    } cases[] = {
        {0, 0, 0, 0, JVGridUpdate::None},         {10, 2, 10, 2, JVGridUpdate::None},
        {10, 2, 15, 2, JVGridUpdate::AppendRows}, {0, 2, 1, 2, JVGridUpdate::AppendRows},
        {10, 2, 5, 2, JVGridUpdate::Reattach},    {10, 2, 10, 3, JVGridUpdate::Reattach},
        {10, 2, 20, 1, JVGridUpdate::Reattach},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JVGridUpdateFor(c.shownRows, c.shownCols, c.rows, c.cols), c.update)
            << c.shownRows << "," << c.shownCols << " -> " << c.rows << "," << c.cols;
}

TEST(GridTable, WithoutSourceThereIsNothingAndWritingChangesNothing)
{
    JVPlugApp app;
    JVGridTable table(app, nullptr);
    table.BindSource(nullptr);
    EXPECT_EQ(table.GetNumberRows(), 0);
    EXPECT_EQ(table.GetNumberCols(), 0);
    EXPECT_TRUE(table.IsEmptyCell(0, 0));
    EXPECT_EQ(table.GetValue(0, 0), "");
    EXPECT_EQ(table.GetColLabelValue(0), "");
    // The row label comes from the row number alone, so it is given even though the table has no
    // rows.
    EXPECT_EQ(table.GetRowLabelValue(0), "1");

    JVPlugFifoSrc* fifo = MakeLive(app, {ColumnRq("UTRMS", 1, 2)});
    table.BindSource(fifo);
    AppendRows(*fifo, 2, [](uint32_t r, uint32_t) { return 230.5 + r; });
    // The write must leave the stored 230.5 as it was, read back with a decimal comma and three
    // decimals.
    table.SetValue(0, 0, "1,0");
    EXPECT_EQ(table.GetValue(0, 0), "230,500");
}

TEST(GridTable, LiveRowsStoredBeforeAValueWasAddedHaveEmptyTrailingCells)
{
    JVPlugApp app;
    JVRq u = ColumnRq("UTRMS", 1, 2);
    u.SetUnit("V");
    // The two requests make four columns: one for UTRMS and three for UHARM. Column 2 is therefore
    // the second UHARM column, and cell (1, 3) holds 100 * (3 + 1) + 1 = 401.
    JVPlugFifoSrc* fifo = MakeLive(app, {u, ColumnRq("UHARM", 1, 2, 1, 3)});
    JVGridTable table(app, fifo);
    table.BindSource(fifo);
    EXPECT_FALSE(table.IsSpectrum());
    AppendRows(*fifo, 3, [](uint32_t r, uint32_t c) { return 100.0 * (c + 1) + r; });
    ASSERT_EQ(table.GetNumberRows(), 3);
    ASSERT_EQ(table.GetNumberCols(), 4);
    EXPECT_EQ(table.GetColLabelValue(0), "UTRMS1/V");
    EXPECT_EQ(table.GetColLabelValue(2), "UHARM1 (:2)");
    EXPECT_EQ(Labels(table, 0, 3), (std::vector<wxString>{"1", "2", "3"}));
    EXPECT_EQ(table.GetValue(2, 0), "102,000");
    EXPECT_EQ(table.GetValue(1, 3), "401,000");

    // A further value whose rows have not come yet: the rows held are one value short.
    JVPlugColumn extra = app.GetColumns().front();
    // Works on a copy of the first column, so only the caption differs and the existing column
    // keeps its own. Pushing it into the application's list widens the table to five columns
    // without binding the source again.
    extra.m_caption = "ITRMS2/A";
    app.GetColumns().push_back(extra);
    // This row is stored after the column was added, so it has five values, the last being 1.5 *
    // (4 + 1) = 7.5. The three earlier rows keep four values and must report column 4 as empty
    // instead of reading past their end.
    AppendRows(*fifo, 1, [](uint32_t, uint32_t c) { return 1.5 * (c + 1); });
    ASSERT_EQ(table.GetNumberCols(), 5);
    for (int r = 0; r < 3; ++r)
    {
        EXPECT_TRUE(table.IsEmptyCell(r, 4)) << r;
        EXPECT_EQ(table.GetValue(r, 4), "") << r;
        EXPECT_FALSE(table.IsEmptyCell(r, 3)) << r;
    }
    EXPECT_FALSE(table.IsEmptyCell(3, 4));
    EXPECT_EQ(table.GetValue(3, 4), "7,50000");
    EXPECT_EQ(table.GetColLabelValue(4), "ITRMS2/A");
}

TEST(GridTable, RecordingsAreLabelledByRowOrBySpectralLineAndLiveValuesFromOneAgain)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::vector<JVRq> requests{ColumnRq("UTRMS", 1, 2), ColumnRq("CNT", -1, 1)};
    const std::string jvr = dir.File("rec.jvr");
    // Row 4 holds 0.25 * 4 = 1 and 7 * 4 = 28, and the two columns show them in different formats,
    // 1,00000 and 28.
    ASSERT_TRUE(WriteRecording(jvr, requests, 5,
                               [](uint32_t r, uint32_t c) { return c == 0 ? 0.25 * r : 7.0 * r; }));
    const std::string plain = dir.File("plain.jvh"), inter = dir.File("inter.jvh");
    // The second argument decides the spectrum's row size: 0 leads to size 1 and labels such as
    // 2., while 2 leads to size 3 and paired labels. The third is the number of rows.
    ASSERT_TRUE(WriteSpectrum(plain, 0, 4));
    ASSERT_TRUE(WriteSpectrum(inter, 2, 7));

    JVPlugApp app;
    JVGridTable table(app, nullptr);
    ASSERT_TRUE(ViewRecording(app, jvr));
    // The source is fetched from the application and bound again after every change of recording,
    // because the spectrum flag and row size checked below belong to the source bound last.
    table.BindSource(app.GetSource());
    EXPECT_FALSE(table.IsSpectrum());
    EXPECT_EQ(table.GetNumberRows(), 5);
    EXPECT_EQ(table.GetNumberCols(), 2);
    EXPECT_EQ(Labels(table, 0, 3), (std::vector<wxString>{"1", "2", "3"}));
    EXPECT_EQ(table.GetValue(4, 0), "1,00000");
    EXPECT_EQ(table.GetValue(4, 1), "28");

    ASSERT_TRUE(ViewRecording(app, plain));
    table.BindSource(app.GetSource());
    EXPECT_TRUE(table.IsSpectrum());
    EXPECT_EQ(table.GetSpectrumRowSize(), 1);
    EXPECT_EQ(Labels(table, 0, 4), (std::vector<wxString>{"0.", "1.", "2.", "3."}));
    EXPECT_EQ(table.GetValue(1, 1), "115,000");

    ASSERT_TRUE(ViewRecording(app, inter));
    table.BindSource(app.GetSource());
    EXPECT_EQ(table.GetSpectrumRowSize(), 3);
    EXPECT_EQ(table.GetNumberRows(), 7);
    // Seven rows do not fill the last group of three: row 6 gives 6 / 3 = 2 with remainder 0, so
    // the labels end at [2,0].
    EXPECT_EQ(Labels(table, 0, 7), (std::vector<wxString>{"[0,0]", "[0,1]", "[0,2]", "[1,0]",
                                                          "[1,1]", "[1,2]", "[2,0]"}));

    // Going back to live values on the same table must drop the spectrum state of the previous
    // source, otherwise these rows would keep bracketed labels.
    JVPlugFifoSrc* fifo = MakeLive(app, requests);
    table.BindSource(fifo);
    AppendRows(*fifo, 2, [](uint32_t r, uint32_t) { return double(r); });
    EXPECT_FALSE(table.IsSpectrum());
    EXPECT_EQ(Labels(table, 0, 2), (std::vector<wxString>{"1", "2"}));
}

// A viewed recording's date cell without a date (-1, where an old recording's update found
// none) shows as no date, as the export writes it, not as the last day of 1969.
TEST(GridTable, AnUndatedCellOfARecordingShowsNoDate)
{
    // The second row's time is exactly midnight UTC, so a local zone west of UTC would show the
    // day before. Fixing the zone makes the expected date independent of the machine.
    yrk::test::TimeZone utc("UTC0");
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string jvr = dir.File("old.jvr");
    ASSERT_TRUE(WriteRecording(jvr, {ColumnRq("DATE_MS", -1, 6), ColumnRq("UTRMS", 1, 2)}, 2,
                               [](uint32_t r, uint32_t c) {
                                   // Column 1 is 230 in both rows. In the date column row 0 gets
                                   // the -1 marker and row 1 gets 1210118400 seconds, which is
                                   // 14006 whole days after 1970-01-01, or 2008/05/07.
                                   return c == 1 ? 230.0 : r == 0 ? -1.0 : 1210118400.0;
                               }));
    JVPlugApp app;
    JVGridTable table(app, nullptr);
    ASSERT_TRUE(ViewRecording(app, jvr));
    table.BindSource(app.GetSource());
    EXPECT_EQ(table.GetValue(0, 0), "----");
    EXPECT_EQ(table.GetValue(1, 0), "2008/05/07");
}
