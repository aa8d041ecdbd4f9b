// The PDF layer, checked with the tools a reader of the file would use: qpdf for soundness,
// pdfinfo and pdffonts for the document's properties, pdftotext (with boxes) for what is
// printed where, and the uncompressed content streams for lines and links.
#include "platform/pdf/pdfdocument.h"
#include "platform/pdf/winansi.h"
#include "tests/support/pdftools.h"
#include "tests/support/vxmsimprocess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

namespace
{

using yrk::PdfDocument;
using namespace yrk::test;

constexpr double kPt = 72.0 / 25.4;

// Gives each test a temporary folder of its own, made before the test body and removed after it,
// so file names such as "props.pdf" need only be unique within one test.
class PdfDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = MakeTempDir("pdf"); }
    void TearDown() override
    {
        // With an error code, remove_all reports a failure there instead of throwing, so a cleanup
        // that fails doesn't turn into a test failure.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    // Saves and checks what every document must be: sound, A4, unencrypted, Times only.
    void SaveSound(PdfDocument& doc, const std::string& path)
    {
        std::string error;
        // ASSERT_TRUE in a helper returns from the helper only: after a failed save the calling
        // test is marked failed but runs on, and its later reads of the file meet whatever is
        // there.
        ASSERT_TRUE(doc.SaveAsFile(path, &error)) << error;
        std::string report;
        EXPECT_TRUE(QpdfCheck(path, report)) << report;
        const auto info = PdfInfo(path);
        EXPECT_NE(info.at("Page size").find("(A4)"), std::string::npos) << info.at("Page size");
        EXPECT_EQ(info.at("Encrypted"), "no");
        // rfind with position 0 tests for a prefix. A document that lists no fonts passes this
        // loop, so tests that need a certain face compare the names themselves.
        for (const auto& font : PdfFontNames(path))
            EXPECT_EQ(font.rfind("Times-", 0), 0u) << font;
    }

    // Returns the first word that matches exactly, or null. The pointer goes into the caller's
    // vector, which therefore has to be a variable that outlives it.
    static const PdfWord* Find(const std::vector<PdfWord>& words, const std::string& text)
    {
        for (const auto& w : words)
            if (w.text == text)
                return &w;
        return nullptr;
    }

    std::string m_dir;
};

