// A recording of every kind of value, exported as the dialog will export it (German language
// and locale, odd harmonics 1 to 39, every third row, split by lines) to CSV and SpreadsheetML,
// then checked by programs that share no code with ours: Python's struct, csv and xml, and
// LibreOffice reading the workbook.
#include "controller/recording/export/settings/jvexportchoices.h"
#include "controller/recording/export/settings/jvharmonicselection.h"
#include "tests/controller/recording/export/export_test_support.h"
#include "tests/support/timezone.h"

#include <wx/init.h>
#include <wx/intl.h>
#include <wx/translation.h>

#include "tests/controller/recording/export/exportcheck.h"
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace yrk;
using namespace yrk::test;

namespace
{

// Adds a unit to a column request. With first and last left at -1 it describes one plain column;
// IAM with 0 and 40 takes 41 columns, one for each harmonic.
JVRq Value(const char* name, int channel, int type, const char* unit = "", int first = -1,
           int last = -1)
{
    JVRq rq = ColumnRq(name, channel, type, first, last);
    rq.SetUnit(unit);
    return rq;
}

// Floats of every size and sign, with values that are no number.
double Float(uint32_t row, uint32_t k)
{
    static const double values[] = {0.0,          -0.0,
                                    1e-40,        -1.5e-38,
                                    1e-20,        -3.3e-13,
                                    1.25e-9,      -7e-7,
                                    0.012345,     -0.5,
                                    1.0,          230.15,
                                    -999.9996,    1234.5,
                                    -65432.1,     1e7,
                                    -3e12,        4.5e15,
                                    -1e20,        3.0e38,
                                    std::nan(""), std::numeric_limits<double>::infinity()};
    const size_t n = sizeof values / sizeof values[0];
    // Steps of 7 by row and 3 by column share no factor with the 22 entries, so each column meets
    // all of them within 22 rows. Taking every third row makes the step 21, which still reaches
    // all 22 in the 34 rows exported. Row 3 of U, for example, gets entry 21, infinity.
    return values[(row * 7 + k * 3) % n];
}

} // namespace

