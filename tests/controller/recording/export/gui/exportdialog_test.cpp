// The export dialog under Xvfb, driven as a user would: controls found by their names, lists,
// buttons, check boxes and choices used in the dialog's modal loop, the harmonics selection
// answered in its own, the real progress dialog's cancel button pressed half way, and the files
// read back (in the German round trip by Python and LibreOffice, through export_check.py).
#include "controller/recording/export/gui/jvexportdialog.h"
#include "tests/controller/recording/export/export_test_support.h"
#include "tests/controller/recording/export/gui/dialogdriver.h"
#include "tests/support/timezone.h"

#include <wx/dateevt.h>
#include <wx/intl.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "controller/devicegui/time/timectrls.h"

#include "tests/controller/recording/export/exportcheck.h"
#include "tests/support/runprogram.h"
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>
#include <sys/resource.h>
#include <thread>

using namespace yrk;
using namespace yrk::test;
using namespace exportgui;

// Set during static initialisation, before main runs the tests, because the dialogs need a running
// wx application and Google Test has to know its environments before the first test starts.
static ::testing::Environment* const g_wx = yrk::test::RegisterWxTestApp();

namespace
{

// A column request with its unit. First and last stay at -1 for a single column; a range such as 0
// to 40 makes one column for each harmonic in it.
JVRq Value(const char* name, int channel, int type, const char* unit = "", int first = -1,
           int last = -1)
{
    JVRq rq = ColumnRq(name, channel, type, first, last);
    rq.SetUnit(unit);
    return rq;
}

// U, a counter and 41 harmonics of a current: 43 columns after the time stamp.
std::vector<JVRq> PlainValues()
{
    return {Value("U", 1, 2, "V"), Value("CNT", 2, 1), Value("IAM", 1, 2, "A", 0, 40)};
}

// Each cell is a quarter of its row number plus its column number, so U, column 0, reads 0.25 in
// row 1. The time stamps are the default ones of WriteContinuous, 1000 * row + 250.
bool WritePlain(const std::string& path, uint32_t rows)
{
    return WriteContinuous(path, PlainValues(), rows,
                           [](uint32_t r, uint32_t c) { return r * 0.25 + c; });
}

std::unique_ptr<JVRec> Load(const std::string& path)
{
    auto rec = std::make_unique<JVRec>();
    // EXPECT and not ASSERT, since a function that returns a value cannot use the fatal form. The
    // caller gets an object even when loading failed, with the failure already recorded.
    EXPECT_TRUE(rec->LoadFile(path)) << path;
    return rec;
}

// The data lines of a CSV file with information lines and headings: after the fourth line.
std::vector<std::string> DataLines(const std::string& path)
{
    std::vector<std::string> lines = Lines(ReadText(path));
    // A file of four lines or fewer gives an empty list instead of an iterator past the end, so
    // callers check the number of lines before they index them.
    return lines.size() > 4 ? std::vector<std::string>(lines.begin() + 4, lines.end())
                            : std::vector<std::string>();
}

std::string FirstField(const std::string& line, char separator = ',')
{
    // Without a separator, find gives npos and the whole line comes back, which is right for an
    // export of a single column.
    return line.substr(0, line.find(separator));
}

// Gives each test its own folder and its own answers for the dialog's environment. The
// environment's functions point back into m_answers, so a test can change the file, the box answer
// or the nested driver between runs and the next call sees it. The language is the exception:
// Install copies it, and a change counts only after another Install.
class ExportDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.Ok());
        m_answers.Install();
    }
    void TearDown() override
    {
        // The installed functions hold a pointer to m_answers, and a test's progress watcher may
        // hold references to its locals. Both are replaced here, before the fixture goes, so that
        // no later dialog calls into dead objects.
        JVSetExportDialogEnvironment(JVExportDialogEnvironment());
        JVSetExportProgressWatcher({});
    }
    // The dialog on the recording, run modally with the driver inside its loop.
    int Run(JVRec& rec, const std::function<void(wxDialog&)>& driver)
    {
        // Installed again on each run to pass on a language changed since SetUp.
        m_answers.Install();
        // The dialog lives only as long as this call. Whatever a test wants to know about its
        // controls must be read inside the driver; afterwards only the result, the boxes and the
        // files are left.
        JVExportDialog dialog(nullptr, rec, wxID_ANY, "Export", wxPoint(20, 20));
        return RunModal(dialog, driver);
    }
    std::vector<wxString> BoxTexts() const
    {
        // Tests compare the whole list, so a box too many fails them just as a wrong text does.
        // The boxes pile up over several runs unless the test clears them first.
        std::vector<wxString> texts;
        for (const Box& box : m_answers.boxes)
        {
            texts.push_back(box.text);
        }
        return texts;
    }

    TempDir m_dir;
    Answers m_answers;
};

} // namespace

