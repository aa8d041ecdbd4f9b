// The report document's table: columns as wide as their widest text plus their extra width.
#include "controller/device/report/document/pdfreport.h"

#include "tests/support/pdftools.h"
#include "tests/support/vxmsimprocess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace yrk
{
namespace
{

// Millimetres to points: an inch is 25.4 mm or 72 points, so 10 mm become about 28.3. The report
// is laid out in millimetres, the word positions read back are in points.
constexpr double kPt = 72.0 / 25.4;

// Gives the first match or null. The pointer points into the caller's vector, so it holds only
// while that vector lives unchanged.
const test::PdfWord* Find(const std::vector<test::PdfWord>& words, const std::string& text)
{
    for (const auto& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

TEST(PDFReportTable, ColumnsFollowTheirWidestTextAndExtraWidth)
{
    const std::string dir = test::MakeTempDir("pdfreport");
    PDFReport report;
    report.AddPage();
    report.SetFont("Times", "", 12);
    wxArrayString cells;
    for (const char* c : {"a", "Wide first column", "b", "x", "c1", "d", "e", "f"})
        cells.Add(c);
    const double wide = report.GetStringWidth(wxString("Wide first column"));
    report.PrintTable(cells, 4, {2, 10, 2, 10}, 5);
    // Eight cells in four columns make two rows of height 5, which start at the top margin of 10:
    // y ends at 20.
    EXPECT_DOUBLE_EQ(report.GetY(), 10 + 2 * 5);
    // A table whose extra widths do not match its columns is not written.
    report.PrintTable(cells, 3, {2, 10, 2, 10}, 5);
    // Zero columns do match an empty width list, yet nothing may be written here either.
    report.PrintTable(cells, 0, {}, 5);
    EXPECT_DOUBLE_EQ(report.GetY(), 20);
    const std::string pdf = dir + "/table.pdf";
    wxString error;
    ASSERT_TRUE(report.SaveAsFile(wxString::FromUTF8(pdf), &error)) << error;

    const auto words = test::PdfWords(pdf);
    // Seven cells of one word and one of three ("Wide first column") make ten.
    EXPECT_EQ(words.size(), 10u); // once, not three times
    // The first column holds "a" and "c1", so "c1" sets its width. The checks below add 1 for the
    // gap between a cell's edge and its text.
    const double col2 = 10 + report.GetStringWidth(wxString("c1")) + 2;
    const double col3 = col2 + wide + 10;
    ASSERT_TRUE(Find(words, "Wide") && Find(words, "x") && Find(words, "b") && Find(words, "e"));
    EXPECT_NEAR(Find(words, "Wide")->xMin, (col2 + 1) * kPt, 0.5);
    EXPECT_NEAR(Find(words, "b")->xMin, (col3 + 1) * kPt, 0.5);
    EXPECT_NEAR(Find(words, "e")->xMin, (col3 + 1) * kPt, 0.5);
    EXPECT_GT(Find(words, "e")->yMin, Find(words, "b")->yMin + 5);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace yrk
