// The shared plug-in frame with the real controller connected to the simulated instrument:
// "Request value" from the tool bar and "Remove value" from the menu make the controller open
// its value selection for the plug-in, with the plug-in's maximum.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/controller/app/road/road.h"
#include "tests/plugins/shared/plotpluginprocess.h"

using namespace apptest;
using plottest::PlotPluginProcess;

TEST(PlotPluginRoad, TheValueCommandsOpenTheControllersValueSelection)
{
    Road road("plotroad");
    ASSERT_TRUE(road.Ok()) << road.Report();
    const std::string shm = UniqueShmName("plotroad");
    PlotPluginProcess plugin(
        road.Home(), road.Port(),
        {"HOME=" + road.Home(), "JUVANO_SHM_NAME=" + shm, "JUVANO_SEM_PREFIX=" + shm + "_sem_"});
    ASSERT_TRUE(plugin.Started());
    ASSERT_TRUE(road.App().WaitForMessage("plugin name Plot test")) << road.Report();
    // Registered: the title carries the serial number the controller gave.
    std::string state;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            state = plugin.State();
            return state.find("(ID: ") != std::string::npos;
        },
        60))
        << state;
    const size_t at = state.find("(ID: ") + 5;
    const std::string serial = state.substr(at, state.find(')', at) - at);
    EXPECT_EQ(PlotPluginProcess::Field(state, "enabled"), "1") << state;

    const std::string selection = "select values " + serial + " max=1";
    EXPECT_EQ(plugin.Command("tool 6001"), "done tool 6001");
    EXPECT_TRUE(road.App().WaitForMessage(selection)) << road.Report();
    EXPECT_EQ(plugin.Command("menu 6002"), "done menu 6002");
    EXPECT_TRUE(WaitUntil([&] { return Occurrences(road.App().Messages(), selection) >= 2; }, 60))
        << road.Report();
}
