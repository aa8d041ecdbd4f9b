// The export of a recording as a user makes it in the real program, on a display of its own:
// "Export recording" from the menu, the dialog's controls clicked and typed into with xdotool
// where the door says they are, the file named in the real file chooser or by the door, the
// files read back. A recording whose rows carry no date exports every row, its dates written as
// none; a name without extension gets the filter's, a hidden name too; a name no writer takes is
// refused and the dialog stays with its settings; a time typed over a selected one is taken as
// shown, an offered end typed again as the one left; a time field left empty is refused. And the
// start-recording dialog's real chooser saves "run1" as "run1.jvr".
#include <gtest/gtest.h>

#include "src/recfile/jvrec.h"
#include "src/recheader/jvrecordheader.h"
#include "tests/controller/app/controlledapp.h"
#include "tests/controller/app/road/road.h"
#include "tests/controller/app/road/testpluginprocess.h"
#include "tests/controller/app/testvalues.h"
#include "tests/controller/recording/export/export_test_support.h"
#include "tests/src/recfile/rec_test_support.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/xwindows/xwindows.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace apptest;

namespace
{

// 2024-05-02 16:27:20 UTC.
constexpr int64_t kDay = 1714667240;

yrk::JVRq Column(const char* name, int type)
{
    return yrk::test::ColumnRq(name, -1, type);
}

// A recording of a date column, a time-of-day column and U1: `date` gives a row's date cell
// (-1: none), its time stamp is `stamp`.
bool WriteRecording(const std::string& path, uint32_t rows,
                    const std::function<double(uint32_t)>& date,
                    const std::function<uint64_t(uint32_t)>& stamp)
{
    yrk::JVRec rec(
        yrk::JVREC_NORMAL,
        yrk::NewRecordHeader({Column("DATE_MS", 6), Column("TIME_MS", 7), apptest::Voltage()}));
    rec.GetHeader()->SetDeviceIdn("YRK,VXM240,1234,1.230");
    if (!rec.Create(wxString::FromUTF8(path)))
        return false;
    for (uint32_t r = 0; r < rows; ++r)
    {
        const uint64_t t = stamp(r);
        if (!rec.AppendRow(t, {date(r), double(t % 86400000), 230.0 + r}))
            return false;
    }
    return rec.Flush();
}

// The data lines of a CSV file with its information lines and headings.
std::vector<std::string> DataLines(const std::string& path)
{
    const std::vector<std::string> lines = yrk::test::Lines(ReadFile(path));
    return lines.size() > 4 ? std::vector<std::string>(lines.begin() + 4, lines.end())
                            : std::vector<std::string>();
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, ','))
        fields.push_back(field);
    return fields;
}

class ExportRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists("/usr/bin/xdotool"))
            GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
        m_display = std::make_unique<yrk::test::PrivateDisplay>();
        m_display->UseInThisProcess();
        m_dir = MakeTempDir();
        ASSERT_FALSE(m_dir.empty());
    }
    // The controller on that display, its dialogs shown for real, in UTC; `env` for a test
    // that connects an instrument, `paths` further lines of the settings' [paths].
    void Start(std::vector<std::string> env = {}, const std::string& paths = "")
    {
        env.push_back("JUVANO_TEST_DIALOGS=show");
        env.push_back("TZ=UTC0");
        m_app = std::make_unique<ControlledApp>("exportroad", env, m_noPlugins.Settings() + paths);
        ASSERT_TRUE(App().WaitForMessage("server port=")) << App().Messages();
    }
    AppProcess& App() { return *m_app->app; }
    void Command(const std::string& line) { m_app->Command(line); }
    Spot Where(const std::string& what)
    {
        return WhereIn(
            App(), [this](const std::string& l) { Command(l); }, what);
    }
    // A click, `clicks` times, `into` pixels into the control from its left edge.
    void ClickOn(const std::string& what, int clicks = 1, int into = 20, int button = 1)
    {
        const Spot spot = Where(what);
        ASSERT_GE(spot.x, 0) << what << "\n" << App().Messages();
        const std::vector<std::string> at = spot.Point(into);
        // No --sync: xdotool waits for a move that does not come when the pointer is there.
        Xdotool({"mousemove", at[0], at[1], "click", "--repeat", std::to_string(clicks), "--delay",
                 "120", std::to_string(button)});
    }
    // The export dialog of the recording the controller views, shown: its window.
    std::string OpenExport(const std::string& recording)
    {
        if (!recording.empty())
        {
            EXPECT_TRUE(m_app->View(recording)) << App().Messages();
        }
        Command("menu 1017");
        const std::string window = yrk::test::WaitForXWindow("^Export$", 60000);
        EXPECT_FALSE(window.empty()) << App().Messages();
        // Shown once its controls can be found.
        EXPECT_TRUE(WaitUntil([&] { return Where("export").x >= 0; }, 60)) << App().Messages();
        return window;
    }
    // Waits until the messages hold `text` `count` times.
    bool WaitFor(const std::string& text, size_t count = 1, int seconds = 60)
    {
        return WaitUntil([&] { return Occurrences(App().Messages(), text) >= count; }, seconds);
    }
    // Types the path into the real file chooser of that title and accepts it. No file of the
    // folder may begin with the name: the chooser would complete it to that file's name.
    void TypeIntoChooser(const std::string& title, const std::string& path)
    {
        const std::string chooser = yrk::test::WaitForXWindow("^" + title + "$", 60000);
        ASSERT_FALSE(chooser.empty()) << App().Messages();
        Xdotool({"windowfocus", "--sync", chooser});
        // GTK's chooser takes a whole path in its name field.
        Xdotool({"key", "--delay", "60", "ctrl+a"});
        Xdotool({"type", "--delay", "60", path});
        Picture("chooser");
        // GTK's chooser lets a Return pass while it still reads the folder typed: pressed again,
        // as a user would, while the chooser stays. A name the controller refuses shows the same
        // chooser again at once, hidden for a moment only: a poll of the windows may miss that
        // moment, so the controller's answer (a box, or the name taken) counts as taken too.
        const yrk::test::XDisplay x(m_display->Name());
        const auto answers = [this]
        {
            const std::string messages = App().Messages();
            return Occurrences(messages, "\nbox ") + Occurrences(messages, "\nfile answer ");
        };
        for (int tries = 0; tries < 10; ++tries)
        {
            const size_t before = answers();
            Xdotool({"key", "Return"});
            if (WaitUntil([&] { return answers() > before || x.Find("^" + title + "$").empty(); },
                          3))
                return;
        }
        ADD_FAILURE() << "the chooser stayed\n" << App().Messages();
    }
    // The screen, when JUVANO_SCREENSHOT_DIR names a folder for its pictures.
    void Picture(const std::string& name)
    {
        const char* dir = std::getenv("JUVANO_SCREENSHOT_DIR");
        if (!dir)
            return;
        // GTK draws a window's content from its frame clock after the window was mapped.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        yrk::test::RunProgram({"/usr/bin/import", "-window", "root",
                               std::string(dir) + "/exportroad_" + name + ".png"});
    }
    bool ExportShown() { return Where("export").x >= 0; }
    // The controller connected to the simulator, a plug-in receiving U1, and the start-recording
    // dialog's "Ok" pressed: its real chooser is asked next.
    std::unique_ptr<TestPlugin> AskForTheRecordFile(yrk::test::SimProcess& sim)
    {
        Start({"JUVANO_TEST_DEVICE=" + sim.Link(), "JUVANO_TEST_AUTOSTART=1"});
        EXPECT_TRUE(App().WaitForMessage("connected VXM240", 120)) << App().Messages();
        const uint16_t port = ServerPort(App());
        EXPECT_NE(port, 0);
        auto values =
            std::make_unique<TestPlugin>(port, m_app->home, m_app->shm, m_dir + "/values.txt",
                                         TestPlugin::Options{"UTRMS:1", 0});
        EXPECT_TRUE(values->WaitForRows(1, 3, 90)) << App().Messages();
        Command("menu 1012");
        EXPECT_FALSE(yrk::test::WaitForXWindow("^Start recording mode$", 60000).empty())
            << App().Messages();
        ClickOn("ok");
        return values;
    }
    // A few rows recorded, the recording stopped and its "Recording finished" dialog closed with
    // Escape: the recording at `path` holds rows.
    void FinishRecording(TestPlugin& values, const std::string& path)
    {
        ASSERT_TRUE(values.WaitForRows(3, 3, 60)) << App().Messages();
        Command("stoprecord");
        const std::string finished = yrk::test::WaitForXWindow("^Recording finished$", 60000);
        ASSERT_FALSE(finished.empty()) << App().Messages();
        Xdotool({"windowfocus", "--sync", finished});
        Xdotool({"key", "Escape"});
        ASSERT_TRUE(WaitFor("dialog answered", 2)) << App().Messages();
        yrk::JVRec rec;
        ASSERT_TRUE(rec.LoadFile(wxString::FromUTF8(path)));
        EXPECT_GT(rec.GetNumRows(), 0u);
    }

    std::unique_ptr<yrk::test::PrivateDisplay> m_display;
    std::string m_dir;
    EmptyPluginFolder m_noPlugins;
    std::unique_ptr<ControlledApp> m_app;
};

} // namespace

