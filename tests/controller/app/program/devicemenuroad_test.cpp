// The real controller program with the simulator, on a display of the test's own: the "Device"
// menu's "Configure" (through the door's menu line) shows the remote menu dialog the program
// itself sets up, Escape closes it and the binary output format is back; "Edit user-defined
// script in the VXM" opens the script editor, and after it closes the script variables are read;
// "Reset the VXM" asks in a real box, which keys answer. "Load device configuration from file"
// sends only the file's settings and only values they take, reads a table by its columns' names
// and refuses a file whose table computes its values without their cost; "Save device
// configuration to file" refuses a FIFO before the download and
// replaces a file that holds no configuration; "Create a problem report" leaves the
// instrument's script.
#include "tests/controller/app/controlledapp.h"
#include "tests/controller/app/mailedconfig.h"
#include "tests/controller/device/config/hostileconfig.h"
#include "tests/support/guardedfifo.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/tools/vxmsim/link/ttyclient.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace apptest;

namespace
{

std::vector<std::string> Since(const yrk::test::SimProcess& sim, size_t from)
{
    return sim.LoggedLines(from);
}

bool WaitForLoggedSince(const yrk::test::SimProcess& sim, size_t from, const std::string& line)
{
    return WaitUntil(
        [&]
        {
            const auto lines = Since(sim, from);
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        },
        30);
}

} // namespace

TEST(DeviceMenuRoad, ConfigureAndTheScriptEditorFromTheMenu)
{
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    yrk::test::SimOptions options;
    options.model = "VXM360";
    yrk::test::SimProcess sim(options);
    ControlledApp run("devmenu", {"JUVANO_TEST_DEVICE=" + sim.Link()});
    ASSERT_TRUE(run.app->WaitForMessage("connected VXM360")) << run.app->Messages();
    ASSERT_TRUE(sim.WaitForLogged("FRMT 1")) << run.app->Messages();
    const std::string shots = JUVANO_BINARY_DIR "/screenshots/devicemenu";
    std::filesystem::create_directories(shots);

    // "Configure": the dialog with the instrument's menus, closed with Escape.
    size_t before = sim.LoggedLines().size();
    run.Command("menu 1022");
    ASSERT_TRUE(run.app->WaitForMessage("remote configuration shown")) << run.app->Messages();
    ASSERT_TRUE(WaitForLoggedSince(sim, before, "*tst? 16"))
        << yrk::test::JoinedLines(Since(sim, before));
    const std::string dialog = yrk::test::WaitForXWindow("^VXM Setup Dialog$");
    ASSERT_FALSE(dialog.empty());
    yrk::test::RunProgram(
        {"/usr/bin/import", "-window", "root", "-crop", "700x500+0+0", shots + "/configure.png"});
    Xdotool({"windowfocus", "--sync", dialog});
    Xdotool({"key", "--delay", "50", "Escape"});
    ASSERT_TRUE(WaitForLoggedSince(sim, before, "*CLS;FRMT 1"))
        << yrk::test::JoinedLines(Since(sim, before));
    ASSERT_TRUE(WaitForLoggedSince(sim, before, "MODE?"))
        << yrk::test::JoinedLines(Since(sim, before));
    {
        // The short command language and text mode, the support test and the four menus; at
        // the end the binary format and the measuring mode, after the dialog's last poll.
        const auto lines = Since(sim, before);
        const std::vector<std::string> opening = {
            ":SYST:LANG YRK", "*CLS",     "*CLS;FRMT 0", "*tst? 12",
            "*tst? 13",       "*tst? 14", "*tst? 15",    "*tst? 16",
        };
        ASSERT_GE(lines.size(), opening.size() + 2) << yrk::test::JoinedLines(lines);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + long(opening.size())),
                  opening)
            << yrk::test::JoinedLines(lines);
        EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
                  (std::vector<std::string>{"*CLS;FRMT 1", "MODE?"}))
            << yrk::test::JoinedLines(lines);
    }

    // The script editor: the instrument's script read, then closed unchanged.
    before = sim.LoggedLines().size();
    run.Command("menu 1028");
    ASSERT_TRUE(WaitForLoggedSince(sim, before, "FORM?"))
        << yrk::test::JoinedLines(Since(sim, before));
    const std::string editor = yrk::test::WaitForXWindow("^unnamed  - Vxmsed$");
    ASSERT_FALSE(editor.empty());
    Xdotool({"windowfocus", "--sync", editor});
    Xdotool({"key", "--delay", "50", "alt+F4"});
    EXPECT_TRUE(run.app->WaitForMessage("script variables EFF,PLOSS")) << run.app->Messages();
    const std::vector<std::string> expected = {
        "FRMT 0", ":SYST:LANG YRK", "*CLS", "FRMT 0", "FORM?", "FRMT 1", "*TST? 10",
    };
    EXPECT_TRUE(WaitUntil([&] { return Since(sim, before) == expected; }, 30))
        << yrk::test::JoinedLines(Since(sim, before));

    run.Command("quit");
    EXPECT_EQ(run.app->Wait(30), 0) << run.app->Messages();
}