TEST(WinAnsi, ConvertsWhatTheCodePageHasAndMarksTheRest)
{
    // Pairs of UTF-8 input and expected code page bytes. A malformed or unmapped sequence gives a
    // single "?", not one per byte: the four bytes of the emoji become one mark. In the last pair
    // the carriage return vanishes, the line feed stays, and the tab and the control byte become
    // spaces. The split literals keep a following "b" from being read as another digit of the hex
    // escape.
    const std::pair<std::string, std::string> cases[] = {
        {"plain ( ) \\ text", "plain ( ) \\ text"},
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\x84", "\xE4\xF6\xFC\xDF\xC4"}, // äöüßÄ
        {"\xE2\x82\xAC 5", "\x80 5"},                                         // €
        {"a\xE2\x80\x94"
         "b",
         "a\x97"
         "b"},                                              // em dash
        {"\xE2\x80\x9Equote\xE2\x80\x9C", "\x84quote\x93"}, // „ “
        {"\xE4\xB8\xAD", "?"},                              // a CJK ideograph
        {"\xF0\x9F\x98\x80", "?"},                          // an emoji
        {"\xC2\x85", "?"},                                  // a C1 control
        {"bad \xC3", "bad ?"},                              // cut sequence
        {"\xC0\xAF", "?"},                                  // over-long "/"
        {"\xED\xA0\x80", "?"},                              // a surrogate
        {"line\r\nnext\ttab\x01", "line\nnext tab "},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(yrk::ToWinAnsi(in), out) << in;
}

TEST_F(PdfDocumentTest, DocumentPropertiesFontsAndTextSurvive)
{
    PdfDocument doc;
    doc.SetTitle("Problem report for VXM");
    doc.SetAuthor("YRK VXMConfig");
    doc.AddPage();
    ASSERT_TRUE(doc.SetFont("Times", "", 12));
    // Parentheses delimit a PDF string and the backslash is its escape character, so this text
    // comes back whole only if they are written escaped.
    doc.Cell(60, 5, "Brackets ( ) and \\ backslash");
    doc.Ln();
    ASSERT_TRUE(doc.SetFont("Times", "B", 16));
    doc.Cell(60, 5,
             "Gr\xC3\xBC\xC3\x9F"
             "e \xE2\x82\xAC");
    doc.Close();
    const std::string path = Path("props.pdf");
    SaveSound(doc, path);

    const auto info = PdfInfo(path);
    EXPECT_EQ(info.at("Title"), "Problem report for VXM");
    EXPECT_EQ(info.at("Author"), "YRK VXMConfig");
    EXPECT_EQ(info.at("Pages"), "1");
    const auto fonts = PdfFontNames(path);
    // Compared as sets, so neither the order of the fonts nor repeated entries matter.
    EXPECT_EQ(std::set<std::string>(fonts.begin(), fonts.end()),
              (std::set<std::string>{"Times-Roman", "Times-Bold"}));
    const std::string text = PdfText(path);
    EXPECT_NE(text.find("Brackets ( ) and \\ backslash"), std::string::npos) << text;
    EXPECT_NE(text.find("Gr\xC3\xBC\xC3\x9F"
                        "e \xE2\x82\xAC"),
              std::string::npos)
        << text;
}

TEST_F(PdfDocumentTest, RefusesWhatItCannotDraw)
{
    PdfDocument doc;
    // A valid choice comes first, so that the three refusals after it have a size to leave
    // untouched: an unknown family, an unknown style letter and a size of zero.
    ASSERT_TRUE(doc.SetFont("Times", "BU", 14));
    EXPECT_FALSE(doc.SetFont("Helvetica", "", 12));
    EXPECT_FALSE(doc.SetFont("Times", "X", 12));
    EXPECT_FALSE(doc.SetFont("Times", "", 0));
    EXPECT_DOUBLE_EQ(doc.GetFontSize(), 14.0);
}

TEST_F(PdfDocumentTest, CellsSitInsideTheirBoxesAndLineBreaksFollowTheLastCell)
{
    PdfDocument doc;
    doc.AddPage();
    doc.SetFont("Times", "", 12);
    EXPECT_DOUBLE_EQ(doc.GetX(), 10.0);
    EXPECT_DOUBLE_EQ(doc.GetY(), 10.0);
    doc.Cell(50, 8, "Left");
    EXPECT_DOUBLE_EQ(doc.GetX(), 60.0);
    doc.Cell(50, 8, "Right", PdfDocument::Align::Right);
    doc.Cell(50, 8, "Centre", PdfDocument::Align::Center);
    // Without an argument the line break is as high as the last cell: 10 + 8 = 18 mm.
    doc.Ln();
    EXPECT_DOUBLE_EQ(doc.GetX(), 10.0);
    EXPECT_DOUBLE_EQ(doc.GetY(), 18.0);
    // A cell's text is not clipped: it runs past a narrow box.
    doc.Cell(5, 5, "Overflowing");
    // An explicit height replaces that of the last cell: 18 + 12 = 30 mm, where the 5 mm cell
    // alone would have given 23.
    doc.Ln(12);
    EXPECT_DOUBLE_EQ(doc.GetY(), 30.0);
    doc.Close();
    const std::string path = Path("cells.pdf");
    SaveSound(doc, path);

    const auto words = PdfWords(path);
    const PdfWord* left = Find(words, "Left");
    const PdfWord* right = Find(words, "Right");
    const PdfWord* centre = Find(words, "Centre");
    const PdfWord* over = Find(words, "Overflowing");
    ASSERT_TRUE(left && right && centre && over);
    EXPECT_NEAR(left->xMin, 11 * kPt, 1.0);   // 1 mm inside the box
    // The second box runs from 60 to 110 mm, so its right inset is at 109. The third runs from 110
    // to 160, which puts its centre at 135.
    EXPECT_NEAR(right->xMax, 109 * kPt, 1.0); // 1 mm inside the right edge
    EXPECT_NEAR((centre->xMin + centre->xMax) / 2, 135 * kPt, 1.0);
    // Vertically centred in the 8 mm box at 10 mm.
    EXPECT_GT(left->yMin, 10 * kPt);
    EXPECT_LT(left->yMax, 18 * kPt);
    EXPECT_NEAR(over->xMin, 11 * kPt, 1.0);
    // The box ends at 15 mm, so text that reaches beyond 20 has clearly run past it.
    EXPECT_GT(over->xMax, 20 * kPt);
    EXPECT_GT(over->yMin, 18 * kPt);
}

TEST_F(PdfDocumentTest, PageBreaksBeforeTheBottomMarginAndKeepTheFont)
{
    PdfDocument doc;
    doc.AddPage();
    doc.SetFont("Times", "B", 16);
    for (int row = 1; row <= 100; ++row)
    {
        // The limit is 297 - 20 = 277 mm. Row 53 ends at 10 + 53 * 5 = 275 and still fits; row 54
        // would end at 280 and moves to the next page.
        doc.Cell(40, 5, "Row" + std::to_string(row));
        doc.Ln();
    }
    // 53 rows of 5 mm fit between the top margin and 20 mm above the bottom.
    EXPECT_EQ(doc.GetPageCount(), 2);
    doc.Close();
    const std::string path = Path("break.pdf");
    SaveSound(doc, path);

    const auto words = PdfWords(path);
    // Each row is a single word without spaces, so the count shows that no row was lost or printed
    // twice at the page break.
    ASSERT_EQ(words.size(), 100u);
    const PdfWord* last1 = Find(words, "Row53");
    const PdfWord* first2 = Find(words, "Row54");
    ASSERT_TRUE(last1 && first2);
    EXPECT_EQ(last1->page, 1);
    EXPECT_EQ(first2->page, 2);
    EXPECT_NEAR(first2->yMin, Find(words, "Row1")->yMin, 0.5);
    // The same bold 16 point face on the second page.
    EXPECT_NEAR(first2->yMax - first2->yMin, last1->yMax - last1->yMin, 0.2);
    EXPECT_EQ(PdfFontNames(path), std::vector<std::string>{"Times-Bold"});
    for (const auto& w : words)
        EXPECT_LT(w.yMax, (297 - 20) * kPt) << w.text << " on page " << w.page;
}

TEST_F(PdfDocumentTest, MultiCellWrapsJustifiesAndBreaksPages)
{
    std::string paragraph;
    for (int i = 1; i <= 250; ++i)
        paragraph += "word" + std::to_string(i) + (i % 7 == 0 ? "s " : " ");
    PdfDocument doc;
    doc.AddPage();
    doc.SetFont("Times", "", 12);
    // From 200 mm down to the limit of 277 there is room for 15 lines of 5 mm, so the page break
    // falls inside the paragraph.
    doc.SetY(200);
    doc.MultiCell(95, 5, "Short first line\n" + paragraph + "\nEnd");
    EXPECT_DOUBLE_EQ(doc.GetX(), 10.0);
    EXPECT_EQ(doc.GetPageCount(), 2);
    doc.Close();
    const std::string path = Path("multicell.pdf");
    SaveSound(doc, path);

    const auto words = PdfWords(path);
    double rightmost = 0;
    int justifiedLineEnds = 0;
    for (size_t i = 0; i < words.size(); ++i)
    {
        const PdfWord& w = words[i];
        EXPECT_LT(w.yMax, (297 - 20) * kPt) << w.text;
        // The box is 95 mm wide from the margin at 10, so it ends at 105; with 1 mm of inset on
        // both sides the text lies between 11 and 104.
        EXPECT_GE(w.xMin, 11 * kPt - 0.5) << w.text;
        EXPECT_LE(w.xMax, 104 * kPt + 0.5) << w.text;
        rightmost = std::max(rightmost, w.xMax);
        // The last word of a full line of the paragraph ends at the right inset.
        const bool lineEnd = i + 1 < words.size() && words[i + 1].yMin > w.yMin + 1;
        // Both words must belong to the paragraph. That leaves out the short first line and the
        // paragraph's last line, which is followed by "End" and isn't stretched. The last line of
        // a page isn't counted either, as the next word is then higher up, not lower.
        if (lineEnd && w.text.rfind("word", 0) == 0 && words[i + 1].text.rfind("word", 0) == 0)
        {
            EXPECT_NEAR(w.xMax, 104 * kPt, 1.0) << w.text;
            ++justifiedLineEnds;
        }
    }
    // Without this count the check above could pass by never being reached.
    EXPECT_GT(justifiedLineEnds, 20);
    // "\n" ends a line early: the first line holds only its three words.
    ASSERT_GE(words.size(), 4u);
    EXPECT_EQ(words[2].text, "line");
    EXPECT_GT(words[3].yMin, words[2].yMin + 1);
    EXPECT_LT(words[2].xMax, 60 * kPt);
    EXPECT_EQ(words.back().text, "End");
    EXPECT_EQ(words.back().page, 2);
}

TEST_F(PdfDocumentTest, LinesAndUnderlinesAreStrokedWhereAsked)
{
    PdfDocument doc;
    doc.AddPage();
    doc.SetFont("Times", "U", 12);
    doc.Cell(30, 5, "underlined");
    doc.Ln();
    doc.Line(10, 50, 200, 50);
    // A line below the break limit goes to the next page with the position.
    doc.SetY(280);
    doc.Line(10, 282, 200, 282);
    EXPECT_EQ(doc.GetPageCount(), 2);
    doc.Close();
    const std::string path = Path("lines.pdf");
    SaveSound(doc, path);

    const auto strokes = PdfStrokes(path);
    // Strokes come in drawing order: the underline, the line on page 1, then the one moved to page
    // 2.
    ASSERT_EQ(strokes.size(), 3u);
    const auto words = PdfWords(path);
    const PdfWord* u = Find(words, "underlined");
    ASSERT_TRUE(u);
    EXPECT_NEAR(strokes[0].x1, u->xMin, 0.5);
    EXPECT_NEAR(strokes[0].x2, u->xMax, 0.5);
    // Strokes are measured from the bottom of the page and word boxes from the top, hence the
    // subtraction from the page height of 297 mm.
    EXPECT_NEAR(297 * kPt - strokes[0].y1, u->yMax, 2.0);
    EXPECT_NEAR(strokes[1].x1, 10 * kPt, 0.01);
    EXPECT_NEAR(strokes[1].x2, 200 * kPt, 0.01);
    EXPECT_NEAR(strokes[1].y1, (297 - 50) * kPt, 0.01);
    EXPECT_EQ(strokes[2].page, 2);
    // The line was asked for 2 mm below the position, 282 against 280, and keeps that distance
    // from the new page's top margin: 10 + 2 = 12 mm.
    EXPECT_NEAR(strokes[2].y1, (297 - 12) * kPt, 0.01);
}

TEST_F(PdfDocumentTest, FlowingTextWrapsAtTheMarginsAndLinksAreAnnotations)
{
    PdfDocument doc;
    doc.AddPage();
    doc.SetFont("Times", "", 12);
    doc.SetX(150);
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "flow" + std::to_string(i) + " ";
    doc.Write(5, text + "\nafter");
    // Flowing text leaves the position behind its last word, not at the left margin, so the cell
    // that follows needs a line break first.
    EXPECT_GT(doc.GetX(), 10.0);
    doc.Ln();
    doc.Cell(80, 5, "service@example.com", PdfDocument::Align::Left,
             "mailto:service@example.com?subject=Error%20report");
    doc.Close();
    const std::string path = Path("flow.pdf");
    SaveSound(doc, path);

    const auto words = PdfWords(path);
    ASSERT_FALSE(words.empty());
    // The first line starts at the position set before, 150 mm plus the inset; lines after it
    // start at the left margin, at 11 mm.
    EXPECT_NEAR(words.front().xMin, 151 * kPt, 1.0);
    bool wrapped = false;
    for (const auto& w : words)
    {
        EXPECT_LE(w.xMax, 200 * kPt) << w.text;
        wrapped = wrapped || (w.text != "flow0" && std::fabs(w.xMin - 11 * kPt) < 1.0);
    }
    EXPECT_TRUE(wrapped);
    const PdfWord* after = Find(words, "after");
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->xMin, 11 * kPt, 1.0);

    const std::string qdf = PdfUncompressed(path);
    EXPECT_NE(qdf.find("/Subtype /Link"), std::string::npos);
    EXPECT_NE(qdf.find("(mailto:service@example.com?subject=Error%20report)"), std::string::npos);
    EXPECT_EQ(qdf.find("/Encrypt"), std::string::npos);
}