// Every row's date cell -1, as the update of an old recording writes it, with time stamps whose
// milliseconds go round (the last row's below the first's): the export takes every row and writes
// its dates as none, in the CSV named in the real chooser without extension and in a workbook.
TEST_F(ExportRoad, ARecordingWithoutDatesExportsEveryRowAndItsDatesAsNone)
{
    const std::string recording = m_dir + "/undated.jvr";
    ASSERT_TRUE(WriteRecording(
        recording, 28, [](uint32_t) { return -1.0; }, [](uint32_t r) { return 250ull * r + 500; }));
    Start();

    // The file chosen in the real chooser, typed without its extension.
    OpenExport(recording);
    ClickOn("export");
    TypeIntoChooser("Choose a file to save", m_dir + "/rows");
    ASSERT_TRUE(WaitFor("file answer " + m_dir + "/rows.csv")) << App().Messages();
    ASSERT_TRUE(WaitFor("box Export: Export complete")) << App().Messages();
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/rows"));
    const std::vector<std::string> lines = DataLines(m_dir + "/rows.csv");
    ASSERT_EQ(lines.size(), 28u) << ReadFile(m_dir + "/rows.csv");
    for (size_t r = 0; r < lines.size(); ++r)
    {
        const std::vector<std::string> fields = Fields(lines[r]);
        ASSERT_EQ(fields.size(), 4u) << lines[r];
        EXPECT_EQ(fields[0], std::to_string(250 * r)) << lines[r];
        EXPECT_EQ(fields[1], "----") << "no date, row " << r << ": " << lines[r];
    }

    // The same rows as a workbook: every row, and no date of 1969 among them.
    ASSERT_TRUE(WaitUntil([&] { return !ExportShown(); }, 60));
    Command("file " + m_dir + "/undated.xml");
    OpenExport("");
    ClickOn("export");
    ASSERT_TRUE(WaitFor("box Export: Export complete", 2)) << App().Messages();
    const std::string book = ReadFile(m_dir + "/undated.xml");
    // Three information rows and the headings before the data rows.
    EXPECT_EQ(Occurrences(book, "<Row"), 4u + 28u) << book;
    EXPECT_EQ(Occurrences(book, "1969"), 0u) << book;
    EXPECT_EQ(Occurrences(book, "#N/A"), 28u) << "one date cell without a date per row";

    Command("quit");
    EXPECT_EQ(App().Wait(120), 0) << App().Messages();
}

// A name that is only an extension: the refusal, and the dialog still open with what was set in
// it (the device information unticked), which the next export then writes, under a name whose
// own extension no writer takes completed with the filter's.
TEST_F(ExportRoad, ARefusedNameReturnsToTheDialogWithItsSettings)
{
    const std::string recording = m_dir + "/dated.jvr";
    ASSERT_TRUE(WriteRecording(
        recording, 10, [](uint32_t r) { return double(kDay + r); },
        [](uint32_t r) { return (kDay + r) * 1000ull; }));
    Start();
    OpenExport(recording);
    ClickOn("writeheader", 1, 8);
    Command("file " + m_dir + "/.csv");
    ClickOn("export");
    ASSERT_TRUE(WaitFor("box Error: \".csv\" is only an extension.")) << App().Messages();
    ASSERT_TRUE(WaitFor("file answer \n")) << "nothing chosen\n" << App().Messages();
    EXPECT_EQ(yrk::test::FolderNames(m_dir), std::vector<std::string>{"dated.jvr"});
    ASSERT_TRUE(ExportShown()) << "the dialog stays\n" << App().Messages();

    Command("file " + m_dir + "/run1export.dat");
    ClickOn("export");
    ASSERT_TRUE(WaitFor("box Export: Export complete")) << App().Messages();
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/run1export.dat"));
    const std::vector<std::string> lines =
        yrk::test::Lines(ReadFile(m_dir + "/run1export.dat.csv"));
    ASSERT_EQ(lines.size(), 1u + 10u) << "headings and rows, no device information";
    EXPECT_EQ(lines[0].rfind("TIMESTAMP (ms),", 0), 0u) << lines[0];

    Command("quit");
    EXPECT_EQ(App().Wait(120), 0) << App().Messages();
}

