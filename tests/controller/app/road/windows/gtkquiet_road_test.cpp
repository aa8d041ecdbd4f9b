// The programs the demo does not show, each started as a user starts it, showing what it shows,
// and ended: the controller finds the simulator (in its harmonics mode) with its device search,
// the harmonics bar chart comes from a project with its values flowing, the configuration
// plug-in with the instrument's four menu pages and the motor plug-in each start from their
// links and end with their "Exit", and the controller quits. None of them prints a GTK warning
// or critical fault on standard error: a widget laid out or painted at a negative size is a
// layout fault (the controller's message bubbles while they opened, the configuration
// plug-in's notebook painted before it was laid out). The controller's dialogs with time pickers
// and spin buttons open and close as quietly: a spin button forced below GTK's own minimum height
// warns at every layout.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "controller/app/core/project/jvproject.h"
#include "src/plugin/jvpluginconfig.h"
#include "src/recfile/jvrec.h"
#include "tests/controller/app/controlledapp.h"
#include "tests/controller/app/road/road.h"
#include "tests/controller/app/road/testpluginprocess.h"
#include "tests/controller/app/testvalues.h"
#include "tests/plugins/valuepluginprocess.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/xwindows/xwindows.h"

#include <chrono>
#include <functional>
#include <set>
#include <thread>

using apptest::WaitUntil;
using valuetest::ValuePluginProcess;

namespace
{

// A program of build/app/plugins whose command line names the controller's port.
bool Running(const std::string& program, uint16_t port)
{
    const std::string path = std::string(JUVANO_APP_DIR) + "/plugins/" + program;
    const std::string tail = "-p " + std::to_string(port);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec))
    {
        std::ifstream in(entry.path() / "cmdline");
        std::string line((std::istreambuf_iterator<char>(in)), {});
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.rfind(path + " ", 0) == 0 && line.find(tail) != std::string::npos)
            return true;
    }
    return false;
}

// The voltage harmonics of channel 1, orders 0 to 40, as the bar chart's configuration asks.
std::string BarsConfig()
{
    yrk::JVRq harmonics;
    harmonics.SetName("UHARM");
    harmonics.SetRequestString("UHARM");
    harmonics.GetModes().SetAll();
    harmonics.SetDataType(2);
    harmonics.SetUnit("V");
    harmonics.SetChannel(1);
    harmonics.SetList(0, 40);
    tinyxml2::XMLDocument doc;
    yrk::JVWritePluginConfig(doc, {20, 420, 600, 400}, {harmonics});
    return yrk::JVPluginConfigText(doc);
}

} // namespace

