// The programs the demo does not show, each started as a user starts it, showing what it shows,
// and ended: the controller finds the simulator (in its harmonics mode) with its device search,
// the harmonics bar chart comes from a project with its values flowing, the configuration
// plug-in with the instrument's four menu pages and the motor plug-in each start from their
// links and end with their "Exit", and the controller quits. None of them prints a GTK warning
// or critical fault on standard error: a widget laid out or painted at a negative size is a
// layout fault (the controller's message bubbles while they opened, the configuration
// plug-in's notebook painted before it was laid out).
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "controller/app/core/project/jvproject.h"
#include "src/plugin/jvpluginconfig.h"
#include "tests/controller/app/controlledapp.h"
#include "tests/plugins/valuepluginprocess.h"
#include "tests/support/vxmsimprocess.h"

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

std::vector<std::string> GtkLines(const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.find("Gtk-CRITICAL") != std::string::npos ||
            line.find("Gtk-WARNING") != std::string::npos)
            found.push_back(line);
    return found;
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
    EXPECT_TRUE(GtkLines(err).empty()) << err;
}
