// The CSV and SpreadsheetML writers driven directly: quoting and escaping, typed cells, parts
// and their names, and what stays on the disk when an export is not closed whole.
#include "controller/recording/export/writers/jvcsvwriter.h"
#include "controller/recording/export/writers/jvspreadsheetmlwriter.h"
#include "tests/controller/recording/export/export_test_support.h"

using namespace yrk;
using namespace yrk::test;

namespace
{

// Writers are set up through LoadSettings, as in an export, not through setters. A null argument
// leaves its key out of the settings, so the writer's own default applies.
template <typename Writer>
std::unique_ptr<Writer> MakeWriter(const std::string& file, const char* separator = nullptr,
                                   const char* maxRows = nullptr, const char* maxSize = nullptr,
                                   const char* decimal = nullptr)
{
    Settings s;
    s.Set("filename", file);
    if (separator)
        s.Set("csvseparator", separator);
    if (maxRows)
        s.Set("maxnumrows", maxRows);
    if (maxSize)
        s.Set("maxfilesize", maxSize);
    if (decimal)
        s.Set("decimalseparator", decimal);
    auto w = std::make_unique<Writer>();
    // The helper returns a value, and a GoogleTest ASSERT needs a void function, so a failed load
    // is recorded here and the caller carries on.
    EXPECT_TRUE(w->LoadSettings(s));
    return w;
}

} // namespace

// A field is quoted if it holds the separator in use, a quote, a line feed or a carriage return,
// and inner quotes are doubled. The same texts "2,5" and "a;b" swap roles when the separator
// changes from semicolon to comma.
TEST(CsvWriterTest, FieldsAreQuotedOnlyWhereTheyMustBe)
{
    const struct
    {
        char separator;
        JVTextRow row;
        // The expected line without its line end, which the comparison adds.
        const char* line;
    } cases[] = {
        {';', {"1.5", "abc", ""}, "1.5;abc;"},
        {';', {"2,5", "a;b"}, "2,5;\"a;b\""},
        {',', {"2,5", "a;b"}, "\"2,5\",a;b"},
        {';', {"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {';', {"two\nlines", "cr\rhere"}, "\"two\nlines\";\"cr\rhere\""},
        {'\t', {"a b", "c\td"}, "a b\t\"c\td\""},
        {' ', {"a b", "c"}, "\"a b\" c"},
        {';', {"R&D <x> \xC2\xB0"}, "R&D <x> \xC2\xB0"},
    };
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string file = dir.File("q" + std::to_string(n++) + ".csv");
        // The temporary string lives until the end of this statement, so the pointer stays valid
        // for the whole MakeWriter call.
        auto w = MakeWriter<JVCSVWriter>(file, std::string(1, c.separator).c_str());
        // The order matters: NextPart opens the file that WriteRow fills, and Close puts it under
        // the chosen name, so the text can be read back afterwards.
        ASSERT_EQ(w->NextPart(), 0);
        ASSERT_EQ(w->WriteRow(c.row), 0);
        ASSERT_EQ(w->Close(), 0);
        EXPECT_EQ(ReadText(file), std::string(c.line) + "\n") << c.line;
    }
}