TEST(GtkQuietRoad, BarsSetupAndMotorPluginsShowTheirWindowsAndEndWithoutAGtkWarning)
{
    yrk::test::SimOptions options;
    options.args = {"--set", "mode=3"};
    yrk::test::SimProcess sim(options);
    const std::string dir = apptest::MakeTempDir();
    ASSERT_FALSE(dir.empty());
    const std::string errors = dir + "/stderr.txt";
    const std::string app = JUVANO_APP_DIR;
    ValuePluginProcess bars("addon_bars", dir), setup("addon_setup", dir),
        motor("addon_drive", dir);

    const std::string project = dir + "/harmonics.jvp";
    {
        yrk::JVProject harmonics;
        harmonics.AddPlugin(wxString::FromUTF8(app + "/plugins/addon_bars"), BarsConfig());
        ASSERT_TRUE(harmonics.Save(wxString::FromUTF8(project)));
    }
    const std::string settings =
        "[paths]\nplugins=" + app + "/plugins\n[device]\nports=" + sim.Link() + "\n";
    apptest::ControlledApp one("gtkquiet",
                               {"JUVANO_PLUGIN_TEST_CONTROL=" + dir + "/control_%n",
                                "JUVANO_PLUGIN_TEST_NOTES=" + dir + "/notes_%n"},
                               settings, {}, errors);
    apptest::AppProcess& ctrl = *one.app;
    ASSERT_TRUE(ctrl.WaitForMessage("server port=")) << ctrl.Messages();
    const std::string messages = ctrl.Messages();
    const size_t at = messages.find("server port=") + 12;
    const uint16_t port = uint16_t(std::atoi(messages.c_str() + at));
    ASSERT_NE(port, 0);

    // "Search for devices": the simulator is found on the named port and connected.
    one.Command("command 1021");
    ASSERT_TRUE(ctrl.WaitForMessage("connected VXM240", 120)) << ctrl.Messages();

    // The bar chart from the project, its bars following the rows.
    one.Command("openproject " + project);
    std::string first;
    const std::string state = bars.WaitState(
        [&](const std::string& s)
        {
            if (s.find("(ID: ") == std::string::npos)
                return false;
            if (ValuePluginProcess::Field(s, "rows") == "0" || first.empty())
            {
                one.Command("start");
                first = ValuePluginProcess::Field(s, "rows");
                return false;
            }
            return ValuePluginProcess::Number(s, "rows") > std::atol(first.c_str()) + 2 &&
                   ValuePluginProcess::Field(s, "points") == "41";
        },
        120000);
    EXPECT_EQ(ValuePluginProcess::Field(state, "points"), "41") << state << ctrl.Messages();

    // The configuration plug-in with its four pages, then the motor plug-in, each ended by the
    // user's "Exit"; the next starts once the controller has the instrument back.
    one.Command("link vxm://plugins/start?" + app + "/plugins/addon_setup");
    const std::string pages = setup.WaitState(
        [](const std::string& s)
        {
            return ValuePluginProcess::Field(s, "built") == "1" &&
                   ValuePluginProcess::Field(s, "tabs") == "4";
        },
        120000);
    EXPECT_EQ(ValuePluginProcess::Field(pages, "built"), "1") << pages << ctrl.Messages();
    EXPECT_EQ(setup.Command("menu 6000"), "done menu 6000");
    EXPECT_TRUE(WaitUntil([&] { return !Running("addon_setup", port); }, 60));
    ASSERT_TRUE(ctrl.WaitForMessage("all stopped mode=2", 60)) << ctrl.Messages();

    one.Command("link vxm://plugins/start?" + app + "/plugins/addon_drive");
    const std::string form = motor.WaitState(
        [](const std::string& s) { return ValuePluginProcess::Field(s, "exclusive") == "1"; },
        120000);
    EXPECT_EQ(ValuePluginProcess::Field(form, "exclusive"), "1") << form << ctrl.Messages();
    EXPECT_EQ(motor.Command("menu 6000"), "done menu 6000");
    EXPECT_TRUE(WaitUntil([&] { return !Running("addon_drive", port); }, 60));

    one.Command("quit");
    EXPECT_EQ(ctrl.Wait(120), 0) << ctrl.Messages();
    EXPECT_TRUE(WaitUntil([&] { return !Running("addon_bars", port); }, 60));
    const std::string err = apptest::ReadFile(errors);
    EXPECT_TRUE(apptest::GtkLines(err).empty()) << err;
}

namespace
{

// The top-level windows shown on the display (no window manager: the root's children).
std::set<unsigned long> ShownWindows(const yrk::test::XDisplay& x)
{
    std::set<unsigned long> shown;
    for (const yrk::test::XWindowInfo& w : x.Children())
        if (w.viewable && !w.overrideRedirect)
            shown.insert(w.id);
    return shown;
}

// The window whose title the pattern finds (any window for an empty pattern: the options have no
// title) that was shown after `before` was taken; 0 when none came.
unsigned long NewWindow(const yrk::test::XDisplay& x, const std::set<unsigned long>& before,
                        const std::string& title)
{
    unsigned long found = 0;
    WaitUntil(
        [&]
        {
            const std::set<unsigned long> shown = ShownWindows(x);
            if (title.empty())
            {
                for (unsigned long id : shown)
                    if (!before.count(id))
                        found = id;
                return found != 0;
            }
            for (const yrk::test::XWindowInfo& w : x.Find(title))
                if (shown.count(w.id) && !before.count(w.id))
                    found = w.id;
            return found != 0;
        },
        60);
    return found;
}

} // namespace