TEST_F(ExportDialogTest, OpensWithEveryValueSelectedAndTheLanguagesSeparators)
{
    const std::string path = m_dir.File("rec.jvr");
    ASSERT_TRUE(WritePlain(path, 10));
    auto rec = Load(path);
    struct Case
    {
        int language;
        int csv, decimal;
    };
    // English, the first and the last German language, French.
    const Case cases[] = {{56, 0, 0}, {87, 1, 1}, {92, 1, 1}, {93, 0, 0}, {86, 0, 0}};
    // 86 and 93 are the neighbours of the German range 87 to 92, so a limit off by one at either
    // end shows. Index 1 means the semicolon in the first choice and the comma in the second; 0
    // means comma and point.
    for (const Case& c : cases)
    {
        m_answers.language = c.language;
        // Needed in each round because the language is copied into the environment, not looked up
        // when the dialog opens.
        m_answers.Install();
        JVExportDialog dialog(nullptr, *rec, wxID_ANY, "Export", wxPoint(20, 20));
        EXPECT_EQ(Find<wxChoice>(dialog, "csvseparator")->GetSelection(), c.csv) << c.language;
        EXPECT_EQ(Find<wxChoice>(dialog, "decimalseparator")->GetSelection(), c.decimal)
            << c.language;
    }

    // Opened without a modal run: the controls can be read at once, and the events sent below are
    // handled inside ProcessEvent. The language is still 86 from the last case, so the texts are
    // English.
    JVExportDialog dialog(nullptr, *rec, wxID_ANY, "Export", wxPoint(20, 20));
    const std::vector<std::string> recorded = Entries(dialog, "recordedlist");
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[0].rfind("TIMESTAMP (ms)", 0), 0u) << recorded[0];
    // Everything recorded starts out selected, in the same order.
    EXPECT_EQ(Entries(dialog, "selectedlist"), recorded);
    // The time stamp one column, U and CNT one each, the harmonics 41.
    EXPECT_EQ(Find<wxStaticText>(dialog, "selectedlabel")->GetLabel(), "Selected values (44)");
    EXPECT_EQ(Find<wxStaticText>(dialog, "recordedlabel")->GetLabel(), "Recorded values (4)");
    EXPECT_EQ(Find<wxTextCtrl>(dialog, "comment")->GetValue(), "test");
    // The expected text comes from the recording's own conversion, so the machine's time zone
    // affects both sides alike.
    EXPECT_EQ(Find<wxStaticText>(dialog, "starttimelabel")->GetLabel(),
              "Start time of recorded values: " + rec->GetDateTime(0).Format("%d.%m.%y, %H:%M:%S"));
    EXPECT_TRUE(Find<wxCheckBox>(dialog, "writeheader")->GetValue());
    EXPECT_TRUE(Find<wxCheckBox>(dialog, "writecolumnheaders")->GetValue());
    EXPECT_TRUE(Find<wxStaticText>(dialog, "splitsizenote")->GetLabel().Contains("CSV"));
    struct Spinner
    {
        const char* check;
        const char* spin;
        int value, max;
    };
    // The check box alone governs whether its number can be edited. Ticking and unticking also
    // proves that the control goes back to disabled, not merely that it starts that way.
    for (const Spinner& s : {Spinner{"nthcheck", "nthctrl", 1, 10000},
                             Spinner{"splitrowscheck", "splitrowsctrl", 65500, 10000000},
                             Spinner{"splitsizecheck", "splitsizectrl", 1024, 10000000}})
    {
        auto* spin = Find<wxSpinCtrl>(dialog, s.spin);
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->GetValue(), s.value) << s.spin;
        EXPECT_EQ(spin->GetMin(), 1) << s.spin;
        EXPECT_EQ(spin->GetMax(), s.max) << s.spin;
        EXPECT_FALSE(spin->IsEnabled()) << s.spin;
        Tick(dialog, s.check, true);
        EXPECT_TRUE(spin->IsEnabled()) << s.spin;
        Tick(dialog, s.check, false);
        EXPECT_FALSE(spin->IsEnabled()) << s.spin;
    }
    // The date and time controls cannot pass each other.
    auto* from = Find<DateTimeCtrl>(dialog, "fromctrl");
    auto* to = Find<DateTimeCtrl>(dialog, "toctrl");
    ASSERT_TRUE(from && to);
    EXPECT_EQ(from->GetDateTime(), rec->GetDateTime(0));
    EXPECT_EQ(to->GetDateTime(), rec->GetDateTime(9));
    // SetDateTime answers 0 when it takes the time and -1 when it refuses it.
    ASSERT_EQ(from->SetDateTime(rec->GetDateTime(4)), 0);
    // What the control tells its parent once the user changed it.
    wxDateEvent changed(from, rec->GetDateTime(4), wxEVT_DATE_CHANGED);
    from->GetParent()->GetEventHandler()->ProcessEvent(changed);
    // The event has moved the lower bound of the end time to row 4, so row 3, one second earlier,
    // is refused below.
    EXPECT_EQ(to->GetMinDateTime(), rec->GetDateTime(4));
    EXPECT_EQ(to->SetDateTime(rec->GetDateTime(3)), -1);
}