TEST(CsvWriterTest, PartNamesAndLimits)
{
    // The number goes before the ending, padded to five digits, and 123456 simply takes six. A dot
    // in a folder name or at the start of the file name begins no ending, so there the number goes
    // at the end.
    EXPECT_EQ(JVTableWriterBase::PartName("/a/data.csv", 1), "/a/data_00001.csv");
    EXPECT_EQ(JVTableWriterBase::PartName("/a/data", 2), "/a/data_00002");
    EXPECT_EQ(JVTableWriterBase::PartName("/a.b/data", 3), "/a.b/data_00003");
    EXPECT_EQ(JVTableWriterBase::PartName("/a/.csv", 1), "/a/.csv_00001");
    EXPECT_EQ(JVTableWriterBase::PartName("/a/x.tar.csv", 123456), "/a/x.tar_123456.csv");

    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    // A row limit: every part numbered, the first too; the full part answers 2.
    auto rows = MakeWriter<JVCSVWriter>(dir.File("r.csv"), ";", "2");
    ASSERT_EQ(rows->NextPart(), 0);
    EXPECT_EQ(rows->WriteRow({"a"}), 0);
    EXPECT_EQ(rows->WriteRow({}), 0) << "no texts: nothing to write";
    EXPECT_EQ(rows->WriteRow({"b"}), 0);
    // The refused row is not written: the caller has to call NextPart and hand over the same row
    // again, as the next lines do with "c".
    EXPECT_EQ(rows->WriteRow({"c"}), JVTableWriterBase::PartFull);
    ASSERT_EQ(rows->NextPart(), 0);
    EXPECT_EQ(rows->WriteRow({"c"}), 0);
    ASSERT_EQ(rows->Close(), 0);
    EXPECT_EQ(FolderNames(dir.File("")), (std::vector<std::string>{"r_00001.csv", "r_00002.csv"}));
    // Just "a" and "b" are in the first part, so the empty row between them neither wrote a line
    // nor counted towards the limit of two.
    EXPECT_EQ(ReadText(dir.File("r_00001.csv")), "a\nb\n");

    // A size limit: a file may reach it exactly, never pass it.
    auto size = MakeWriter<JVCSVWriter>(dir.File("s.csv"), ";", nullptr, "8");
    ASSERT_EQ(size->NextPart(), 0);
    EXPECT_EQ(size->WriteRow({"abc"}), 0); // 4 bytes
    // "abcd" and its line end need 5 bytes, and 4 + 5 = 9 is over the limit of 8. The refusal
    // leaves the part open, so the shorter row after it still fits.
    EXPECT_EQ(size->WriteRow({"abcd"}), JVTableWriterBase::FileFull);
    EXPECT_EQ(size->WriteRow({"abc"}), 0); // 8 bytes
    // A row with one empty text is not an empty row: it needs a line end, and that one byte would
    // make 9.
    EXPECT_EQ(size->WriteRow({""}), JVTableWriterBase::FileFull);
    ASSERT_EQ(size->Close(), 0);
    EXPECT_EQ(FileSize(dir.File("s_00001.csv")), 8);
}

TEST(CsvWriterTest, NothingStandsUnderTheChosenNameBeforeTheCloseAndAnEarlierFileStays)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string file = dir.File("out.csv");
    // This stands for an earlier export under the same name, which must outlive everything except
    // a completed Close.
    WriteBytes(file, {'o', 'l', 'd', '\n'});
    {
        auto w = MakeWriter<JVCSVWriter>(file);
        ASSERT_EQ(w->NextPart(), 0);
        ASSERT_EQ(w->WriteRow({"new"}), 0);
        EXPECT_EQ(ReadText(file), "old\n");
        EXPECT_EQ(FolderNames(dir.File("")).size(), 2u) << "the part is written beside it";
        // Destroyed without Close: a cancelled export.
    }
    // The writer's destructor has removed its unfinished part and left the old file untouched.
    EXPECT_EQ(ReadText(file), "old\n");
    EXPECT_EQ(FolderNames(dir.File("")), std::vector<std::string>{"out.csv"});

    // A limit of one row makes three parts, so Discard has to remove the two already filled as
    // well as the open one.
    auto split = MakeWriter<JVCSVWriter>(file, ";", "1");
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(split->NextPart(), 0);
        ASSERT_EQ(split->WriteRow({"x"}), 0);
    }
    split->Discard();
    EXPECT_EQ(FolderNames(dir.File("")), std::vector<std::string>{"out.csv"});

    auto whole = MakeWriter<JVCSVWriter>(file);
    ASSERT_EQ(whole->NextPart(), 0);
    ASSERT_EQ(whole->WriteRow({"new"}), 0);
    // Close is the step that replaces the old file, and nothing else may be left in the folder
    // afterwards.
    ASSERT_EQ(whole->Close(), 0);
    EXPECT_EQ(ReadText(file), "new\n");
    EXPECT_EQ(FolderNames(dir.File("")), std::vector<std::string>{"out.csv"});
}

TEST(CsvWriterTest, AnUncreatableFileIsAFailureWithItsReason)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    // The folder "missing" does not exist and the writer does not create it, so opening the part
    // fails.
    auto w = MakeWriter<JVCSVWriter>(dir.File("missing/out.csv"));
    EXPECT_EQ(w->NextPart(), JVTableWriterBase::Failed);
    EXPECT_TRUE(w->GetErrorText().Contains("missing/out.csv")) << w->GetErrorText();
    // After a failed NextPart no part is open, and WriteRow answers with a code of its own instead
    // of writing.
    EXPECT_EQ(w->WriteRow({"a"}), JVTableWriterBase::NoFile);
    auto x = MakeWriter<JVSpreadsheetMLWriter>(dir.File("missing/out.xml"));
    EXPECT_EQ(x->NextPart(), JVTableWriterBase::Failed);
    EXPECT_FALSE(x->GetErrorText().empty());
}

