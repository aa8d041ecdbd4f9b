// A FIFO named as the file of each writer that saves whole, in the real program a user runs it
// in: the controller's project, the time plot's PNG screenshot (addon_chart), the motor plug-in's
// parameter file (addon_drive); the script editor's is in its window's test. Each refuses it at
// once in the file rule's words ("It is not a regular file.", as the recordings, the export and
// the configuration say it), never as the system's "Invalid argument"; the FIFO stays, nothing
// is written into it or waits on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/plugins/addon_chart/charttest_support.h"
#include "tests/plugins/addon_drive/motorroad.h"
#include "tests/support/filestate.h"
#include "tests/support/guardedfifo.h"
#include "tests/support/vxmsimprocess.h"

using namespace apptest;

TEST(NotAFile, AFifoNamedAsAProjectAScreenshotOrAMotorFileIsRefusedInTheFileRulesWords)
{
    motortest::MotorRoad road("notafile");
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    charttest::FakeRoad chart("addon_chart");
    ASSERT_TRUE(chart.ShowVoltage(20));
    plottest::PlotPluginProcess& motor = road.Start();
    ASSERT_TRUE(motortest::WaitSettled(motor)) << motor.NotesText();
    ASSERT_TRUE(motortest::TypeMotorParameters(motor)) << motor.NotesText();

    const struct
    {
        const char* what;
        const char* name;
        // Saves into the path as the user does; what the program told meanwhile.
        std::function<std::string(const std::string& path)> save;
        std::string told; // %s: the path
    } writers[] = {
        {"project saved in the controller", "project.jvp",
         [&](const std::string& path)
         {
             EXPECT_TRUE(road.R().Command("saveproject " + path));
             EXPECT_TRUE(road.R().App().WaitForMessage("project saved ")) << road.R().Report();
             // The log notes its entries once its window has them.
             EXPECT_TRUE(road.R().App().WaitForMessage("log 0 Error saving project", 10))
                 << road.R().Report();
             return road.R().App().Messages();
         },
         "log 0 Error saving project <i>project</i>\\nIt is not a regular file."},
        {"PNG screenshot", "shot.png",
         [&](const std::string& path)
         {
             plottest::PlotPluginProcess& plot = chart.Plugin();
             EXPECT_EQ(plot.Command("answer " + path), "done answer " + path);
             EXPECT_EQ(plot.Command("tool 6020"), "done tool 6020");
             return plot.NotesText();
         },
         "box Error: Image could not be saved.\nIt is not a regular file."},
        {"motor parameter file", "motor.scp",
         [&](const std::string& path) { return motortest::SaveParametersAs(motor, path); },
         "box An error occured: Cannot write the file '%s': It is not a regular file."},
    };
    const std::string dir = road.R().Home() + "/fifos";
    std::filesystem::create_directories(dir);
    for (const auto& w : writers)
    {
        SCOPED_TRACE(w.what);
        // The guard plays a writer only long after the test's own bounds have passed.
        yrk::test::GuardedFifo fifo(dir + "/" + w.name, std::chrono::seconds(60));
        const std::string told = w.save(fifo.Path());
        std::string text = w.told;
        if (const size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, fifo.Path());
        EXPECT_NE(told.find(text), std::string::npos) << text << "\n---\n" << told;
        EXPECT_EQ(told.find("Invalid argument"), std::string::npos) << told;
        EXPECT_TRUE(std::filesystem::is_fifo(fifo.Path()));
        EXPECT_FALSE(fifo.Released()) << "the writer waited on the FIFO";
        EXPECT_EQ(yrk::test::NamesIn(dir), std::set<std::string>{w.name}) << "nothing beside it";
    }
}