// "Reset the VXM" asks in the real box, shown by the toolkit and answered by key presses: its
// default No sends nothing, Yes resets the instrument and takes it back into the short command
// language and the binary output format.
TEST(DeviceMenuRoad, TheResetBoxAnsweredYesResetsTheInstrument)
{
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    yrk::test::SimProcess sim;
    ControlledApp run("devreset", {"JUVANO_TEST_DEVICE=" + sim.Link(), "JUVANO_TEST_BOXES=show"});
    ASSERT_TRUE(run.app->WaitForMessage("connected VXM240")) << run.app->Messages();
    ASSERT_TRUE(sim.WaitForLogged("FRMT 1")) << run.app->Messages();

    // wxID_NO and wxID_YES, as the box notes the button pressed.
    const struct
    {
        const char* keys;
        const char* answered;
    } answers[] = {{"Return", "box answered 5104"}, {"alt+y", "box answered 5103"}};
    size_t before = sim.LoggedLines().size();
    for (const auto& answer : answers)
    {
        const size_t boxes = Occurrences(run.app->Messages(), "box Really reset VXM?: ");
        before = sim.LoggedLines().size();
        run.Command("menu 1029");
        ASSERT_TRUE(WaitUntil(
            [&] { return Occurrences(run.app->Messages(), "box Really reset VXM?: ") > boxes; },
            30))
            << run.app->Messages();
        const std::string box = yrk::test::WaitForXWindow("^Really reset VXM\\?$");
        ASSERT_FALSE(box.empty()) << run.app->Messages();
        Xdotool({"windowfocus", "--sync", box});
        Xdotool({"key", "--delay", "50", answer.keys});
        ASSERT_TRUE(run.app->WaitForMessage(answer.answered)) << answer.keys << "\n"
                                                              << run.app->Messages();
    }
    EXPECT_TRUE(WaitForLoggedSince(sim, before, "FRMT 1"))
        << yrk::test::JoinedLines(Since(sim, before));
    const auto lines = sim.LoggedLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "*RST;*OPC?"), 1)
        << "No sent nothing, Yes the reset\n"
        << yrk::test::JoinedLines(lines);
    EXPECT_EQ(Since(sim, before),
              (std::vector<std::string>{"*RST;*OPC?", ":SYST:LANG YRK", "*CLS", "FRMT 1"}))
        << yrk::test::JoinedLines(Since(sim, before));

    run.Command("quit");
    EXPECT_EQ(run.app->Wait(30), 0) << run.app->Messages();
}

// "Load device configuration from file" with a file edited outside the program: the rows that
// name commands of the instrument ("*RST", "*TST", "RESET") rather than settings of the model,
// and the values that their settings do not take, are named in the log and never reach the
// instrument, the settings do, and the end says how many values were not written.
TEST(DeviceMenuRoad, LoadingAConfigurationSendsOnlyTheModelsSettings)
{
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    yrk::test::SimProcess sim;
    const std::string dir = MakeTempDir();
    const std::string file = dir + "/mailed.vxm";
    std::string sql = "CREATE TABLE config (name VARCHAR(8) NOT NULL, readonly INTEGER, priority "
                      "INTEGER, modes VARCHAR(20), suffix INTEGER, groups INTEGER, value "
                      "VARCHAR(255));"
                      "INSERT INTO config VALUES ('*IDN', 1, 0, '0', 0, 0, 'YRK,VXM240,1,2.120');";
    for (const MailedEntry& e : MailedConfiguration())
        sql += std::string("INSERT INTO config VALUES ('") + e.name + "', 0, " +
               std::to_string(e.priority) + ", '" + e.modes + "', 0, 0, '" + e.value + "');";
    const auto made = yrk::test::RunProgram({"/usr/bin/sqlite3", file, sql});
    ASSERT_EQ(made.exitCode, 0) << made.All();
    ControlledApp run("devload", {"JUVANO_TEST_DEVICE=" + sim.Link()});
    ASSERT_TRUE(run.app->WaitForMessage("connected VXM240")) << run.app->Messages();
    ASSERT_TRUE(sim.WaitForLogged("FRMT 1")) << run.app->Messages();

    const size_t before = sim.LoggedLines().size();
    run.Command("file " + file);
    run.Command("menu 1023");
    // The end's count; the log takes its lines after the progress dialog's.
    ASSERT_TRUE(run.app->WaitForMessage("Upload finished. Values not written: 6 of 8."))
        << run.app->Messages();
    ASSERT_TRUE(run.app->WaitForMessage(MailedNotWritten())) << run.app->Messages();
    const std::string messages = run.app->Messages();
    EXPECT_NE(messages.find("file dialog Choose a file to load"), std::string::npos) << messages;
    // The controller takes the instrument back in the binary format.
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            const auto lines = Since(sim, before);
            return std::count(lines.begin(), lines.end(), "FRMT 1") > 0;
        },
        30))
        << yrk::test::JoinedLines(Since(sim, before));
    ExpectOnlyTheSettingsSent(messages, Since(sim, before));

    run.Command("quit");
    EXPECT_EQ(run.app->Wait(30), 0) << run.app->Messages();
    std::filesystem::remove_all(dir);
}