// Bytes that are not valid UTF-8 and characters that XML 1.0 forbids are dropped without a
// substitute, so "raw \xB0 byte" keeps the two blanks around the gap. A carriage return is written
// as a character reference because an XML parser would turn a raw one into a line feed.
TEST(SpreadsheetMLWriterTest, EscapingLeavesOutWhatXmlCannotHold)
{
    const struct
    {
        // A std::string and not a plain pointer, because one case contains a zero byte and needs
        // its length of 8 given.
        std::string text;
        std::string escaped;
    } cases[] = {
        {"R&D <x> \"q\"", "R&amp;D &lt;x&gt; &quot;q&quot;"},
        {"25 \xC2\xB0"
         "C",
         "25 \xC2\xB0"
         "C"},
        {"raw \xB0 byte", "raw  byte"},
        {"a\tb\nc\rd", "a\tb\nc&#13;d"},
        {std::string("nul\0bel\x07", 8), "nulbel"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF", ""}, // U+FFFE, U+FFFF
        {"\xED\xA0\x80", ""},             // a surrogate
        {"\xC0\xAF", ""},                 // overlong
        {"\xE2\x82", ""},                 // cut short
        {"\xF0\x9F\x98\x80 ok", "\xF0\x9F\x98\x80 ok"},
    };
    for (const auto& c : cases)
    {
        // The function appends to its target, so each case starts with an empty string.
        std::string out;
        JVSpreadsheetMLWriter::AppendEscaped(out, c.text);
        EXPECT_EQ(out, c.escaped);
    }
    // At least one digit is needed, and after an "E" another one: "5." passes, "." and "1E" do
    // not. The decimal sign must be a point, and blanks around the number are refused.
    for (const char* yes : {"1", "-1.5", "12.3450E-3", "230.150", "0.0", "1e5", "5."})
        EXPECT_TRUE(JVSpreadsheetMLWriter::IsNumber(yes)) << yes;
    for (const char* no : {"", "-", ".", "1,5", "1E", "inf", "nan", "DATATYPE: 9", "2008/05/06",
                           "12:00:00.000", " 1", "1 "})
        EXPECT_FALSE(JVSpreadsheetMLWriter::IsNumber(no)) << no;
}

// The column type picks the style and the data type, but the text can overrule it: "----" becomes
// an #N/A error cell under types 2 and 6, and "DATATYPE: 0" under type 2 falls back to a string.
// Type 8 stays a string, which keeps the leading zeros of "000001".
TEST(SpreadsheetMLWriterTest, CellsAreTypedSoThatEveryNumberIsOne)
{
    const struct
    {
        int32_t type;
        const char* text;
        const char* cell;
    } cases[] = {
        {2, "12,3450E-3", "<Cell ><Data ss:Type=\"Number\">12.3450E-3</Data></Cell>"},
        {2, "----", "<Cell ><Data ss:Type=\"Error\">#N/A</Data></Cell>"},
        {2, "DATATYPE: 0", "<Cell ><Data ss:Type=\"String\">DATATYPE: 0</Data></Cell>"},
        {1, "123456", "<Cell ss:StyleID=\"ts\"><Data ss:Type=\"Number\">123456</Data></Cell>"},
        {4, "-7", "<Cell ><Data ss:Type=\"Number\">-7</Data></Cell>"},
        {6, "2008/05/06",
         "<Cell ss:StyleID=\"d\"><Data ss:Type=\"DateTime\">2008-05-06T00:00:00.000</Data></Cell>"},
        {3, "2008/05/06",
         "<Cell ss:StyleID=\"d\"><Data ss:Type=\"DateTime\">2008-05-06T00:00:00.000</Data></Cell>"},
        {6, "----", "<Cell ss:StyleID=\"d\"><Data ss:Type=\"Error\">#N/A</Data></Cell>"},
        {7, "12:34:56.789",
         "<Cell ss:StyleID=\"t\"><Data ss:Type=\"String\">12:34:56.789</Data></Cell>"},
        {5, "12:34:56.789",
         "<Cell ss:StyleID=\"t\"><Data ss:Type=\"String\">12:34:56.789</Data></Cell>"},
        {8, "000001", "<Cell ><Data ss:Type=\"String\">000001</Data></Cell>"},
        {9, "DATATYPE: 9", "<Cell ><Data ss:Type=\"String\">DATATYPE: 9</Data></Cell>"},
    };
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string file = dir.File("cells.xml");
    // The comma is set as decimal separator so that "12,3450E-3" counts as a number; the cell must
    // still hold it with a point.
    auto w = MakeWriter<JVSpreadsheetMLWriter>(file, nullptr, nullptr, nullptr, ",");
    ASSERT_EQ(w->NextPart(), 0);
    for (const auto& c : cases)
    {
        ASSERT_EQ(w->WriteTypedRow({c.text}, {c.type}), 0);
    }
    // A row without types gets plain string cells, and a header row differs from it by the style
    // "h".
    ASSERT_EQ(w->WriteRow({"R&D <x>"}), 0);
    ASSERT_EQ(w->WriteHeaderRow({"U1/V"}), 0);
    ASSERT_EQ(w->Close(), 0);
    const std::string text = ReadText(file);
    for (const auto& c : cases)
    {
        // The search text includes both Row tags, so it matches just where the cell is the only
        // one in its row.
        EXPECT_NE(text.find(std::string("<Row>") + c.cell + "</Row>\n"), std::string::npos)
            << c.cell;
    }
    EXPECT_NE(text.find("<Row><Cell ><Data ss:Type=\"String\">R&amp;D &lt;x&gt;</Data></Cell>"),
              std::string::npos);
    EXPECT_NE(
        text.find("<Row><Cell ss:StyleID=\"h\"><Data ss:Type=\"String\">U1/V</Data></Cell></Row>"),
        std::string::npos);
    // Searching backwards from position 0 can match nowhere but at the start, so nothing may
    // precede the XML declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
    EXPECT_NE(text.find("</Styles><Worksheet ss:Name=\"export 00000\">\n<Table>\n"),
              std::string::npos);
    const std::string tail = "</Table></Worksheet>\n</Workbook>";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    tinyxml2::XMLDocument doc;
    // The text searches cannot show that the tags match up, so the whole file is parsed as well.
    EXPECT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << doc.ErrorStr();
}

// Unlike the CSV writer, this one keeps all its parts in a single file under the unnumbered name,
// even with a row limit.
TEST(SpreadsheetMLWriterTest, PartsAreWorksheetsOfOneFileSplitByRowsOnly)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string file = dir.File("parts.xml");
    // Three rows of 40 characters already exceed the 100 bytes, so any split by size would show up
    // as a refused row or a different part count.
    auto w = MakeWriter<JVSpreadsheetMLWriter>(file, nullptr, "2", "100");
    ASSERT_EQ(w->NextPart(), 0);
    int parts = 1;
    for (int i = 0; i < 20; ++i)
    {
        const JVTextRow row = {std::string(40, 'x')};
        int r = w->WriteRow(row);
        if (r == JVTableWriterBase::PartFull)
        {
            ASSERT_EQ(w->NextPart(), 0);
            ++parts;
            // The row that was refused is written again into the new worksheet, and its result
            // replaces PartFull for the check below.
            r = w->WriteRow(row);
        }
        ASSERT_EQ(r, 0) << "the size limit does not split a workbook";
    }
    ASSERT_EQ(w->Close(), 0);
    // 20 rows at two per worksheet make 10 parts.
    EXPECT_EQ(parts, 10);
    EXPECT_EQ(FolderNames(dir.File("")), std::vector<std::string>{"parts.xml"});
    const std::string text = ReadText(file);
    // The blank at the end of the search text keeps closing tags and longer tag names out of the
    // count.
    EXPECT_EQ(CountOf(text, "<Worksheet "), 10u);
    // Worksheets are numbered from 00000, so the tenth is 00009, whereas CSV parts start at 00001.
    EXPECT_NE(text.find("<Worksheet ss:Name=\"export 00009\">"), std::string::npos);
    tinyxml2::XMLDocument doc;
    EXPECT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << doc.ErrorStr();
}