TEST_F(ExportDialogTest, AddingAndRemovingValues)
{
    const std::string path = m_dir.File("rec.jvr");
    ASSERT_TRUE(WritePlain(path, 10));
    auto rec = Load(path);
    struct Case
    {
        // The number of entries and the number in the label differ: an entry for the whole current
        // counts once in the list but 41 times in the label, which counts columns.
        const char* name;
        std::function<void(wxDialog&)> steps;
        size_t entries;
        const char* label;
    };
    // Odd harmonics 1 to 39 in the nested dialog.
    m_answers.nested = [](wxDialog& harmonics)
    {
        Spin(harmonics, "minlistctrl", 1);
        Spin(harmonics, "maxlistctrl", 39);
        auto* filter = Find<wxRadioBox>(harmonics, "harmonicexportctrl");
        // SetSelection sends no event and none is sent by hand, so the dialog has to take the
        // filter from the control when OK is pressed. Index 1 stands for the odd harmonics.
        filter->SetSelection(1);
        Click(harmonics.FindWindow(wxID_OK));
    };
    // The opening state is 4 entries with 44 columns. Adding all again doubles both to 8 and 88;
    // removing the current's entry leaves 44 - 41 = 3; removing the time stamp leaves 43.
    // Harmonics picked in the nested dialog become an entry each, hence 20 entries for 20 columns.
    const Case cases[] = {
        {"remove all", [](wxDialog& d) { Click(d, "removeall"); }, 0, "Selected values (0)"},
        {"add all again", [](wxDialog& d) { Click(d, "addall"); }, 8, "Selected values (88)"},
        {"add U by the button",
         [](wxDialog& d)
         {
             Click(d, "removeall");
             // Recorded entry 0 is the time stamp, 1 is U, 2 is CNT and 3 is the current with its
             // harmonics.
             Select(d, "recordedlist", 1);
             Click(d, "add");
         },
         1, "Selected values (1)"},
        {"add CNT by a double click",
         [](wxDialog& d)
         {
             Click(d, "removeall");
             Select(d, "recordedlist", 2, true);
         },
         1, "Selected values (1)"},
        {"add with nothing selected",
         [](wxDialog& d)
         {
             Click(d, "removeall");
             // Clears any selection, so the button has nothing to act on and the list must stay
             // empty.
             Find<wxListBox>(d, "recordedlist")->SetSelection(wxNOT_FOUND);
             Click(d, "add");
         },
         0, "Selected values (0)"},
        {"odd harmonics",
         [](wxDialog& d)
         {
             Click(d, "removeall");
             Select(d, "recordedlist", 3);
             Click(d, "add");
         },
         20, "Selected values (20)"},
        {"remove the harmonics entry by a double click",
         [](wxDialog& d) { Select(d, "selectedlist", 3, true); }, 3, "Selected values (3)"},
        {"remove by the button",
         [](wxDialog& d)
         {
             Select(d, "selectedlist", 0);
             Click(d, "remove");
         },
         3, "Selected values (43)"},
    };
    for (const Case& c : cases)
    {
        m_answers.Install();
        // A fresh dialog for each case keeps the cases independent of their order. It is not run
        // modally; only the harmonics selection gets a loop of its own, through the environment's
        // showModal.
        JVExportDialog dialog(nullptr, *rec, wxID_ANY, "Export", wxPoint(20, 20));
        // Every case starts from the four values every dialog opens with.
        c.steps(dialog);
        EXPECT_EQ(Entries(dialog, "selectedlist").size(), c.entries) << c.name;
        EXPECT_EQ(Find<wxStaticText>(dialog, "selectedlabel")->GetLabel(), c.label) << c.name;
    }

    // The harmonics selection cancelled adds nothing.
    m_answers.nested = [](wxDialog& harmonics) { Click(harmonics.FindWindow(wxID_CANCEL)); };
    m_answers.Install();
    JVExportDialog dialog(nullptr, *rec, wxID_ANY, "Export", wxPoint(20, 20));
    // The list is emptied first, so that whatever a cancelled selection added would be seen.
    Click(dialog, "removeall");
    Select(dialog, "recordedlist", 3);
    Click(dialog, "add");
    EXPECT_TRUE(Entries(dialog, "selectedlist").empty());
}

// A comma for both separators: a CSV file (by the name chosen, ".csv" or ".txt") is refused and
// the dialog stays open with nothing written; a workbook, which has cells and no field
// separator, is written.
TEST_F(ExportDialogTest, SameSeparatorsAreRefusedForACsvFileOnly)
{
    const std::string path = m_dir.File("rec.jvr");
    ASSERT_TRUE(WritePlain(path, 10));
    auto rec = Load(path);
    // The capital letters of out.TXT check that the ending is compared without regard to case.
    // Both workbook endings lead to the same XML content, as the search for a Data element below
    // shows.
    const struct
    {
        const char* name;
        bool refused;
    } cases[] = {{"out.csv", true}, {"out.TXT", true}, {"out.xml", false}, {"out.xls", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string out = m_dir.File(c.name);
        m_answers.file = wxString::FromUTF8(out.c_str());
        m_answers.boxes.clear();
        bool stillOpen = false;
        const int result = Run(*rec,
                               [&](wxDialog& d)
                               {
                                   Choose(d, "csvseparator", 0);
                                   Choose(d, "decimalseparator", 1);
                                   Click(d, "export");
                                   // The click is handled before it returns, so IsModal tells here
                                   // whether the export ended the dialog. Only one still open is
                                   // cancelled; without that the run would wait for the guard in
                                   // RunModal.
                                   stillOpen = d.IsModal();
                                   if (stillOpen)
                                       Click(d, "cancel");
                               });
        if (c.refused)
        {
            EXPECT_EQ(result, wxID_CANCEL);
            EXPECT_TRUE(stillOpen);
            // One box and no more: the refusal comes before anything else is asked or reported.
            ASSERT_EQ(m_answers.boxes.size(), 1u);
            EXPECT_EQ(m_answers.boxes[0].caption, "Error");
            EXPECT_EQ(m_answers.boxes[0].text,
                      "Export failed\nCSV-Separator and decimal separator must not be identical");
            EXPECT_FALSE(std::filesystem::exists(out));
            continue;
        }
        // An export that went through ends the dialog itself with OK, so the cancel branch in the
        // driver was not taken.
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(BoxTexts(), std::vector<wxString>{"Export complete"});
        // U of the second row, 0.25, a number cell (a workbook's numbers carry a point).
        EXPECT_NE(ReadText(out).find("<Data ss:Type=\"Number\">250.000E-3<"), std::string::npos)
            << ReadText(out).substr(0, 3000);
    }
}

TEST_F(ExportDialogTest, ExportsWhatTheDialogShows)
{
    const std::string path = m_dir.File("rec.jvr");
    ASSERT_TRUE(WritePlain(path, 30));
    auto rec = Load(path);
    struct Case
    {
        const char* name;
        std::function<void(wxDialog&)> steps;
        // Time-stamp texts of the data lines expected; the columns of each line.
        std::vector<std::string> stamps;
        size_t fields;
        char separator;
    };
    std::vector<std::string> all;
    for (int r = 0; r < 30; ++r)
    {
        // The export writes time stamps relative to the first row: row 3, recorded at 3250,
        // appears as 3250 - 250 = 3000.
        all.push_back(std::to_string(1000 * r));
    }
    // 44 fields are the time stamp and 43 values. The number for every nth row counts only while
    // its box is ticked, which the second case checks. With 7 the rows 0, 7, 14, 21 and 28 remain
    // of the 30. The separator choice runs comma, semicolon, tabulator.
    const Case cases[] = {
        {"everything as it opens", [](wxDialog&) {}, all, 44, ','},
        {"every 5th value unticked exports every row", [](wxDialog& d) { Spin(d, "nthctrl", 5); },
         all, 44, ','},
        {"every 7th value",
         [](wxDialog& d)
         {
             Tick(d, "nthcheck", true);
             Spin(d, "nthctrl", 7);
         },
         {"0", "7000", "14000", "21000", "28000"},
         44,
         ','},
        {"add all twice writes every column twice, semicolons",
         [](wxDialog& d)
         {
             Click(d, "addall");
             Choose(d, "csvseparator", 1);
         },
         all, 88, ';'},
        {"only U, tabulators",
         [](wxDialog& d)
         {
             Click(d, "removeall");
             Select(d, "recordedlist", 0, true);
             Select(d, "recordedlist", 1, true);
             Choose(d, "csvseparator", 2);
         },
         all, 2, '\t'},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        // A name of its own for each case, so that no case can pass on the lines an earlier one
        // wrote.
        const std::string out = m_dir.File("out" + std::to_string(n++) + ".csv");
        m_answers.file = wxString::FromUTF8(out.c_str());
        m_answers.boxes.clear();
        const int result = Run(*rec,
                               [&](wxDialog& d)
                               {
                                   c.steps(d);
                                   // No cancel follows, because success closes the dialog. If the
                                   // export fails, the guard in RunModal ends the run and the
                                   // result below shows it.
                                   Click(d, "export");
                               });
        EXPECT_EQ(result, wxID_OK) << c.name;
        EXPECT_EQ(BoxTexts(), std::vector<wxString>{"Export complete"}) << c.name;
        const std::vector<std::string> lines = DataLines(out);
        // Fatal on purpose: the loop below indexes both lists with the same number.
        ASSERT_EQ(lines.size(), c.stamps.size()) << c.name;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ(FirstField(lines[i], c.separator), c.stamps[i]) << c.name << " " << i;
            // One separator fewer than fields. This count holds because numbers carry a decimal
            // point here and no data field contains the separator itself.
            EXPECT_EQ(CountOf(lines[i], std::string(1, c.separator)) + 1, c.fields)
                << c.name << ": " << lines[i];
        }
    }
    // The folder of the last file is kept for the next export, and offered by it.
    EXPECT_EQ(m_answers.storedDir, wxString::FromUTF8(m_dir.File("").c_str()).BeforeLast('/'));
    // All cases write to the same folder, so what the last dialog offered is what the run before
    // it had stored.
    EXPECT_EQ(m_answers.fileDirs.back(), m_answers.storedDir);
}