TEST(ExportRoundTripTest, CsvAndWorkbookAgreeWithTheRecordingAndWithLibreOffice)
{
    TimeZone utc("UTC0");
    TempDir dir;
    ASSERT_TRUE(dir.Ok());

    wxInitializer wx;
    ASSERT_TRUE(wx.IsOk());
    // German: the process locale (numbers must not follow it) and the catalogue.
    const std::string own = std::string(JUVANO_BINARY_DIR) + "/locale";
    // The C library looks for locales under LOCPATH when setlocale runs. It is unset right after
    // that, so programs started later do not inherit it.
    setenv("LOCPATH", own.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the build's German locale is missing (scripts/setup makes it)";
    unsetenv("LOCPATH");
    wxTranslations* translations = new wxTranslations;
    // Set takes ownership of the object; the Set(nullptr) near the end deletes it. Language and
    // lookup path must be in place before AddCatalog searches.
    wxTranslations::Set(translations);
    translations->SetLanguage(wxLANGUAGE_GERMAN);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(JUVANO_APP_DIR);
    ASSERT_TRUE(translations->AddCatalog("juvano_de"));
    const int language = 87;

    const std::string recording = dir.File("rec.jvr");
    {
        JVRec rec(JVREC_NORMAL,
                  NewRecordHeader({Value("DATE_MS", -1, 6), Value("TIME_MS", -1, 7),
                                   Value("U", 1, 2, "V"), Value("STAT", 1, 8), Value("CNT", 2, 1),
                                   Value("IAM", 1, 2, "A", 0, 40)}));
        rec.GetHeader()->SetDeviceIdn("YRK,VXM240,1234,1.230");
        rec.GetHeader()->SetTime(1210032000);
        // The text holds what XML must escape and what CSV must quote. The literal is split before
        // the C because a hex escape would otherwise swallow it as another digit.
        rec.GetHeader()->SetComment(wxString::FromUTF8("R&D <x> \"q\";\n25 \xC2\xB0"
                                                       "C"));
        ASSERT_TRUE(rec.Create(recording));
        std::vector<double> row(rec.GetNumCols());
        for (uint32_t r = 0; r < 100; ++r)
        {
            // The integer division moves the date on by a day every 40 rows: row 85 lies two days
            // and 85 seconds after the start.
            row[0] = 1210032000.0 + 86400.0 * (r / 40) + r;
            // Milliseconds of the day: row 25 gives 3600000 + 25000 + 25, which is 01:00:25.025.
            row[1] = 3600000.0 * (r % 24) + 1000.0 * r + r % 1000;
            row[2] = Float(r, 0);
            row[3] = static_cast<double>((r * 2654435761u) & 0x3f);
            row[4] = static_cast<double>(static_cast<int32_t>(r * 1000003u)) - 5e8;
            for (uint32_t h = 0; h <= 40; ++h)
            {
                row[5 + h] = Float(r, h + 1);
            }
            // Rows that are multiples of three have whole-second stamps, the others 17 or 34 ms
            // more, so a row wrongly picked by the every-third export shows in its time stamp.
            ASSERT_TRUE(rec.AppendRow(1000ull * r + 17 * (r % 3), row));
        }
        ASSERT_TRUE(rec.Flush());
    }

    JVRec rec;
    ASSERT_TRUE(rec.LoadFile(recording));
    ASSERT_EQ(rec.GetHeader()->GetComment(), wxString::FromUTF8("R&D <x> \"q\";\n25 \xC2\xB0"
                                                                "C"));
    JVExportChoices choices(rec);
    choices.RemoveAll();
    for (int i = 0; i <= 5; ++i)
    {
        ASSERT_EQ(choices.Add(i), JVExportChoices::Added) << i;
    }
    // Entry 0 is the time stamp and 1 to 5 are the plain values; entry 6, the current, is refused
    // until harmonics are picked. The 20 odd ones from 1 to 39 bring the count to 6 + 20 = 26.
    ASSERT_EQ(choices.Add(6), JVExportChoices::NeedsHarmonics);
    JVHarmonicSelection harmonics(choices.GetRecordedValues()[6]);
    harmonics.SetFrom(1);
    harmonics.SetTo(39);
    harmonics.SetFilter(JVHarmonicSelection::OddHarmonics);
    choices.AddValues(harmonics.GetSelectedValues());
    ASSERT_EQ(choices.GetSelectedColumnCount(), 26u);

    JVExportChoices::Options options;
    options.csvChoice = JVExportChoices::DefaultCsvChoice(language);
    options.decimalChoice = JVExportChoices::DefaultDecimalChoice(language);
    options.everyNth = true;
    options.nthValue = 3;
    options.splitRows = true;
    options.splitRowsValue = 20;
    options.fromTime = rec.GetDateTime(0);
    options.toTime = rec.GetDateTime(rec.GetNumRows() - 1);

    std::vector<std::string> parts;
    for (const char* name : {"export.csv", "export.xml"})
    {
        // Each format gets a fresh exporter; only the file name differs between the two runs.
        auto exporter = CreateExporter(rec.GetKind());
        ASSERT_TRUE(exporter->OpenRecording(recording));
        options.fileName = wxString::FromUTF8(dir.File(name).c_str());
        RecordingProgress progress;
        ASSERT_EQ(choices.Run(*exporter, options, &progress), JVExportBase::Done)
            << exporter->GetErrorText();
        if (std::string(name) == "export.csv")
        {
            parts = exporter->GetWriter()->GetPartNames();
        }
    }
    wxTranslations::Set(nullptr);
    std::setlocale(LC_ALL, "C");
    // Rows 0, 3 and so on to 99 make 34. With 16 data rows to a part of 20 lines they fill two
    // parts and leave 2 rows for a third.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(ReadText(parts[0]).rfind("Ger\xC3\xA4t: ;YRK;VXM240;SN: 1234;FW: 1.230\n", 0), 0u);

    std::string columns;
    for (int32_t c : choices.BuildColumnList())
    {
        columns += (columns.empty() ? "" : ",") + std::to_string(c);
    }
    std::string output;
    EXPECT_EQ(yrk::test::RunExportCheck(recording, dir.File("export.xml"), parts, columns,
                                        dir.File(""), output),
              0)
        << output;
}