// Each dialog of the controller that holds a date and time picker or a spin button, as the user
// opens it, pictured when JUVANO_SCREENSHOT_DIR names a folder, and closed with Escape: the
// sampling dialog (its pages' lists laid out before GTK shows them), the value selection a
// plug-in asks for, the options, the record-programming dialog, the start-recording
// dialog and the export of a recording.
TEST(GtkQuietRoad, TheDialogsWithTimePickersOpenAndCloseWithoutAGtkWarning)
{
    if (!std::filesystem::exists("/usr/bin/xdotool"))
        GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    yrk::test::XDisplay x(display.Name());
    ASSERT_TRUE(x.Ok());
    yrk::test::SimProcess sim;
    const std::string dir = apptest::MakeTempDir();
    ASSERT_FALSE(dir.empty());
    const std::string errors = dir + "/stderr.txt";
    const char* shotDir = std::getenv("JUVANO_SCREENSHOT_DIR");
    const std::string shots = shotDir ? shotDir : "";
    // A recording to export: five rows of U1, a second apart.
    const std::string recording = dir + "/values.jvr";
    {
        yrk::JVRec rec(yrk::JVREC_NORMAL, yrk::NewRecordHeader({apptest::Voltage()}));
        ASSERT_TRUE(rec.Create(wxString::FromUTF8(recording)));
        for (uint32_t r = 0; r < 5; ++r)
            ASSERT_TRUE(rec.AppendRow(1000 * r, {230.0 + r}));
        ASSERT_TRUE(rec.Flush());
    }
    apptest::ControlledApp one("gtkdialogs",
                               {"JUVANO_TEST_DEVICE=" + sim.Link(), "JUVANO_TEST_DIALOGS=show",
                                "JUVANO_TEST_VALUE_SELECTION=show", "JUVANO_TEST_AUTOSTART=1"},
                               "", {}, errors);
    apptest::AppProcess& ctrl = *one.app;
    ASSERT_TRUE(ctrl.WaitForMessage("connected VXM240", 120)) << ctrl.Messages();
    const uint16_t port = apptest::ServerPort(ctrl);
    ASSERT_NE(port, 0);

    // Opens a dialog with `open`, pictures it and closes it with a real Escape.
    auto openAndClose =
        [&](const std::string& name, const std::string& title, const std::function<void()>& open)
    {
        SCOPED_TRACE(name);
        const std::set<unsigned long> before = ShownWindows(x);
        open();
        const unsigned long dialog = NewWindow(x, before, title);
        ASSERT_NE(dialog, 0u) << ctrl.Messages();
        const std::string id = std::to_string(dialog);
        if (!shots.empty())
        {
            // GTK draws the window's content from its frame clock after the window was mapped.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            yrk::test::RunProgram({"/usr/bin/import", "-window", id, shots + "/" + name + ".png"});
        }
        apptest::Xdotool({"windowfocus", "--sync", id});
        apptest::Xdotool({"key", "--delay", "50", "Escape"});
        EXPECT_TRUE(WaitUntil([&] { return !ShownWindows(x).count(dialog); }, 60))
            << ctrl.Messages();
    };

    // Before any plug-in has come, the instrument is in configuration mode.
    openAndClose("sampling", "^Select sampling values to transfer$",
                 [&] { one.Command("menu 1016"); });
    EXPECT_TRUE(ctrl.WaitForMessage("capture ended", 60)) << ctrl.Messages();
    apptest::TestPlugin values(port, one.home, one.shm, dir + "/values.txt", {"UTRMS:1", 0});
    ASSERT_TRUE(values.WaitForRows(1, 3, 90)) << ctrl.Messages();

    apptest::TestPlugin::Options asking;
    asking.select = true;
    std::unique_ptr<apptest::TestPlugin> selecting;
    openAndClose("valueselection", "^Select values for plugin ",
                 [&]
                 {
                     selecting = std::make_unique<apptest::TestPlugin>(
                         port, one.home, one.shm, dir + "/selecting.txt", asking);
                 });
    openAndClose("options", "", [&] { one.Command("menu 1011"); });
    openAndClose("recordprogramming", "^Program recording$",
                 [&] { one.Command("programrecording"); });
    EXPECT_TRUE(ctrl.WaitForMessage("programming cancel", 60)) << ctrl.Messages();
    openAndClose("startrecording", "^Start recording mode$", [&] { one.Command("menu 1012"); });
    EXPECT_TRUE(ctrl.WaitForMessage("dialog answered 5101", 60)) << ctrl.Messages();
    ASSERT_TRUE(one.View(recording)) << ctrl.Messages();
    openAndClose("export", "^Export$", [&] { one.Command("menu 1017"); });

    selecting.reset();
    one.Command("quit");
    EXPECT_EQ(ctrl.Wait(120), 0) << ctrl.Messages() << apptest::ReadFile(errors);
    const std::string err = apptest::ReadFile(errors);
    EXPECT_TRUE(apptest::GtkLines(err).empty()) << err;
}
