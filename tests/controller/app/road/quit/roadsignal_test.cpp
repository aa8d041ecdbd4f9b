// The whole road ended from outside: SIGTERM, SIGINT or SIGHUP reach the controller during an
// acquisition with two test plug-ins and a recording. It quits as when its window is closed,
// although a close would be refused during a recording: the recording is finished and complete,
// both plug-ins are closed, and none of its shared memory or semaphores is left in /dev/shm.
// The same with a modal box, dialog or the script editor open on a display of the test's own:
// the window is answered as cancelled, nothing starts after it (the warning before a capture
// leaves the capture unstarted), and the program ends in order within 10 s. A continued
// transient search under the real progress dialog ends too, keeping the files it found, and so
// does a start-up that shows a box.
#include "tests/controller/app/road/road.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/xwindows/xwindows.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "src/recfile/jvrec.h"

using namespace apptest;

namespace
{

// What is wrong with the recording: a row count in the header that differs from the rows in the
// file, too few rows, or rows that are not the simulator's consecutive records.
std::string CheckRecording(const std::string& path, size_t atLeast)
{
    yrk::JVRec rec;
    if (!rec.LoadFile(wxString::FromUTF8(path)))
        return "the recording does not open";
    if (!rec.CheckNumRows())
        return "the header counts " + std::to_string(rec.GetNumRows()) + " rows, the file holds " +
               std::to_string(rec.ComputeNumRows());
    if (rec.GetNumRows() < atLeast)
        return "only " + std::to_string(rec.GetNumRows()) + " rows";
    // The columns after the two time values, as the journal names a plug-in's columns.
    const std::vector<yrk::JVRq>& requests = rec.GetRequests();
    std::vector<RoadColumn> columns;
    for (size_t c = 2; c < requests.size(); ++c)
        columns.push_back(
            {std::string(requests[c].GetName().utf8_str()), requests[c].GetChannel()});
    std::vector<JournalRow> rows;
    for (uint32_t r = 0; r < rec.GetNumRows(); ++r)
    {
        JournalRow row;
        row.index = r;
        row.stamp = rec.GetTimeStamp(r);
        for (size_t c = 2; c < requests.size(); ++c)
            row.values.push_back(rec.GetValue(r, uint32_t(c)));
        rows.push_back(row);
    }
    return CheckConsecutiveRows(rows, columns);
}

struct SignalCase
{
    int signal;
    const char* name;
};

void PrintTo(const SignalCase& c, std::ostream* out)
{
    *out << c.name;
}

class RoadSignal : public testing::TestWithParam<SignalCase>
{
};

} // namespace