// Rows every 200 ms from 16:27:20.403. "Export from" selected whole and typed over with
// 16:27:30: the field shows it, and the export starts at the first row of that second
// (16:27:30.003), not at the hidden milliseconds of the first row. Then the field emptied
// through its own menu: refused with a message, nothing asked or written.
TEST_F(ExportRoad, ATimeTypedOverASelectedOneIsTakenAsShownAndAnEmptyOneIsRefused)
{
    const std::string recording = m_dir + "/dated.jvr";
    const uint32_t rows = 60;
    const uint64_t first = kDay * 1000 + 403;
    ASSERT_TRUE(WriteRecording(
        recording, rows, [first](uint32_t r) { return double((first + 200 * r) / 1000); },
        [first](uint32_t r) { return first + 200ull * r; }));
    Start();
    OpenExport(recording);
    EXPECT_EQ(Where("fromctrl/timetextctrl").text, "16:27:20");

    // Triple click, then Ctrl+A, each with the time typed over it.
    for (const std::vector<std::string>& select :
         {std::vector<std::string>{}, std::vector<std::string>{"key", "ctrl+a"}})
    {
        ClickOn("fromctrl/timetextctrl", select.empty() ? 3 : 1);
        if (!select.empty())
            Xdotool(select);
        Xdotool({"type", "--delay", "80", select.empty() ? "16:27:30" : "16:27:31"});
        Xdotool({"key", "--delay", "80", "Tab"});
        const char* expected = select.empty() ? "16:27:30" : "16:27:31";
        EXPECT_TRUE(WaitUntil([&] { return Where("fromctrl/timetextctrl").text == expected; }, 10))
            << Where("fromctrl/timetextctrl").text;
    }
    // Back to 16:27:30 by its field's own Down key.
    Xdotool({"key", "--delay", "80", "Left", "Down"});
    EXPECT_TRUE(WaitUntil([&] { return Where("fromctrl/timetextctrl").text == "16:27:30"; }, 10));
    Command("file " + m_dir + "/typed.csv");
    ClickOn("export");
    ASSERT_TRUE(WaitFor("box Export: Export complete")) << App().Messages();
    const std::vector<std::string> lines = DataLines(m_dir + "/typed.csv");
    // Rows 48 (16:27:30.003) to the last.
    ASSERT_EQ(lines.size(), rows - 48) << ReadFile(m_dir + "/typed.csv");
    EXPECT_EQ(Fields(lines[0])[0], std::to_string(200 * 48)) << lines[0];

    // Emptied through the field's menu (right click, "Cut" on the selection): refused.
    ASSERT_TRUE(WaitUntil([&] { return !ExportShown(); }, 60));
    OpenExport("");
    const size_t asked = Occurrences(App().Messages(), "file dialog");
    ClickOn("fromctrl/timetextctrl", 3);
    ClickOn("fromctrl/timetextctrl", 1, 20, 3);
    Xdotool({"key", "--delay", "150", "Down", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return Where("fromctrl/timetextctrl").text.empty(); }, 10))
        << Where("fromctrl/timetextctrl").text;
    ClickOn("export");
    ASSERT_TRUE(WaitFor("box Error: \"Export from\" holds no time.")) << App().Messages();
    EXPECT_EQ(Occurrences(App().Messages(), "file dialog"), asked) << "no file asked for";
    EXPECT_TRUE(ExportShown());
    // A digit fills the field again from the time it held (this dialog's first row's).
    ClickOn("fromctrl/timetextctrl");
    Xdotool({"key", "Home", "type", "1"});
    EXPECT_TRUE(WaitUntil([&] { return Where("fromctrl/timetextctrl").text == "16:27:20"; }, 10))
        << Where("fromctrl/timetextctrl").text;
    const std::string window = yrk::test::WaitForXWindow("^Export$", 10000);
    Xdotool({"windowfocus", "--sync", window});
    Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitUntil([&] { return !ExportShown(); }, 60));

    Command("quit");
    EXPECT_EQ(App().Wait(120), 0) << App().Messages();
}

// "Start recording" with its real dialog and the real chooser: "run1" typed there records into
// run1.jvr, which "Open recording" (filter *.jvr) lists.
TEST_F(ExportRoad, ARecordingNamedWithoutExtensionGetsJvr)
{
    yrk::test::SimProcess sim;
    const auto values = AskForTheRecordFile(sim);
    TypeIntoChooser("Please select a filename for the record file", m_dir + "/run1");
    ASSERT_TRUE(WaitFor("file answer " + m_dir + "/run1.jvr")) << App().Messages();
    FinishRecording(*values, m_dir + "/run1.jvr");
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/run1"));

    Command("quit");
    EXPECT_EQ(App().Wait(120), 0) << App().Messages();
}

// The start-recording dialog's real chooser: ".jvr", only an extension, is refused with a
// message and the chooser asked again (no hidden ".jvr.jvr"); "run_1.5", a name with a dot of
// its own, records into run_1.5.jvr.
TEST_F(ExportRoad, ANameWithADotGetsJvrAndOneThatIsOnlyAnExtensionIsRefused)
{
    yrk::test::SimProcess sim;
    const std::string folder = m_dir + "/runs";
    std::filesystem::create_directory(folder);
    const auto values = AskForTheRecordFile(sim);
    const std::string title = "Please select a filename for the record file";
    TypeIntoChooser(title, folder + "/.jvr");
    ASSERT_TRUE(WaitFor("box Error: \".jvr\" is only an extension.")) << App().Messages();
    TypeIntoChooser(title, folder + "/run_1.5");
    ASSERT_TRUE(WaitFor("file answer " + folder + "/run_1.5.jvr")) << App().Messages();
    EXPECT_EQ(Occurrences(App().Messages(), "file answer "), 1u) << "one answer, the second name";
    FinishRecording(*values, folder + "/run_1.5.jvr");
    EXPECT_EQ(yrk::test::FolderNames(folder), std::vector<std::string>{"run_1.5.jvr"});

    Command("quit");
    EXPECT_EQ(App().Wait(120), 0) << App().Messages();
}

// The export's real chooser: ".hidden" is a hidden name of its own, no extension of a writer's,
// and gets ".csv" (it was refused as "only an extension", and the chooser asked again).
TEST_F(ExportRoad, AHiddenNameInTheExportsChooserGetsCsv)
{
    const std::string recording = m_dir + "/dated.jvr";
    ASSERT_TRUE(WriteRecording(
        recording, 10, [](uint32_t r) { return double(kDay + r); },
        [](uint32_t r) { return (kDay + r) * 1000ull; }));
    const std::string folder = m_dir + "/exports";
    std::filesystem::create_directory(folder);
    Start();
    OpenExport(recording);
    ClickOn("export");
    TypeIntoChooser("Choose a file to save", folder + "/.hidden");
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            return Occurrences(App().Messages(), "file answer ") > 0 ||
                   Occurrences(App().Messages(), "box Error") > 0;
        },
        60))
        << App().Messages();
    ASSERT_EQ(Occurrences(App().Messages(), "box Error"), 0u) << App().Messages();
    ASSERT_TRUE(WaitFor("file answer " + folder + "/.hidden.csv")) << App().Messages();
    ASSERT_TRUE(WaitFor("box Export: Export complete")) << App().Messages();
    EXPECT_EQ(yrk::test::FolderNames(folder), std::vector<std::string>{".hidden.csv"});
    EXPECT_EQ(DataLines(folder + "/.hidden.csv").size(), 10u) << ReadFile(folder + "/.hidden.csv");

    Command("quit");
    EXPECT_EQ(App().Wait(120), 0) << App().Messages();
}

