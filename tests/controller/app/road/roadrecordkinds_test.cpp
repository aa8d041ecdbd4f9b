// Continuous and step recordings through the real program, read back with python3 as an outside
// program reads the file; a controller killed while it records leaves a file that holds every
// row a test plug-in in record mode had seen; and the start of a recording asks every power
// channel for auto-range and overrange.
#include "tests/controller/app/recordingcheck.h"
#include "tests/controller/app/road/road.h"
#include "tests/tools/vxmsim/link/ttyclient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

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

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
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
                return Count(text, "step recorded") + Count(text, "step not recorded") == asked;
            },
            30))
            << road.Report();
        if (Count(road.App().Messages(), "step recorded") > recorded)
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
        {"event recording, dialog cancelled", "eventrecord", nullptr},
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
            [&] { return Count(road.App().Messages(), "record not started") == given; }, 30))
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
}

namespace
{

// What the start of a recording asks of each channel (auto-range, then overrange), as the
// simulator logged it; the instrument's ranges are set beforehand, every auto-range off but
// where a case leaves one on.
struct StartCheckCase
{
    const char* name;
    const char* model;
    std::vector<std::string> simArgs;
    std::vector<int> channels;        // the power channels the model has
    std::string autoRangeOn;          // the one left on ("UAM3"), or none
    std::vector<std::string> queries; // asked at the start, in order
    std::string box;                  // the error query shown, or none
};

void PrintTo(const StartCheckCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<std::string> ChannelQueries(const std::vector<int>& channels,
                                        const std::vector<const char*>& kinds)
{
    std::vector<std::string> out;
    for (int channel : channels)
        for (const char* kind : kinds)
            out.push_back(kind + std::to_string(channel) + "?");
    return out;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<int> Vxm240Channels{1, 2, 3, 4};
const std::vector<int> InstalledOf360{1, 3, 5};

class RecordingStartChecks : public ::testing::TestWithParam<StartCheckCase>
{
};

} // namespace

// The auto-range warning and the overrange query look at every power channel of the model, not
// at its query groups (two on a VXM240), and on a VXM360 at its installed channels only.
TEST_P(RecordingStartChecks, EveryPowerChannelIsAskedBeforeARecording)
{
    const StartCheckCase& c = GetParam();
    Road road("recchk" + std::string(c.model), {"JUVANO_TEST_AUTOSTART=1"}, c.simArgs, c.model, "",
              [&c](yrk::test::SimProcess& sim)
              {
                  std::string lines;
                  std::string last;
                  for (const std::string& setting : ChannelQueries(c.channels, {"IAM", "UAM"}))
                  {
                      const std::string name = setting.substr(0, setting.size() - 1);
                      if (name != c.autoRangeOn)
                          lines += (last = name + " 0") + "\n";
                  }
                  yrk::test::TtyClient tty(sim.Link());
                  tty.Write(lines);
                  sim.WaitForLogged(last);
              });
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"UTRMS:1", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();
    const size_t before = road.Sim().LoggedLines().size();
    const std::string path = road.Home() + "/checked.jvr";
    ASSERT_TRUE(road.Command("record " + path)) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("dialog Start recording mode")) << road.Report();
    // Stopped once it records: a stop before the plug-ins have switched finds nothing to stop.
    ASSERT_TRUE(plugin.WaitForRows(3, 1, 60)) << road.Report();
    ASSERT_TRUE(road.Command("stoprecord")) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("dialog Recording finished")) << road.Report();

    std::vector<std::string> asked;
    const std::vector<std::string> logged = road.Sim().LoggedLines();
    for (size_t i = before; i < logged.size(); ++i)
        for (const char* kind : {"IAM", "UAM", "OVRI", "OVRU"})
            if (logged[i].rfind(kind, 0) == 0 && logged[i].back() == '?' &&
                std::isdigit(static_cast<unsigned char>(logged[i][std::strlen(kind)])))
                asked.push_back(logged[i]);
    EXPECT_EQ(asked, c.queries);
    const std::string messages = road.App().Messages();
    EXPECT_EQ(messages.find("You have auto-range enabled for some channels.") != std::string::npos,
              !c.autoRangeOn.empty())
        << road.Report();
    const size_t box = messages.find("box Error: The following channels are in overrange: ");
    const std::string shown = box == std::string::npos
                                  ? std::string()
                                  : messages.substr(box, messages.find('\n', box) - box);
    EXPECT_EQ(shown, c.box) << road.Report();
}

INSTANTIATE_TEST_SUITE_P(
    Channels, RecordingStartChecks,
    ::testing::Values(
        StartCheckCase{"VXM240_overrange_on_I3",
                       "VXM240",
                       {"--set", "overrange=I3:105.3"},
                       Vxm240Channels,
                       "",
                       Joined(ChannelQueries(Vxm240Channels, {"IAM", "UAM"}),
                              ChannelQueries(Vxm240Channels, {"OVRI", "OVRU"})),
                       "box Error: The following channels are in overrange: \\nI3 (105.300000%)"},
        // The first auto-range found ends the search.
        StartCheckCase{"VXM240_autorange_on_U3",
                       "VXM240",
                       {},
                       Vxm240Channels,
                       "UAM3",
                       Joined(ChannelQueries({1, 2, 3}, {"IAM", "UAM"}),
                              ChannelQueries(Vxm240Channels, {"OVRI", "OVRU"})),
                       ""},
        StartCheckCase{"VXM360_channels_1_3_5",
                       "VXM360",
                       {"--set", "channels=1,3,5"},
                       InstalledOf360,
                       "",
                       Joined(ChannelQueries(InstalledOf360, {"IAM", "UAM"}),
                              ChannelQueries(InstalledOf360, {"OVRI", "OVRU"})),
                       ""}),
    [](const ::testing::TestParamInfo<StartCheckCase>& info)
    { return std::string(info.param.name); });