TEST_P(RoadSignal, EndsTheSessionAsAQuitDoes)
{
    Road road(GetParam().name, {"JUVANO_TEST_AUTOSTART=2"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& first = road.AddPlugin({"UTRMS:1;ITRMS:2", 0});
    TestPlugin& second = road.AddPlugin({"P:3;UTRMS:1", 0});
    for (TestPlugin* p : {&first, &second})
        ASSERT_TRUE(p->WaitForRows(1, 3, 90)) << road.Report();
    const std::string path = road.Home() + "/signalled.jvr";
    ASSERT_TRUE(road.Command("record " + path)) << road.Report();
    for (TestPlugin* p : {&first, &second})
        ASSERT_TRUE(p->WaitForRows(3, 5, 60)) << road.Report();
    ASSERT_FALSE(LeftInDevShm(road.Shm()).empty()) << "the names are looked for where they are";

    ASSERT_EQ(::kill(road.App().Pid(), GetParam().signal), 0);
    EXPECT_EQ(road.App().Wait(10), 0) << road.Report();
    EXPECT_NE(road.App().Messages().find("quit on signal " + std::to_string(GetParam().signal)),
              std::string::npos)
        << road.Report();
    for (TestPlugin* p : {&first, &second})
    {
        const int status = p->WaitExit(30);
        EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n"
                                                                                  << road.Report();
        EXPECT_TRUE(p->Has("event close")) << road.Report();
    }
    EXPECT_EQ(LeftInDevShm(road.Shm()), std::vector<std::string>{});
    EXPECT_EQ(CheckRecording(path, 5), "") << road.Report();
}

INSTANTIATE_TEST_SUITE_P(Signals, RoadSignal,
                         testing::Values(SignalCase{SIGTERM, "sigterm"},
                                         SignalCase{SIGINT, "sigint"},
                                         SignalCase{SIGHUP, "sighup"}),
                         [](const testing::TestParamInfo<SignalCase>& info)
                         { return std::string(info.param.name); });

namespace
{

// The window a case opens, and what it takes to open it.
enum class Opened
{
    ResetQuestion,    // "Reset the VXM": its question, in configuration mode
    ScriptEditor,     // "Edit user-defined script in the VXM": the editor's own modal loop
    AboutDialog,      // "About": a modal dialog, during a recording
    ExclusiveRefusal, // a plug-in asking for the instrument during a recording: an error box
    CaptureWarning    // a continued transient capture's auto-range warning, before it starts
};

struct ModalCase
{
    const char* name;
    Opened opened;
    int signal;
};

void PrintTo(const ModalCase& c, std::ostream* out)
{
    *out << c.name;
}

class RoadSignalModal : public testing::TestWithParam<ModalCase>
{
};

bool Recording(Opened opened)
{
    return opened == Opened::AboutDialog || opened == Opened::ExclusiveRefusal;
}

// The title of the window, as the window lookup's pattern.
const char* TitlePattern(Opened opened)
{
    switch (opened)
    {
    case Opened::ResetQuestion:
        return "^Really reset VXM\\?$";
    case Opened::ScriptEditor:
        return "^unnamed  - Vxmsed$";
    case Opened::AboutDialog:
        return "^Information$";
    case Opened::ExclusiveRefusal:
        return "^Error$";
    case Opened::CaptureWarning:
        return "^Warning$";
    }
    return "";
}

} // namespace

TEST_P(RoadSignalModal, EndsInOrderWithTheWindowOpen)
{
    const ModalCase c = GetParam();
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    // Boxes are shown for real (and noted) instead of answered by the recorder.
    const std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    const std::string errors = dir + "/stderr.txt";
    Road road(c.name, {"JUVANO_TEST_AUTOSTART=1", "JUVANO_TEST_BOXES=show"}, {}, "VXM240", "", {},
              {}, errors);
    ASSERT_TRUE(road.Ok()) << road.Report();
    ASSERT_TRUE(road.Sim().WaitForLogged("FRMT 1")) << road.Report();

    std::string path;
    TestPlugin* plugin = nullptr;
    std::unique_ptr<PolitePlugin> asking;
    if (Recording(c.opened))
    {
        plugin = &road.AddPlugin({"UTRMS:1;ITRMS:2", 0});
        ASSERT_TRUE(plugin->WaitForRows(1, 3, 90)) << road.Report();
        path = road.Home() + "/modal.jvr";
        ASSERT_TRUE(road.Command("record " + path)) << road.Report();
        ASSERT_TRUE(plugin->WaitForRows(3, 5, 60)) << road.Report();
    }
    switch (c.opened)
    {
    case Opened::ResetQuestion:
        road.Command("menu 1029");
        break;
    case Opened::ScriptEditor:
        road.Command("menu 1028");
        break;
    case Opened::AboutDialog:
        road.Command("menu 1043");
        break;
    case Opened::ExclusiveRefusal:
        asking = std::make_unique<PolitePlugin>(road.Port());
        ASSERT_TRUE(asking->WaitForCode(7)) << "record mode " << road.Report();
        ASSERT_TRUE(asking->Send(2, std::vector<uint8_t>{'*', 'I', 'D', 'N', '?', '\n'}));
        break;
    case Opened::CaptureWarning:
        // The simulator's channels start with auto-range on.
        road.Command("capture transient " + road.Home() + "/t.jvs 0 u1,i1 100 200 1");
        break;
    }
    const std::string window =
        yrk::test::WaitForXWindow(TitlePattern(c.opened), 30000, true, display.Name());
    ASSERT_FALSE(window.empty()) << road.Report();
    const size_t rowsSeen = plugin ? plugin->Rows(3).size() : 0;

    ASSERT_EQ(::kill(road.App().Pid(), c.signal), 0);
    EXPECT_EQ(road.App().Wait(10), 0) << road.Report();
    EXPECT_NE(road.App().Messages().find("quit on signal " + std::to_string(c.signal)),
              std::string::npos)
        << road.Report();
    // The instrument is given back last, and nothing the question asked about was done.
    const std::vector<std::string> logged = road.Sim().LoggedLines();
    ASSERT_GE(logged.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(logged.end() - 3, logged.end()),
              (std::vector<std::string>{"FRMT 0", "LANG SCPI", "GTL"}))
        << yrk::test::JoinedLines(logged);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "*RST;*OPC?"), 0);
    // Nor was anything started after the window that the quit answered.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "START"), 0)
        << yrk::test::JoinedLines(logged);
    const std::string stderrText = ReadFile(errors);
    EXPECT_EQ(stderrText.find("Gtk-CRITICAL"), std::string::npos) << stderrText;
    EXPECT_EQ(LeftInDevShm(road.Shm()), std::vector<std::string>{});
    if (plugin)
    {
        const int status = plugin->WaitExit(30);
        EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(plugin->Has("event close")) << road.Report();
        EXPECT_EQ(CheckRecording(path, rowsSeen), "") << road.Report();
    }
    if (asking)
    {
        EXPECT_TRUE(asking->Closed()) << "closed as a plug-in is at a quit";
    }
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, RoadSignalModal,
    testing::Values(ModalCase{"reset_sigterm", Opened::ResetQuestion, SIGTERM},
                    ModalCase{"reset_sigint", Opened::ResetQuestion, SIGINT},
                    ModalCase{"reset_sighup", Opened::ResetQuestion, SIGHUP},
                    ModalCase{"editor_sigterm", Opened::ScriptEditor, SIGTERM},
                    ModalCase{"about_recording_sigterm", Opened::AboutDialog, SIGTERM},
                    ModalCase{"about_recording_sighup", Opened::AboutDialog, SIGHUP},
                    ModalCase{"refusal_recording_sigterm", Opened::ExclusiveRefusal, SIGTERM},
                    ModalCase{"refusal_recording_sigint", Opened::ExclusiveRefusal, SIGINT},
                    ModalCase{"capture_warning_sigint", Opened::CaptureWarning, SIGINT}),
    [](const testing::TestParamInfo<ModalCase>& info) { return std::string(info.param.name); });