// "Open recording" in the real chooser, in a folder that holds only run4.JVR: its filter
// ("*.jvr") lists the file whatever the letter case of its extension, and the first file of the
// list, chosen with the keys, is opened.
TEST_F(ExportRoad, OpenRecordingListsAnExtensionInCapitals)
{
    const std::string folder = m_dir + "/recordings";
    std::filesystem::create_directory(folder);
    ASSERT_TRUE(WriteRecording(
        folder + "/run4.JVR", 5, [](uint32_t r) { return double(kDay + r); },
        [](uint32_t r) { return (kDay + r) * 1000ull; }));
    Start({}, "recorddir=" + folder + "\n");
    Command("menu 1013");
    const std::string chooser =
        yrk::test::WaitForXWindow("^Please select the recording to open$", 60000);
    ASSERT_FALSE(chooser.empty()) << App().Messages();
    Xdotool({"windowfocus", "--sync", chooser});
    // The list has the focus; its first row is the folder's only file, when it is listed.
    const yrk::test::XDisplay x(m_display->Name());
    for (int tries = 0; tries < 10 && !x.Find("^Please select the recording to open$").empty();
         ++tries)
    {
        Xdotool({"key", "--delay", "200", "Home", "Return"});
        WaitUntil([&] { return x.Find("^Please select the recording to open$").empty(); }, 3);
    }
    Picture("openrecording");
    if (!x.Find("^Please select the recording to open$").empty())
    {
        ADD_FAILURE() << "nothing to choose: run4.JVR is not listed\n" << App().Messages();
        Xdotool({"key", "Escape"});
    }
    else
    {
        EXPECT_TRUE(WaitFor("file answer " + folder + "/run4.JVR")) << App().Messages();
        EXPECT_TRUE(WaitFor("\nviewing\n")) << App().Messages();
    }

    Command("quit");
    EXPECT_EQ(App().Wait(120), 0) << App().Messages();
}