namespace
{

// The handler has to be a plain function without captures, so its count lives outside the test.
int g_asserts = 0;

// Takes the place of wx's own handler, so a failed assertion is counted and the run goes on
// instead of stopping at a message.
void CountAssert(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    ++g_asserts;
}

} // namespace

// An old recording brought up to date holds -1 in its date column where a time stamp had no
// date (before 1970): the range the dialog offers is the whole recording, every row whatever
// its date and milliseconds, and an undated cell is written as none ("----"), not as the last
// day of 1969.
TEST_F(ExportDialogTest, RowsWithoutADateAreExportedAllWithoutAnAssertion)
{
    // The dated rows start at midnight UTC on 2008-05-07; in a zone west of that they would be
    // written as the day before and miss the expected text.
    TimeZone utc("UTC0");
    struct Case
    {
        const char* name;
        uint32_t rows;
        std::function<double(uint32_t)> date;
        std::function<uint64_t(uint32_t)> stamp;
    };
    // In the second case the first stamp is 500 and the last 250 * 27 + 500 = 7250, so the
    // milliseconds fall from 500 to 250 while the stamps rise. In the last case even rows carry a
    // date and odd ones hold -1, which puts both kinds into one file.
    const Case cases[] = {
        {"whole seconds", 12, [](uint32_t) { return -1.0; },
         [](uint32_t r) { return 1000ull * r; }},
        // The last row's milliseconds below the first's: by date, "to" lay before "from".
        {"milliseconds going round", 28, [](uint32_t) { return -1.0; },
         [](uint32_t r) { return 250ull * r + 500; }},
        // Relative stamps of an old recording, every 110 ms.
        {"relative stamps", 110, [](uint32_t) { return -1.0; },
         [](uint32_t r) { return 110ull * r + 3; }},
        {"every other row dated", 20, [](uint32_t r) { return r % 2 ? -1.0 : 1210118400.0 + r; },
         [](uint32_t r) { return 1210118400000ull + 1000ull * r + 250; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.File("old.jvr");
        ASSERT_TRUE(WriteContinuous(
            path, {Value("DATE_MS", -1, 6), Value("TIME_MS", -1, 7), Value("U", 1, 2, "V")}, c.rows,
            [&](uint32_t r, uint32_t col) {
                // Column 0 is the date in seconds, column 1 the milliseconds of the day, column 2
                // the voltage.
                return col == 0 ? c.date(r) : col == 1 ? 1000.0 * r : 0.5 * r;
            },
            c.stamp));
        auto rec = Load(path);
        const std::string out = m_dir.File("old.csv");
        m_answers.file = wxString::FromUTF8(out.c_str());
        m_answers.boxes.clear();
        // The counting handler is in place only while the dialog runs, and the previous one is put
        // back before any check, so a failing check cannot leave it installed.
        const wxAssertHandler_t previous = wxSetAssertHandler(CountAssert);
        g_asserts = 0;
        Run(*rec, [](wxDialog& d) { Click(d, "export"); });
        wxSetAssertHandler(previous);
        EXPECT_EQ(g_asserts, 0);
        EXPECT_EQ(BoxTexts(), std::vector<wxString>{"Export complete"});
        const std::vector<std::string> lines = DataLines(out);
        ASSERT_EQ(lines.size(), c.rows) << ReadText(out);
        for (uint32_t r = 0; r < c.rows; ++r)
        {
            // Relative to the first row again: in the second case row 2 is 1000 - 500 = 500. It
            // must hold for undated rows too, since the stamp does not depend on the date column.
            EXPECT_EQ(FirstField(lines[r]), std::to_string(c.stamp(r) - c.stamp(0))) << lines[r];
            const size_t at = lines[r].find(',') + 1;
            // Cuts out the second field, from behind the first comma up to the next one.
            const std::string date = lines[r].substr(at, lines[r].find(',', at) - at);
            EXPECT_EQ(date, c.date(r) < 0 ? "----" : "2008/05/07") << lines[r];
        }
    }
}

// For a look at the dialog (its date and time fields among the rest): JUVANO_SCREENSHOT_DIR
// names the folder for its picture.
TEST_F(ExportDialogTest, PictureWhenAsked)
{
    const char* dir = std::getenv("JUVANO_SCREENSHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "no JUVANO_SCREENSHOT_DIR";
    const std::string path = m_dir.File("rec.jvr");
    ASSERT_TRUE(WritePlain(path, 10));
    auto rec = Load(path);
    Run(*rec,
        [dir](wxDialog& d)
        {
            // The picture is cut out of the whole screen, so a window lying over the dialog would
            // appear in it.
            d.Raise();
            // GTK draws from its frame clock, which only a full turn of its main loop runs.
            for (int i = 0; i < 50; ++i)
            {
                // The argument makes a nested call return quietly if a yield is already under way.
                // Fifty turns with 10 ms between them give the window about half a second to be
                // drawn.
                wxTheApp->Yield(true);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            const wxRect r = d.GetScreenRect();
            const auto run =
                yrk::test::RunProgram({"/usr/bin/import", "-window", "root", "-crop",
                                       std::to_string(r.width) + "x" + std::to_string(r.height) +
                                           "+" + std::to_string(r.x) + "+" + std::to_string(r.y),
                                       std::string(dir) + "/export.png"});
            EXPECT_EQ(run.exitCode, 0) << run.All();
            d.EndModal(wxID_CANCEL);
        });
}

TEST_F(ExportDialogTest, SamplingRowsByIndexAndABackwardRangeExportsTheWhole)
{
    const std::string path = m_dir.File("wave.jvs");
    ASSERT_TRUE(WriteSampling(path, 12, 1000.0f));
    auto rec = Load(path);
    struct Case
    {
        int from, to;
        size_t rows;
    };
    // Both ends count, so 2 to 5 gives 4 rows. From 8 to 3 runs backwards and gives all 12, the
    // same as the full range 0 to 11.
    for (const Case& c : {Case{2, 5, 4}, Case{8, 3, 12}, Case{0, 11, 12}})
    {
        const std::string out = m_dir.File("wave" + std::to_string(c.from) + ".csv");
        m_answers.file = wxString::FromUTF8(out.c_str());
        Run(*rec,
            [&](wxDialog& d)
            {
                // A sampling recording has no dates to choose by: the controls keep their names
                // but are plain number fields for row indexes, where a continuous recording has
                // date and time controls.
                auto* from = Find<wxSpinCtrl>(d, "fromctrl");
                auto* to = Find<wxSpinCtrl>(d, "toctrl");
                EXPECT_EQ(from->GetMin(), 0);
                EXPECT_EQ(to->GetMax(), 11);
                Spin(d, "fromctrl", c.from);
                Spin(d, "toctrl", c.to);
                Click(d, "export");
            });
        EXPECT_EQ(DataLines(out).size(), c.rows) << c.from << " " << c.to;
    }
}

TEST_F(ExportDialogTest, CancelFailureAndFullDiskAreToldAndLeaveNoFile)
{
    const std::string path = m_dir.File("rec.jvr");
    // Enough rows for the progress to pass through many steps and for the file to outgrow the
    // limit of 256 KiB: 44 fields a line need at least 88 bytes, which over 20000 lines is more
    // than 1.7 million.
    ASSERT_TRUE(WritePlain(path, 20000));
    auto rec = Load(path);
    const std::string earlier = "an earlier export\n";
    struct Case
    {
        const char* name;
        std::string target;
        bool cancelHalfWay;
        rlim_t sizeLimit;
        const char* outcome;
    };
    const Case cases[] = {
        {"cancel half way", m_dir.File("out.csv"), true, RLIM_INFINITY, "Export aborted"},
        {"an uncreatable target", m_dir.File("missing/out.csv"), false, RLIM_INFINITY,
         "Export failed\n"},
        {"a file-size limit hit mid-write", m_dir.File("out.csv"), false, 256 * 1024,
         "Export failed\n"},
    };
    for (const Case& c : cases)
    {
        {
            // Each case starts with an earlier file under the target name, which an aborted or
            // failed export has to leave as it was.
            std::FILE* f = std::fopen(m_dir.File("out.csv").c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs(earlier.c_str(), f);
            std::fclose(f);
        }
        // Taken after the earlier file is written. FolderNames lists hidden names as well, so a
        // temporary file left behind shows in the comparison at the end.
        const std::vector<std::string> before = FolderNames(m_dir.File(""));
        std::vector<int> shown;
        bool pressed = false;
        wxString lastMessage;
        // The watcher sees the real progress dialog at each update. It presses cancel once, at the
        // first value of 50 or more; the flag keeps later updates from pressing again.
        JVSetExportProgressWatcher(
            [&](wxProgressDialog& dialog, int value, const wxString& message)
            {
                shown.push_back(value);
                lastMessage = message;
                if (c.cancelHalfWay && value >= 50 && !pressed)
                {
                    pressed = true;
                    Click(dialog.FindWindow(wxID_CANCEL));
                }
            });
        m_answers.file = wxString::FromUTF8(c.target.c_str());
        m_answers.boxes.clear();
        struct rlimit old = {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // Going over the file-size limit raises SIGXFSZ, which by default ends the process.
        // Ignored, it lets the write fail with an error the export can report. It must be ignored
        // before the limit is lowered.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = old;
        // Only the soft limit changes. The hard one stays, so the old value can be set again
        // without special rights.
        limited.rlim_cur = c.sizeLimit;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        bool stayed = false;
        const int result = Run(*rec,
                               [&stayed](wxDialog& d)
                               {
                                   Click(d, "export");
                                   stayed = d.IsModal();
                                   if (stayed)
                                       Click(d, "cancel");
                               });
        ::setrlimit(RLIMIT_FSIZE, &old);
        // Comes after the limit is lifted, so the default action is not back in force while writes
        // are still restricted.
        std::signal(SIGXFSZ, oldHandler);
        // The watcher refers to locals of this round and must go before they do.
        JVSetExportProgressWatcher({});

        // A failed export wrote nothing: the dialog stays for another try; a cancelled one ends.
        EXPECT_EQ(stayed, !c.cancelHalfWay) << c.name;
        // A cancelled export ends the dialog with OK by itself; after a failure it is the driver's
        // own click on cancel that ends it.
        EXPECT_EQ(result, c.cancelHalfWay ? wxID_OK : wxID_CANCEL) << c.name;
        ASSERT_EQ(m_answers.boxes.size(), 1u) << c.name;
        const wxString outcome = m_answers.boxes[0].text;
        EXPECT_TRUE(outcome.StartsWith(c.outcome)) << c.name << ": " << outcome;
        EXPECT_NE(outcome, "Export complete") << c.name;
        // Both failures expect only the fixed beginning, since the reason behind it differs; here
        // it is enough that there is one.
        if (std::string(c.outcome) == "Export failed\n")
        {
            // The reason follows.
            EXPECT_GT(outcome.length(), wxString(c.outcome).length()) << c.name;
            EXPECT_TRUE(m_answers.boxes[0].style & wxICON_ERROR) << c.name;
        }
        // The progress dialog went up step by step and ended on the outcome; a target that
        // cannot be created ends before the first step.
        ASSERT_GE(shown.size(), c.target == m_dir.File("out.csv") ? 2u : 1u) << c.name;
        // The last value is left out because it is the 0 that comes with the outcome: for 0, 25,
        // 50, 0 the pairs 0, 25 and 25, 50 are compared.
        for (size_t i = 1; i + 1 < shown.size(); ++i)
        {
            EXPECT_LT(shown[i - 1], shown[i]) << c.name;
        }
        EXPECT_EQ(lastMessage, outcome) << c.name;
        EXPECT_EQ(shown.back(), 0) << c.name;
        if (c.cancelHalfWay)
        {
            EXPECT_TRUE(pressed);
            // The last entry is the outcome's 0, so the one before it is the last real step. Being
            // below 99 shows that the export stopped on the way and did not run to its end first.
            EXPECT_LT(shown[shown.size() - 2], 99) << "cancelled only at the end";
        }
        // Nothing under the chosen name or a part's, no temporary left; the earlier file stays.
        EXPECT_EQ(FolderNames(m_dir.File("")), before) << c.name;
        EXPECT_EQ(ReadText(m_dir.File("out.csv")), earlier) << c.name;
    }
}

TEST_F(ExportDialogTest, GermanRoundTripThroughTheDialogAgreesWithPythonAndLibreOffice)
{
    TimeZone utc("UTC0");
    // German: the process locale (numbers must not follow it) and the catalogue.
    const std::string own = std::string(JUVANO_BINARY_DIR) + "/locale";
    // LOCPATH leads setlocale to the locale made by the build. It is removed straight afterwards
    // so that Python and LibreOffice, started at the end, do not inherit it.
    setenv("LOCPATH", own.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the build's German locale is missing (scripts/setup makes it)";
    unsetenv("LOCPATH");
    auto* translations = new wxTranslations;
    // The object now belongs to wx and is deleted by Set(nullptr) further down. AddCatalog comes
    // last because it needs both the language and the lookup path.
    wxTranslations::Set(translations);
    translations->SetLanguage(wxLANGUAGE_GERMAN);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(JUVANO_APP_DIR);
    ASSERT_TRUE(translations->AddCatalog("juvano_de"));
    // The dialog picks its separators by this number, not by the process locale. It reaches the
    // environment when Run installs the answers.
    m_answers.language = 87;

    const std::string recording = m_dir.File("rec.jvr");
    // Ampersand, angle brackets, quotes, a semicolon, a line break and a degree sign: each needs
    // care in XML, in CSV or in its encoding. The C stands in a literal of its own because the hex
    // escape before it would take it as a digit.
    const wxString comment = wxString::FromUTF8("R&D <x> \"q\";\n25 \xC2\xB0"
                                                "C");
    {
        // The date is column 0, the time 1, U 2, STAT 3 and CNT 4; the harmonics 0 to 40 follow in
        // columns 5 to 45. The block ends the writer's life before the file is loaded again.
        JVRec rec(JVREC_NORMAL,
                  NewRecordHeader({Value("DATE_MS", -1, 6), Value("TIME_MS", -1, 7),
                                   Value("U", 1, 2, "V"), Value("STAT", 1, 8), Value("CNT", 2, 1),
                                   Value("IAM", 1, 2, "A", 0, 40)}));
        rec.GetHeader()->SetDeviceIdn("YRK,VXM240,1234,1.230");
        rec.GetHeader()->SetTime(1210032000);
        rec.GetHeader()->SetComment(comment);
        ASSERT_TRUE(rec.Create(recording));
        // Floats of every size and sign, and values that are no number.
        static const double floats[] = {0.0,
                                        -0.0,
                                        1e-40,
                                        -1.5e-38,
                                        1e-20,
                                        -3.3e-13,
                                        1.25e-9,
                                        -7e-7,
                                        0.012345,
                                        -0.5,
                                        1.0,
                                        230.15,
                                        -999.9996,
                                        1234.5,
                                        -65432.1,
                                        1e7,
                                        -3e12,
                                        4.5e15,
                                        -1e20,
                                        3.0e38,
                                        std::nan(""),
                                        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity()};
        const size_t n = sizeof floats / sizeof floats[0];
        std::vector<double> row(rec.GetNumCols());
        for (uint32_t r = 0; r < 100; ++r)
        {
            // A new day begins every 40 rows: row 45 is dated 2008-05-07, 45 seconds after
            // midnight.
            row[0] = 1210032000.0 + 86400.0 * (r / 40) + r;
            // Stays within one day: the latest is row 95 with 23 hours and 95.095 seconds,
            // 23:01:35.095.
            row[1] = 3600000.0 * (r % 24) + 1000.0 * r + r % 1000;
            // 23 is prime, so a step of 5, or of 15 when only every third row is exported, still
            // reaches all 23 values within the 34 rows. Row 3 takes entry 15, 1e7.
            row[2] = floats[(r * 5) % n];
            // Keeps the low six bits, 0 to 63. The multiplier is odd, so 64 rows in a row give 64
            // different values; row 1 gives 49 and row 2 gives 34.
            row[3] = static_cast<double>((r * 2654435761u) & 0x3f);
            // Large negative counts, from -500000000 in row 0 to 99000297 - 500000000 = -400999703
            // in row 99.
            row[4] = static_cast<double>(static_cast<int32_t>(r * 1000003u)) - 5e8;
            for (uint32_t h = 0; h <= 40; ++h)
            {
                row[5 + h] = floats[(r * 7 + h * 3) % n];
            }
            // Rows divisible by three fall on whole seconds and the others 17 or 34 ms later, so
            // exporting a wrong row changes the time stamp visibly.
            ASSERT_TRUE(rec.AppendRow(1000ull * r + 17 * (r % 3), row));
        }
        ASSERT_TRUE(rec.Flush());
    }
    auto rec = Load(recording);
    ASSERT_EQ(rec->GetHeader()->GetComment(), comment);

    m_answers.nested = [](wxDialog& harmonics)
    {
        // The upper end is set first, the other way round from AddingAndRemovingValues; either
        // order has to end at 1 to 39.
        Spin(harmonics, "maxlistctrl", 39);
        Spin(harmonics, "minlistctrl", 1);
        auto* filter = Find<wxRadioBox>(harmonics, "harmonicexportctrl");
        // A fatal check inside a lambda leaves only the lambda. The nested dialog would then be
        // closed by the guard in RunModal.
        ASSERT_NE(filter, nullptr);
        filter->SetSelection(1);
        // Shows that the German catalogue is really in use and that index 1 is still the odd
        // harmonics.
        EXPECT_EQ(filter->GetString(1), wxString::FromUTF8("ungerade Harmonische"));
        Click(harmonics.FindWindow(wxID_OK));
    };
    for (const char* name : {"export.csv", "export.xml"})
    {
        m_answers.file = wxString::FromUTF8(m_dir.File(name).c_str());
        m_answers.boxes.clear();
        Run(*rec,
            [&](wxDialog& d)
            {
                EXPECT_EQ(Find<wxChoice>(d, "csvseparator")->GetSelection(), 1);
                EXPECT_EQ(Find<wxChoice>(d, "decimalseparator")->GetSelection(), 1);
                EXPECT_EQ(Find<wxTextCtrl>(d, "comment")->GetValue(), comment);
                Click(d, "removeall");
                // Entries 0 to 5 go over at once; entry 6 opens the harmonics selection, answered
                // above, and adds 20 columns. The label's ending is compared alone, as its words
                // are translated.
                for (int i = 0; i <= 6; ++i)
                {
                    Select(d, "recordedlist", i);
                    Click(d, "add");
                }
                EXPECT_TRUE(Find<wxStaticText>(d, "selectedlabel")->GetLabel().EndsWith("(26)"));
                Tick(d, "nthcheck", true);
                // RunExportCheck passes a step of 3, a decimal comma and a semicolon as fixed
                // options, so this number and the German defaults checked above have to agree with
                // them.
                Spin(d, "nthctrl", 3);
                Tick(d, "splitrowscheck", true);
                Spin(d, "splitrowsctrl", 20);
                Click(d, "export");
            });
        EXPECT_EQ(BoxTexts(), std::vector<wxString>{"Export abgeschlossen"}) << name;
    }
    // Deletes the German catalogue and goes back to the C locale, so that later tests see English
    // texts again.
    wxTranslations::Set(nullptr);
    std::setlocale(LC_ALL, "C");

    std::vector<std::string> parts;
    // The dialog does not hand out the names of its parts, so they are found by their pattern. The
    // sorted listing puts them in order, which the check of the first part's heading and the
    // comparison rely on.
    for (const std::string& file : FolderNames(m_dir.File("")))
    {
        if (file.rfind("export_", 0) == 0 && file.size() > 4 &&
            file.compare(file.size() - 4, 4, ".csv") == 0)
        {
            parts.push_back(m_dir.File(file));
        }
    }
    // 34 rows of every third; 20 lines a part hold 16 after the information and headings.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(ReadText(parts[0]).rfind("Ger\xC3\xA4t: ;YRK;VXM240;SN: 1234;FW: 1.230\n", 0), 0u);

    // The time stamp, the five plain values, the odd harmonics' columns.
    std::string columns = "-1,0,1,2,3,4";
    for (int h = 1; h <= 39; h += 2)
    {
        // Harmonic h lies in recorded column 5 + h, so the list runs from 6 for the first to 44
        // for the 39th. With the six columns before them that makes the 26 the dialog showed.
        columns += "," + std::to_string(5 + h);
    }
    std::string output;
    EXPECT_EQ(yrk::test::RunExportCheck(recording, m_dir.File("export.xml"), parts, columns,
                                        m_dir.File(""), output),
              0)
        << output;
}

TEST_F(ExportDialogTest, MoreThan256ColumnsAskFirstAndNoKeepsTheDialogOpen)
{
    const std::string path = m_dir.File("wide.jvr");
    // Harmonics 0 to 299 are 300 columns, and the time stamp makes 301, past the 256 at which the
    // dialog asks.
    ASSERT_TRUE(WriteContinuous(path, {Value("H", 1, 2, "A", 0, 299)}, 3,
                                [](uint32_t r, uint32_t c) { return r + c * 0.5; }));
    auto rec = Load(path);
    struct Case
    {
        int answer;
        bool written;
    };
    for (const Case& c : {Case{wxID_NO, false}, Case{wxID_YES, true}})
    {
        const std::string out = m_dir.File(c.written ? "yes.csv" : "no.csv");
        m_answers.file = wxString::FromUTF8(out.c_str());
        // Given only to boxes that offer yes and no; the message after a finished export gets OK.
        m_answers.boxAnswer = c.answer;
        m_answers.boxes.clear();
        bool stillOpen = false;
        const int result = Run(*rec,
                               [&](wxDialog& d)
                               {
                                   EXPECT_EQ(Find<wxStaticText>(d, "selectedlabel")->GetLabel(),
                                             "Selected values (301)");
                                   Click(d, "export");
                                   stillOpen = d.IsModal();
                                   if (stillOpen)
                                   {
                                       Click(d, "cancel");
                                   }
                               });
        // After a yes a second box reports the outcome, so only the first is looked at here.
        ASSERT_GE(m_answers.boxes.size(), 1u);
        EXPECT_EQ(m_answers.boxes[0].caption, "Warning: ");
        EXPECT_TRUE(m_answers.boxes[0].text.StartsWith(
            "You have selected more than 256 columns of measuring values for export.\n"));
        EXPECT_EQ(stillOpen, !c.written);
        EXPECT_EQ(result, c.written ? wxID_OK : wxID_CANCEL);
        EXPECT_EQ(std::filesystem::exists(out), c.written);
        if (c.written)
        {
            ASSERT_EQ(DataLines(out).size(), 3u);
            // Time stamp and 300 values: the question is only a warning, and no column is dropped
            // after a yes.
            EXPECT_EQ(CountOf(DataLines(out)[0], ",") + 1, 301u);
        }
    }
}

TEST_F(ExportDialogTest, SpectrumRecordingsHaveNoTimeStampEntryAndRowsByIndex)
{
    const std::string path = m_dir.File("s.jvh");
    {
        JVRec rec(JVREC_SPECTRUM,
                  NewSpectrumRecordHeader({JVSpectrumRq('F', 'F', 1), JVSpectrumRq('I', 'A', 1),
                                           JVSpectrumRq('U', 'A', 2)}));
        rec.GetHeader()->SetTime(1210118400);
        ASSERT_TRUE(rec.Create(path));
        for (uint32_t r = 0; r < 6; ++r)
        {
            // The third value is the row number plus 2, which makes the exported rows recognisable
            // below.
            const double values[3] = {50.0 + r, 1.0 + r, 2.0 + r};
            ASSERT_TRUE(rec.AppendRow(r, values));
        }
        ASSERT_TRUE(rec.Flush());
    }
    // The expected label reads midnight on 7 May 2008, which is the header's time only in UTC.
    TimeZone utc("UTC0");
    auto rec = Load(path);
    const std::string out = m_dir.File("s.csv");
    m_answers.file = wxString::FromUTF8(out.c_str());
    Run(*rec,
        [&](wxDialog& d)
        {
            const std::vector<std::string> recorded = Entries(d, "recordedlist");
            ASSERT_EQ(recorded.size(), 3u);
            EXPECT_EQ(recorded[0].find("TIMESTAMP"), std::string::npos);
            // Searched directly, because Find would record a failure for a window that is not
            // there, and here its absence is what is wanted.
            EXPECT_EQ(wxWindow::FindWindowByName("starttimelabel", &d), nullptr);
            EXPECT_EQ(Find<wxStaticText>(d, "recordingtimelabel")->GetLabel(),
                      "Date and time of recording: 07.05.08, 00:00:00");
            EXPECT_EQ(Find<wxSpinCtrl>(d, "toctrl")->GetValue(), 5);
            Click(d, "removeall");
            // Index 2 is the third value itself: without a time stamp entry the list is not
            // shifted by one.
            Select(d, "recordedlist", 2, true);
            Spin(d, "fromctrl", 1);
            Spin(d, "toctrl", 4);
            Click(d, "export");
        });
    const std::vector<std::string> lines = DataLines(out);
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // The third value alone, from row 1 to row 4.
        EXPECT_EQ(lines[i].find(','), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].rfind(std::to_string(3 + i), 0), 0u) << lines[i];
    }
}

TEST_F(ExportDialogTest, ARecordingGoneFromTheDiskFailsWithItsReason)
{
    const std::string path = m_dir.File("gone.jvr");
    ASSERT_TRUE(WritePlain(path, 5));
    auto rec = Load(path);
    // Removed only after loading, so the dialog can still open with the values already read, while
    // the export has to open the file again and fails there.
    ASSERT_TRUE(std::filesystem::remove(path));
    const std::string out = m_dir.File("out.csv");
    m_answers.file = wxString::FromUTF8(out.c_str());
    const int result = Run(*rec,
                           [](wxDialog& d)
                           {
                               // What the controller's own reading showed stays offered.
                               EXPECT_EQ(Entries(d, "recordedlist").size(), 4u);
                               Click(d, "export");
                               EXPECT_TRUE(d.IsModal()) << "nothing written: the dialog stays";
                               Click(d, "cancel");
                           });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(BoxTexts(), std::vector<wxString>{"Export failed\nThe recording cannot be read."});
    EXPECT_FALSE(std::filesystem::exists(out));
}