// "Load device configuration from file" with a file whose table computes four megabytes for each
// value (a generated column): refused as damaged before a row is read, the controller's peak
// memory barely above what it was, and nothing reaches the instrument. A file whose table holds
// the program's columns in another order and one stored column more is read by the columns'
// names: its settings are sent.
TEST(DeviceMenuRoad, AConfigurationFileIsReadByItsColumnsNamesAndOneThatComputesThemIsRefused)
{
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    yrk::test::SimProcess sim;
    const std::string dir = MakeTempDir();
    std::string reordered = "CREATE TABLE config (value VARCHAR(255), note TEXT, groups INTEGER, "
                            "suffix INTEGER, modes VARCHAR(20), priority INTEGER, readonly "
                            "INTEGER, name VARCHAR(8) NOT NULL);"
                            "INSERT INTO config (name, readonly, value) VALUES ('*IDN', 1, "
                            "'YRK,VXM240,1,2.120');";
    for (const MailedEntry& e : MailedConfiguration())
        reordered += std::string("INSERT INTO config VALUES ('") + e.value +
                     "', 'bench 2', 0, 0, '" + e.modes + "', " + std::to_string(e.priority) +
                     ", 0, '" + e.name + "');";
    const struct Case
    {
        const char* what;
        std::string sql;
        const char* ended; // the action's last word
        bool sent;         // the settings reached the instrument
    } cases[] = {
        {"a generated column", yrk::test::GeneratedColumnConfigSql(),
         "Error reading configuration from file.", false},
        {"columns in another order and one more", reordered,
         "Upload finished. Values not written: 6 of 8.", true},
    };
    ControlledApp run("devgenerated", {"JUVANO_TEST_DEVICE=" + sim.Link()});
    ASSERT_TRUE(run.app->WaitForMessage("connected VXM240")) << run.app->Messages();
    ASSERT_TRUE(sim.WaitForLogged("FRMT 1")) << run.app->Messages();
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string file = dir + "/" + std::to_string(++n) + ".vxm";
        const auto made = yrk::test::RunProgram({"/usr/bin/sqlite3", file, c.sql});
        ASSERT_EQ(made.exitCode, 0) << made.All();
        const long before = yrk::test::ProcessStatusField(run.app->Pid(), "VmHWM");
        ASSERT_GT(before, 0);
        const size_t mark = sim.LoggedLines().size();
        const size_t said = run.app->Messages().size();
        run.Command("file " + file);
        run.Command("menu 1023");
        EXPECT_TRUE(
            WaitUntil([&] { return run.app->Messages().find(c.ended, said) != std::string::npos; },
                      yrk::test::ScaledSeconds(60)))
            << run.app->Messages();
        const long after = yrk::test::ProcessStatusField(run.app->Pid(), "VmHWM");
        EXPECT_LT(after - before, 100L * 1024L)
            << "peak resident memory " << before << " kB before, " << after << " kB after";
        if (c.sent)
        {
            // The log takes its lines after the progress dialog's.
            EXPECT_TRUE(WaitUntil(
                [&] {
                    return run.app->Messages().find(MailedNotWritten(), said) != std::string::npos;
                }))
                << run.app->Messages();
            ASSERT_TRUE(WaitForLoggedSince(sim, mark, "FRMT 1"));
            ExpectOnlyTheSettingsSent(run.app->Messages().substr(said), Since(sim, mark));
        }
        else
        {
            for (const std::string& line : Since(sim, mark))
                EXPECT_EQ(line.find(";*opc?"), std::string::npos) << line.substr(0, 200);
        }
    }

    run.Command("quit");
    EXPECT_EQ(run.app->Wait(30), 0) << run.app->Messages();
    std::filesystem::remove_all(dir);
}

