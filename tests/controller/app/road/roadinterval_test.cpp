// The interval measurement commands of the "Device" menu are enabled while the output streams.
// Over a link that carries each record as slowly as a serial line does (the simulator's
// --paced: some 1200 bytes a record at 115200 baud take half of the output cycle), twenty "Start"
// commands during a recording take nothing of the output: every record is in the file, every
// cell is the simulator's, the time stamps have no gap, and no communication error is logged.
#include "tests/controller/app/recordingcheck.h"
#include "tests/controller/app/road/road.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace apptest;

namespace
{

size_t CountLogged(const yrk::test::SimProcess& sim, const std::string& line)
{
    const auto lines = sim.LoggedLines();
    return size_t(std::count(lines.begin(), lines.end(), line));
}

} // namespace

TEST(RoadIntervalCommands, TwentyStartsDuringARecordingOverASlowLinkLoseNoRow)
{
    Road road("interval", {"JUVANO_TEST_AUTOSTART=1"}, {"--paced"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    // Three hundred values: a record of 1213 bytes, 105 ms on the line of a 200 ms cycle.
    TestPlugin& plugin = road.AddPlugin({"UHARM:1:0:99;IHARM:1:0:99;UHARM:2:0:99", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();
    const std::string path = road.Home() + "/interval.jvr";
    ASSERT_TRUE(road.Command("record " + path)) << road.Report();
    ASSERT_TRUE(plugin.WaitForRows(3, 3, 60)) << road.Report();

    const size_t starts = 20;
    for (size_t n = 1; n <= starts; ++n)
    {
        road.Command("menu 1031");
        ASSERT_TRUE(WaitUntil(
            [&] { return Occurrences(road.App().Messages(), "\ncommand 1031\n") >= n; }, 30))
            << road.Report();
    }
    ASSERT_TRUE(WaitUntil([&] { return CountLogged(road.Sim(), "START") >= starts; }, 30))
        << yrk::test::JoinedLines(road.Sim().LoggedLines());
    const size_t seen = plugin.Rows(3).size();
    ASSERT_TRUE(plugin.WaitForRows(3, seen + 3, 60)) << road.Report();
    ASSERT_TRUE(road.Command("stoprecord")) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("dialog Recording finished")) << road.Report();

    EXPECT_EQ(road.App().Messages().find("There was an error during communication"),
              std::string::npos)
        << road.Report();
    const CheckedRecording file = CheckRecording(path, "consecutive");
    std::string problems;
    for (const std::string& p : file.problems)
        problems += p + "\n";
    EXPECT_EQ(problems, "") << file.output;
    EXPECT_GE(file.rows, long(seen + 3)) << file.output;
    EXPECT_EQ(file.rowsAttr, file.rows);
    // The output cycle is 200 ms: a record lost on the way would leave 400 ms or more.
    for (size_t r = 1; r < file.stamps.size(); ++r)
        EXPECT_LT(file.stamps[r] - file.stamps[r - 1], 400) << "row " << r;
}
