// The plug-in programs end with their controller, whatever window of their own is open: the
// simulator, the real controller and three real plug-ins it started from its start links (the
// time plot, the numeric display, the motor plug-in), on an X server of the test's own. The
// controller quits by its menu ("No" to saving the project) or by SIGTERM, or is killed (the
// plug-ins lose their link, as after a detach), with each plug-in's own file chooser, colour or
// font dialog really open, or with none; or with the time plot's chooser asking before it replaces
// a file and a box of the program's own over GTK's question, which cannot return while ours runs.
// Every plug-in process the controller started ends within 10 s, its window ended as its Cancel
// would end it (the box as its OK, the file left as it was), without a toolkit error on the
// standard error, and none shows a box on its way out (the
// motor plug-in's refusal of exclusive access belongs to a request of the user's, not to a
// controller closing). Then the two plug-ins that wait for the controller's status answer, against
// a controller's end of the link that goes while they wait: they end without a box.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/controller/app/program/launchedplugins.h"
#include "tests/controller/app/road/road.h"
#include "tests/plugins/valuepluginprocess.h"
#include "tests/src/plugin/fakecontroller.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/xwindows/xwindows.h"

using apptest::Road;
using apptest::WaitUntil;
using valuetest::ValuePluginProcess;

namespace
{

// A plug-in's notes without the state lines the waits asked for, which say little.
std::string NotesWithoutStates(const ValuePluginProcess& p)
{
    std::string all;
    for (const std::string& line : p.Notes())
        if (line.rfind("state ", 0) != 0 && line != "done state")
            all += line + "\n";
    return all;
}

// The title as a state line carries it: the motor plug-in's escapes its blanks.
bool Registered(const std::string& state)
{
    return state.find("(ID:") != std::string::npos;
}

// One plug-in program and the modal window of its own the test opens in it.
struct Program
{
    const char* name;
    // The door's line that opens the window: the menu command as a click on its item.
    const char* open;
    // How the door's notes of the window begin: "... shown" just before its loop runs, and
    // `cancelled` at their end once it has gone as its Cancel would end it.
    const char* note;
    const char* cancelled;
    // The window's title on the screen.
    const char* title;
};

const Program kChart = {"addon_chart", "menu 6020", "file Please choose a filename to save", " -> ",
                        "Please choose a filename to save"};
// "Select background color", "Select font for all values".
const Program kReadoutColour = {"addon_readout", "menu 6005", "colour dialog ", " -> cancel",
                                "colou?r"};
const Program kReadoutFont = {"addon_readout", "menu 6009", "font dialog ", " -> cancel", "font"};
// Started last: it takes exclusive access, which the others follow as a mode switch.
const Program kMotor = {"addon_drive", "menu 6005", "file Load from...", " -> ", "Load from"};

bool HasNote(const ValuePluginProcess& p, const std::string& start, const std::string& end = "")
{
    for (const std::string& note : p.Notes())
        if (note.rfind(start, 0) == 0 && note.size() >= end.size() &&
            note.compare(note.size() - end.size(), end.size(), end) == 0)
            return true;
    return false;
}

enum class End
{
    Quit,    // File -> Quit, "No" to saving the project
    Signal,  // SIGTERM
    Vanished // SIGKILL: the controller gone, as after a detach the plug-in's link is
};

struct QuitCase
{
    const char* name;
    End end;
    // The numeric display's window; none: no plug-in has a window open.
    const Program* readout;
    // A taken name typed into the time plot's chooser, and a box over GTK's question.
    bool boxOverReplace = false;
};

void PrintTo(const QuitCase& c, std::ostream* out)
{
    *out << c.name;
}

class PluginsEndWithTheirController : public testing::TestWithParam<QuitCase>
{
};

} // namespace