// A quit signal while a continued transient search waits for its next event under the real
// progress dialog: the search ends as its abort does, without a question, the capture is not
// viewed (no plug-in starts), the files found so far stay, and the program ends in order.
TEST(RoadSignalCapture, EndsAContinuedTransientSearch)
{
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    CaptureRoad run("capsignal", {"--set", "transients=3"}, "VXM240", {},
                    {"JUVANO_TEST_PROGRESS=show"});
    Road& road = *run;
    ASSERT_TRUE(road.Ok()) << road.Report();
    const std::string base = road.Home() + "/t.jvs";
    ASSERT_TRUE(StartContinuedSearchOfThree(road, base)) << road.Report();
    ASSERT_FALSE(yrk::test::WaitForXWindow("^Waiting for transient events\\.\\.\\.$", 30000, true,
                                           display.Name())
                     .empty())
        << road.Report();

    ASSERT_EQ(::kill(road.App().Pid(), SIGTERM), 0);
    EXPECT_EQ(road.App().Wait(10), 0) << road.Report();
    const std::string messages = road.App().Messages();
    EXPECT_NE(messages.find("quit on signal " + std::to_string(SIGTERM)), std::string::npos)
        << road.Report();
    // The window goes only once the capture's code has returned.
    EXPECT_LT(messages.find("\ncapture ended"), messages.find("quit on signal")) << road.Report();
    for (const char* never : {"\ncaptured ", "box Abort transient search?", "start plugin"})
        EXPECT_EQ(messages.find(never), std::string::npos) << never << "\n" << road.Report();
    const std::vector<std::string> logged = road.Sim().LoggedLines();
    ASSERT_GE(logged.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(logged.end() - 3, logged.end()),
              (std::vector<std::string>{"FRMT 0", "LANG SCPI", "GTL"}))
        << yrk::test::JoinedLines(logged);
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        yrk::JVRec rec;
        ASSERT_TRUE(
            rec.LoadFile(wxString::FromUTF8(road.Home() + "/t_0000" + std::to_string(k) + ".jvs")));
        EXPECT_TRUE(rec.CheckNumRows());
        EXPECT_EQ(rec.GetNumRows(), 301u);
    }
}

namespace
{

// A box that start-up shows, and the settings that make it come.
struct StartupBoxCase
{
    const char* name;
    const char* box;
    // The plug-in folder is set to an empty one; else the stored application folder is one
    // that cannot be entered.
    bool emptyPluginFolder;
};

void PrintTo(const StartupBoxCase& c, std::ostream* out)
{
    *out << c.name;
}

class RoadSignalStartup : public testing::TestWithParam<StartupBoxCase>
{
};

} // namespace

// A quit signal while a box of the start-up is open (really shown, on a display of the test's
// own): the box is answered as its OK answers it, and the program ends in order within 10 s
// instead of waiting for someone to press OK.
TEST_P(RoadSignalStartup, EndsInOrderWithTheBoxOpen)
{
    const StartupBoxCase c = GetParam();
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    EmptyPluginFolder noPlugins;
    ControlledApp run(c.name, {"JUVANO_TEST_BOXES=show"},
                      c.emptyPluginFolder ? noPlugins.Settings()
                                          : "[paths]\nappdir=/nonexistent/juvano\n");
    ASSERT_TRUE(run.app->WaitForMessage(std::string("box Message: ") + c.box))
        << run.app->Messages();
    // The caption "Message" is the toolkit's default one, which it leaves out of the title bar:
    // the box is the shown top-level window without a title.
    const yrk::test::XDisplay x(display.Name());
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            for (const yrk::test::XWindowInfo& window : x.Children())
                if (window.viewable && !window.overrideRedirect && window.title.empty())
                    return true;
            return false;
        }))
        << run.app->Messages();

    ASSERT_EQ(::kill(run.app->Pid(), SIGTERM), 0);
    EXPECT_EQ(run.app->Wait(10), 0) << run.app->Messages();
    EXPECT_NE(run.app->Messages().find("box answered"), std::string::npos) << run.app->Messages();
    EXPECT_EQ(LeftInDevShm(run.shm), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, RoadSignalStartup,
    testing::Values(StartupBoxCase{"noplugins", "No plugins found in directory", true},
                    StartupBoxCase{"appdir", "Error setting directory!: /nonexistent/juvano",
                                   false}),
    [](const testing::TestParamInfo<StartupBoxCase>& info)
    { return std::string(info.param.name); });