// Recordings of which only some rows carry a date (an old recording updated leaves the rows of
// its first or last hour undated), exported through the real dialog with a time typed into one
// field: the fields offer the first and the last dated row (never a range that ends before it
// begins), an end left as offered keeps the undated rows at that end, the first rows and the last
// alike, and undated rows that a typed time leaves out are counted in the closing text. Rows are
// a second apart unless the case says otherwise; on 2024-05-02. The fields show whole seconds,
// the rows' times carry milliseconds: an offered end typed again as it is shown exports what
// leaving it exports, on a fully dated recording and on a half-dated one (a typed "Export to"
// lost the rows of its second after the first, and the undated ones after them, without a word).
TEST_F(ExportRoad, TypedTimesOverUndatedRowsKeepTheEndsLeftAsOfferedAndSayWhatTheyLeaveOut)
{
    // 2024-05-02 00:00:00 UTC.
    constexpr int64_t kMidnight = 1714608000;
    struct Case
    {
        const char* name;
        uint32_t rows;
        // Seconds after midnight of a dated row; -1: none.
        std::function<int64_t(uint32_t)> at;
        const char* offeredFrom;
        const char* offeredTo;
        const char* field;
        const char* typed;
        size_t firstRow, lastRow;
        const char* leftOut; // the closing text's line, or none
        // Milliseconds from a row to the next, and the first row's past its second: the
        // milliseconds of the rows' times.
        uint64_t stepMs = 1000, firstMs = 0;
    };
    const Case cases[] = {
        // Rows 0-49 undated (updated in Europe/Berlin), 50-99 from 01:00:00: "Export to" typed,
        // "Export from" as offered; the first row after 01:00:05 still belongs.
        {"the first half undated, to typed", 100,
         [](uint32_t r) { return r < 50 ? -1 : 3600 + int64_t(r) - 50; }, "01:00:00", "01:00:49",
         "toctrl", "01:00:05", 0, 56, nullptr},
        // Rows 0-29 from 23:59:26, 30-33 undated: "Export from" typed.
        {"the last rows undated, from typed", 34,
         [](uint32_t r) { return r < 30 ? 86366 + int64_t(r) : -1; }, "23:59:26", "23:59:55",
         "fromctrl", "23:59:52", 26, 33, nullptr},
        // Rows 0-4 and 25-29 undated, 5-24 from 12:00:05: each end narrowed, the other kept.
        {"undated at both ends, to typed", 30,
         [](uint32_t r) { return r >= 5 && r < 25 ? 43200 + int64_t(r) : -1; }, "12:00:05",
         "12:00:24", "toctrl", "12:00:20", 0, 21, nullptr},
        {"undated at both ends, from typed", 30,
         [](uint32_t r) { return r >= 5 && r < 25 ? 43200 + int64_t(r) : -1; }, "12:00:05",
         "12:00:24", "fromctrl", "12:00:10", 10, 29, nullptr},
        // Rows 10-19 undated between 10:00:09 and 10:00:20: "Export from" 10:00:15 begins at row
        // 20, and no date says on which side of 10:00:15 rows 10-19 lie.
        {"undated inside, from typed into the gap", 30,
         [](uint32_t r) { return r < 10 || r >= 20 ? 36000 + int64_t(r) : -1; }, "10:00:00",
         "10:00:29", "fromctrl", "10:00:15", 20, 29,
         "10 rows without a date were left out: no date places them inside or outside the time "
         "range."},
        // 35 rows every 250 ms from 09:37:59.370, all dated, the last four in 09:38:07; the
        // offered "Export to" typed again.
        {"fully dated, to typed as shown", 35,
         [](uint32_t r) { return 34679 + int64_t(370 + 250 * r) / 1000; }, "09:37:59", "09:38:07",
         "toctrl", "09:38:07", 0, 34, nullptr, 250, 370},
        // 148 rows every 200 ms from 09:37:47.900, the last 49 undated, the last dated three in
        // 09:38:07: to typed as shown, then from.
        {"the last rows undated, to typed as shown", 148,
         [](uint32_t r) { return r < 99 ? 34667 + int64_t(900 + 200 * r) / 1000 : -1; }, "09:37:47",
         "09:38:07", "toctrl", "09:38:07", 0, 147, nullptr, 200, 900},
        {"the first rows undated, from typed as shown", 60,
         [](uint32_t r) { return r >= 20 ? 34667 + int64_t(900 + 200 * r) / 1000 : -1; },
         "09:37:51", "09:37:59", "fromctrl", "09:37:51", 0, 59, nullptr, 200, 900},
    };
    Start();
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string recording = m_dir + "/half" + std::to_string(n) + ".jvr";
        const std::string out = m_dir + "/half" + std::to_string(n) + ".csv";
        ++n;
        const auto stampMs = [&c](uint32_t r) { return c.firstMs + c.stepMs * r; };
        ASSERT_TRUE(WriteRecording(
            recording, c.rows,
            [&c](uint32_t r) { return c.at(r) < 0 ? -1.0 : double(kMidnight + c.at(r)); },
            [&](uint32_t r) { return (kMidnight + 3000) * 1000ull + stampMs(r); }));
        OpenExport(recording);
        EXPECT_EQ(Where("fromctrl/timetextctrl").text, c.offeredFrom);
        EXPECT_EQ(Where("toctrl/timetextctrl").text, c.offeredTo);
        const std::string field = std::string(c.field) + "/timetextctrl";
        ClickOn(field, 3);
        Xdotool({"type", "--delay", "80", c.typed});
        Xdotool({"key", "--delay", "80", "Tab"});
        EXPECT_TRUE(WaitUntil([&] { return Where(field).text == c.typed; }, 10))
            << "the time typed stays: " << Where(field).text;
        // The other field is left as offered, the range of neither inverted.
        EXPECT_EQ(Where(std::string(c.field) == "toctrl" ? "fromctrl/timetextctrl"
                                                         : "toctrl/timetextctrl")
                      .text,
                  std::string(c.field) == "toctrl" ? c.offeredFrom : c.offeredTo);
        const size_t done = Occurrences(App().Messages(), "box Export: Export complete");
        // What this case's closing text says beyond "Export complete", after the earlier cases'.
        const std::string told =
            std::string("box Export: Export complete\\n") + (c.leftOut ? c.leftOut : "");
        const size_t toldBefore = Occurrences(App().Messages(), told);
        Command("file " + out);
        ClickOn("export");
        ASSERT_TRUE(WaitFor("box Export: Export complete", done + 1)) << App().Messages();
        const std::vector<std::string> lines = DataLines(out);
        // Every case told, not only the first that differs.
        ASSERT_FALSE(lines.empty()) << ReadFile(out);
        EXPECT_EQ(lines.size(), c.lastRow - c.firstRow + 1) << ReadFile(out);
        EXPECT_EQ(Fields(lines.front())[0], std::to_string(c.stepMs * c.firstRow)) << lines.front();
        EXPECT_EQ(Fields(lines.back())[0], std::to_string(c.stepMs * c.lastRow)) << lines.back();
        EXPECT_EQ(Occurrences(App().Messages(), told), toldBefore + (c.leftOut ? 1 : 0))
            << (c.leftOut ? "" : "nothing left out\n") << App().Messages();
        ASSERT_TRUE(WaitUntil([&] { return !ExportShown(); }, 60));
    }

    Command("quit");
    EXPECT_EQ(App().Wait(120), 0) << App().Messages();
}