TEST_P(PluginsEndWithTheirController, EveryPluginEndsWithinTenSecondsAndShowsNoBox)
{
    const QuitCase c = GetParam();
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    const std::string app = JUVANO_APP_DIR;
    const std::string doors = apptest::MakeTempDir();
    ASSERT_FALSE(doors.empty());
    // GTK's file chooser keeps its settings in memory: there is no session bus for dconf.
    std::vector<std::string> env = {"JUVANO_PLUGIN_TEST_CONTROL=" + doors + "/control_%n",
                                    "JUVANO_PLUGIN_TEST_NOTES=" + doors + "/notes_%n",
                                    "GSETTINGS_BACKEND=memory"};
    const bool windows = c.readout != nullptr;
    if (windows)
        env.push_back("JUVANO_PLUGIN_TEST_DIALOGS=show");
    const std::vector<Program> programs = {kChart, windows ? *c.readout : kReadoutColour, kMotor};
    // The plug-ins the controller starts write to its standard error.
    const std::string errors = doors + "/stderr.txt";
    Road road(c.name, env, {}, "VXM240", "[paths]\nplugins=" + app + "/plugins\n", {}, {}, errors);
    ASSERT_TRUE(road.Ok()) << road.Report();
    const pid_t group = road.App().Pid();

    std::vector<std::unique_ptr<ValuePluginProcess>> plugins;
    auto report = [&]
    {
        std::string all = road.Report();
        for (size_t i = 0; i < plugins.size(); ++i)
            all += std::string("--- ") + programs[i].name + "\n" + NotesWithoutStates(*plugins[i]);
        return all;
    };
    for (const Program& p : programs)
    {
        plugins.push_back(std::make_unique<ValuePluginProcess>(p.name, doors));
        ASSERT_TRUE(road.Command("link vxm://plugins/start?" + app + "/plugins/" + p.name));
        const std::string state = plugins.back()->WaitState(Registered, 60000);
        ASSERT_TRUE(Registered(state)) << p.name << "\n" << report();
    }
    ValuePluginProcess& motor = *plugins.back();
    const std::string granted = motor.WaitState(
        [](const std::string& s) { return ValuePluginProcess::Field(s, "exclusive") == "1"; },
        60000);
    ASSERT_EQ(ValuePluginProcess::Field(granted, "exclusive"), "1") << granted << report();

    if (windows)
    {
        for (size_t i = 0; i < plugins.size(); ++i)
        {
            const Program& p = programs[i];
            plugins[i]->Send(p.open);
            ASSERT_TRUE(WaitUntil([&] { return HasNote(*plugins[i], p.note, " shown"); }, 60))
                << p.name << "\n"
                << report();
            ASSERT_FALSE(yrk::test::WaitForXWindow(p.title, 30000).empty())
                << p.name << ": its window is not on the screen\n"
                << report();
        }
    }
    const std::string taken = doors + "/taken.png";
    std::ofstream(taken) << "taken";
    if (c.boxOverReplace)
    {
        const std::string chooser = yrk::test::WaitForXWindow(kChart.title);
        ASSERT_TRUE(apptest::AskToReplaceIn(chooser, taken)) << report();
        plugins[0]->Send("box over%20the%20question");
        ASSERT_TRUE(WaitUntil([&] { return HasNote(*plugins[0], "box Information shown"); }, 60))
            << report();
        ASSERT_FALSE(yrk::test::WaitForXWindow("^Information$", 30000).empty())
            << "the box is not on the screen\n"
            << report();
    }

    switch (c.end)
    {
    case End::Quit:
        ASSERT_TRUE(road.Command("menu 1005"));
        break;
    case End::Signal:
        ASSERT_EQ(::kill(group, SIGTERM), 0);
        break;
    case End::Vanished:
        ASSERT_EQ(::kill(group, SIGKILL), 0);
        break;
    }
    EXPECT_TRUE(WaitUntil([&] { return apptest::RunningInGroup(group).empty(); }, 10))
        << "still running: " << testing::PrintToString(apptest::RunningInGroup(group)) << "\n"
        << report();
    const int code = road.App().Wait(10);
    EXPECT_EQ(code, c.end == End::Vanished ? 128 + SIGKILL : 0) << report();
    // Each ended of itself: none was left for the controller to end with a signal of its own.
    const std::string messages = road.App().Messages();
    EXPECT_EQ(messages.find("plugin process ended: "), std::string::npos) << report();
    EXPECT_EQ(messages.find("plugin process killed: "), std::string::npos) << report();
    for (size_t i = 0; i < plugins.size(); ++i)
    {
        // The box the test opened, answered as its OK would answer it, is the only one.
        const bool opened = c.boxOverReplace && i == 0;
        EXPECT_EQ(HasNote(*plugins[i], "box "), opened) << programs[i].name << "\n" << report();
        if (opened)
        {
            EXPECT_TRUE(HasNote(*plugins[i], "box Information -> ok")) << report();
        }
        if (windows)
        {
            EXPECT_TRUE(HasNote(*plugins[i], programs[i].note, programs[i].cancelled))
                << programs[i].name << "\n"
                << report();
        }
    }
    EXPECT_EQ(apptest::ReadFile(taken), "taken");
    EXPECT_EQ(apptest::ReadFile(errors).find("Gtk-CRITICAL"), std::string::npos)
        << apptest::ReadFile(errors);
    // A controller killed leaves its shared memory; the road removes it.
    if (c.end == End::Vanished)
        return;
    EXPECT_EQ(apptest::LeftInDevShm(road.Shm()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Quits, PluginsEndWithTheirController,
    testing::Values(QuitCase{"quitwithwindows", End::Quit, &kReadoutColour},
                    QuitCase{"signalwithwindows", End::Signal, &kReadoutFont},
                    QuitCase{"signalboxoverreplace", End::Signal, &kReadoutFont, true},
                    QuitCase{"vanishedwithwindows", End::Vanished, &kReadoutColour},
                    QuitCase{"quit", End::Quit, nullptr}, QuitCase{"signal", End::Signal, nullptr}),
    [](const testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

namespace
{

class EndsWhileAskingTheStatus : public testing::TestWithParam<const char*>
{
};

} // namespace

// A controller that ends while the plug-in waits for its answer to the status query (the
// configuration plug-in asks it at its start, the motor plug-in at every mode switch): the
// plug-in ends, and no box waits for a person. A refusal the controller gives is told, as the
// programs' own tests show; a controller that has gone refused nothing.
TEST_P(EndsWhileAskingTheStatus, ThePluginEndsWithoutABox)
{
    const std::string program = GetParam();
    // A display of its own: the one an earlier case of this program used has ended with it.
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    yrk::test::FakeController controller;
    const std::string dir = apptest::MakeTempDir();
    ASSERT_FALSE(dir.empty());
    std::filesystem::create_directories(dir + "/home");
    ValuePluginProcess plugin(program, dir, controller.GetPort(), {},
                              {"HOME=" + dir + "/home", "GSETTINGS_BACKEND=memory"});
    ASSERT_TRUE(controller.Accept(60000));
    // The hello and the mode every newcomer gets.
    ASSERT_TRUE(controller.Send(13, rawpeer::U32(1001) + rawpeer::U32(0)));
    ASSERT_TRUE(controller.Send(8));
    ASSERT_EQ(controller.ReadCode(6, 60000).code, 6u) << NotesWithoutStates(plugin);
    controller.Drop();
    EXPECT_TRUE(WaitUntil([&] { return !plugin.IsRunning(); }, 10)) << NotesWithoutStates(plugin);
    EXPECT_FALSE(HasNote(plugin, "box ")) << NotesWithoutStates(plugin);
}

INSTANTIATE_TEST_SUITE_P(ExclusivePlugins, EndsWhileAskingTheStatus,
                         testing::Values("addon_setup", "addon_drive"),
                         [](const testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });
