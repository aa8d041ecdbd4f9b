// Continuous and step recordings through the real program, read back with python3 as an outside
// program reads the file; and a controller killed while it records leaves a file that holds every
// row a test plug-in in record mode had seen.
#include "tests/controller/app/recordingcheck.h"
#include "tests/controller/app/road/road.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include <sys/stat.h>

#include "src/recfile/jvrec.h"

using namespace apptest;

namespace
{

std::string Problems(const CheckedRecording& file)
{
    std::string all;
    for (const std::string& p : file.problems)
        all += p + "\n";
    return all;
}

} // namespace

TEST(RoadRecordingKinds, AContinuousRecordingHoldsEveryRecordInOrderWithItsComment)
{
    Road road("reccont", {"JUVANO_TEST_AUTOSTART=1"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"UTRMS:1;ITRMS:2;P:3", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();

    const std::string path = road.Home() + "/cont.jvr";
    ASSERT_TRUE(road.Command("record " + path + " bench 3, after the fan change")) << road.Report();
    EXPECT_TRUE(road.App().WaitForMessage("dialog Start recording mode: Start recording mode|"))
        << road.Report();
    ASSERT_TRUE(plugin.WaitForRows(3, 12, 60)) << road.Report();
    ASSERT_TRUE(road.Command("stoprecord")) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("dialog Recording finished")) << road.Report();

    const CheckedRecording file = CheckRecording(path, "consecutive");
    EXPECT_EQ(Problems(file), "") << file.output;
    EXPECT_EQ(file.comment, "bench 3, after the fan change");
    EXPECT_GE(file.rows, 12) << file.output;
    EXPECT_EQ(file.rowsAttr, file.rows) << "the header counts every row";
    for (size_t r = 1; r < file.stamps.size(); ++r)
        EXPECT_GT(file.stamps[r], file.stamps[r - 1]) << "row " << r;
}

TEST(RoadRecordingKinds, AStepRecordingWritesOneRowPerStep)
{
    Road road("recstep", {"JUVANO_TEST_AUTOSTART=1"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"UTRMS:1;ITRMS:2;P:3", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();

    const std::string path = road.Home() + "/steps.jvr";
    ASSERT_TRUE(road.Command("steprecord " + path)) << road.Report();
    ASSERT_TRUE(plugin.WaitFor("mode 3")) << road.Report();
    // A step before the first record of the output has nothing to write and says so; every
    // step that has a row writes exactly one.
    const size_t steps = 4;
    size_t recorded = 0;
    for (size_t asked = 1; recorded < steps && asked <= 100; ++asked)
    {
        ASSERT_TRUE(road.Command("step")) << road.Report();
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                const std::string text = road.App().Messages();
                return Occurrences(text, "step recorded") +
                           Occurrences(text, "step not recorded") ==
                       asked;
            },
            30))
            << road.Report();
        if (Occurrences(road.App().Messages(), "step recorded") > recorded)
        {
            ++recorded;
            // A record-mode plug-in learns of each row as it is written.
            ASSERT_TRUE(plugin.WaitForRows(3, recorded, 30)) << road.Report();
        }
    }
    ASSERT_EQ(recorded, steps) << road.Report();
    EXPECT_EQ(plugin.Rows(3).size(), steps) << "no row but the steps' " << road.Report();
    ASSERT_TRUE(road.Command("stoprecord")) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("dialog Recording finished")) << road.Report();

    const CheckedRecording file = CheckRecording(path, "any");
    EXPECT_EQ(Problems(file), "") << file.output;
    EXPECT_EQ(file.rows, long(steps)) << file.output;
    EXPECT_EQ(file.rowsAttr, long(steps));
    for (size_t r = 1; r < file.records.size(); ++r)
        EXPECT_GE(file.records[r], file.records[r - 1]) << "steps follow the output";
}

TEST(RoadRecordingKinds, AKilledControllerLeavesEveryRowARecordModePluginHadSeen)
{
    Road road("reckill", {"JUVANO_TEST_AUTOSTART=1"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"UTRMS:1;ITRMS:2", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();
    const std::string path = road.Home() + "/killed.jvr";
    ASSERT_TRUE(road.Command("record " + path)) << road.Report();
    ASSERT_TRUE(plugin.WaitForRows(3, 10, 60)) << road.Report();

    road.App().Kill(SIGKILL);
    const std::vector<JournalRow> seen = plugin.Rows(3);
    ASSERT_GE(seen.size(), 10u);

    yrk::JVRec back;
    ASSERT_TRUE(back.LoadFile(wxString::FromUTF8(path)));
    if (!back.CheckNumRows())
    {
        ASSERT_TRUE(back.RepairNumRows());
    }
    ASSERT_GE(back.GetNumRows(), seen.size());
    for (size_t r = 0; r < seen.size(); ++r)
        EXPECT_EQ(back.GetTimeStamp(uint32_t(r)), seen[r].stamp) << "row " << r;
    back.Close();
    const CheckedRecording file = CheckRecording(path, "consecutive");
    EXPECT_EQ(Problems(file), "") << file.output;
}

// Each way a recording start is given up turns the output off and on again ("CONT ON"), the rows
// come again in interactive mode, and nothing is left armed.
TEST(RoadRecordingKinds, EveryStartGivenUpSwitchesTheOutputOnAgain)
{
    Road road("recabort", {"JUVANO_TEST_AUTOSTART=1"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"UTRMS:1;ITRMS:2", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();
    const auto contOns = [&]
    {
        const auto lines = road.Sim().LoggedLines();
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& l)
                                    { return l.find("CONT ON") != std::string::npos; }));
    };
    const struct
    {
        const char* name;
        std::string line;
        const char* logged; // nullptr: nothing is reported
    } cases[] = {
        {"step recording, dialog cancelled", "steprecord", nullptr},
        {"event recording without triggers or file", "eventrecord", "No start trigger defined"},
        {"event recording without triggers", "eventrecord " + road.Home() + "/e.jvr",
         "No start trigger defined"},
        {"step recording into a missing folder", "steprecord " + road.Home() + "/no/such/s.jvr",
         "could not be used for writing"},
    };
    size_t given = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ++given;
        const size_t outputs = contOns();
        const size_t rows = plugin.Rows(1).size();
        ASSERT_TRUE(road.Command(c.line)) << road.Report();
        ASSERT_TRUE(WaitUntil(
            [&] { return Occurrences(road.App().Messages(), "record not started") == given; }, 30))
            << road.Report();
        EXPECT_TRUE(WaitUntil([&] { return contOns() == outputs + 1; }, 30))
            << "the output stays off\n"
            << road.Report();
        EXPECT_TRUE(WaitUntil([&] { return plugin.Rows(1).size() >= rows + 3; }, 60))
            << "no rows again\n"
            << road.Report();
        const std::string messages = road.App().Messages();
        if (c.logged)
        {
            EXPECT_NE(messages.find(c.logged), std::string::npos) << road.Report();
        }
        const size_t at = messages.find("all stopped mode=", messages.rfind("record not started"));
        ASSERT_NE(at, std::string::npos) << "no restart\n" << road.Report();
        const unsigned long flags =
            std::stoul(messages.substr(messages.find("flags=0x", at) + 8), nullptr, 16);
        EXPECT_EQ(flags & 0x640u, 0u) << road.Report();
    }
    struct stat st;
    EXPECT_NE(stat((road.Home() + "/e.jvr").c_str(), &st), 0) << "no file for a start given up";
}