TEST_F(PdfDocumentTest, AFailedSaveSaysWhyAndLeavesNothing)
{
    PdfDocument doc;
    doc.SetFont("Times", "", 12);
    // Neither AddPage nor Close is called in this test, and the save at its end has to succeed all
    // the same.
    doc.Cell(20, 5, "x");
    const std::string plainFile = Path("file.txt");
    std::ofstream(plainFile) << "a file, not a folder";
    const std::string folderTarget = Path("taken");
    std::filesystem::create_directory(folderTarget);
    // Three ways to fail: the parent folder doesn't exist, the parent is a regular file, and the
    // target itself is a folder.
    for (const std::string& target :
         {Path("missing/report.pdf"), plainFile + "/report.pdf", folderTarget})
    {
        std::string error;
        EXPECT_FALSE(doc.SaveAsFile(target, &error)) << target;
        EXPECT_FALSE(error.empty()) << target;
    }
    // The folder is empty, so a careless remove or replace of the target could have deleted it.
    EXPECT_TRUE(std::filesystem::is_directory(folderTarget));
    // Nothing half-written is left in the folder.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m_dir))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"file.txt", "taken"}));
    // The same document saves where it can.
    std::string error;
    EXPECT_TRUE(doc.SaveAsFile(Path("fine.pdf"), &error)) << error;
}

} // namespace