// "Save device configuration to file" onto a FIFO is refused before the download begins, in
// the words of the file rule; onto a text file named ".vxm" (the chooser asked before replacing
// it) the configuration replaces it.
TEST(DeviceMenuRoad, SavingAConfigurationChecksItsTargetFirstAndReplacesAFileOfNoConfiguration)
{
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    yrk::test::SimProcess sim;
    const std::string dir = MakeTempDir();
    yrk::test::GuardedFifo fifo(dir + "/fifo.vxm");
    const std::string text = dir + "/notes.vxm";
    std::ofstream(text) << "not a configuration\n";
    ControlledApp run("devsavetarget", {"JUVANO_TEST_DEVICE=" + sim.Link()});
    ASSERT_TRUE(run.app->WaitForMessage("connected VXM240")) << run.app->Messages();
    ASSERT_TRUE(sim.WaitForLogged("FRMT 1")) << run.app->Messages();

    const size_t mark = sim.LoggedLines().size();
    run.Command("file " + fifo.Path());
    run.Command("menu 1024");
    EXPECT_TRUE(
        run.app->WaitForMessage("Cannot open '" + fifo.Path() + "': it is not a regular file."))
        << run.app->Messages();
    // The controller has its instrument back.
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            const auto lines = Since(sim, mark);
            return std::count(lines.begin(), lines.end(), "FRMT 1") > 0;
        },
        30))
        << yrk::test::JoinedLines(Since(sim, mark));
    const auto lines = Since(sim, mark);
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "shead? 1"), lines.end())
        << "the download began\n"
        << yrk::test::JoinedLines(lines);
    EXPECT_FALSE(fifo.Released()) << "the FIFO was waited on";

    run.Command("file " + text);
    run.Command("menu 1024");
    EXPECT_TRUE(run.app->WaitForMessage("Configuration saved.")) << run.app->Messages();
    const auto rows = yrk::test::RunProgram(
        {"/usr/bin/sqlite3", text, "SELECT value FROM config WHERE name = 'MODE';"});
    EXPECT_EQ(rows.exitCode, 0) << rows.All();
    EXPECT_EQ(rows.out, "0\n") << rows.All();
    EXPECT_EQ(run.app->Messages().find("Input/output error"), std::string::npos)
        << run.app->Messages();

    run.Command("quit");
    EXPECT_EQ(run.app->Wait(30), 0) << run.app->Messages();
    std::filesystem::remove_all(dir);
}

// "Create a problem report" asks for its file, then freezes the instrument's measuring values
// ("inim") before the form is shown; cancelled there, the instrument is given back, and its script
// (the factory script with EFF and PLOSS) is still in its memory.
TEST(DeviceMenuRoad, AProblemReportLeavesTheInstrumentsScript)
{
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    yrk::test::SimProcess sim;
    ControlledApp run("devreport", {"JUVANO_TEST_DEVICE=" + sim.Link()});
    ASSERT_TRUE(run.app->WaitForMessage("connected VXM240")) << run.app->Messages();
    ASSERT_TRUE(sim.WaitForLogged("FRMT 1")) << run.app->Messages();
    const size_t before = sim.LoggedLines().size();
    // The report's file is asked for first.
    run.Command("file " + run.home + "/report.pdf");
    run.Command("menu 1025");
    ASSERT_TRUE(run.app->WaitForMessage("form Problem report")) << run.app->Messages();
    ASSERT_TRUE(WaitForLoggedSince(sim, before, "inim"))
        << yrk::test::JoinedLines(Since(sim, before));
    run.Command("quit");
    EXPECT_EQ(run.app->Wait(30), 0) << run.app->Messages();

    yrk::test::TtyClient tty(sim.Link());
    const std::string script = tty.Query("FRMT 0;FORM?;*TST? 10\n");
    EXPECT_NE(script.find("EFF.%=P:1/S:1*100;\nPLOSS.W=S:1-P:1;\n"), std::string::npos) << script;
    EXPECT_NE(script.find("\"EFF.%\",\"PLOSS.W\""), std::string::npos) << script;
}
