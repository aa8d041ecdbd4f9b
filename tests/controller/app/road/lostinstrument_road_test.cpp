// What the real controller tells when the instrument under an acquisition goes or changes: the
// simulator switched off and on again with its factory script takes a script variable away (the
// value is named and left out at the next start, the plug-in told, the other values flow), a
// query the instrument refuses ends the acquisition with the communication error, and an
// instrument switched off while values flow or while recording is told in the log and in a
// message bubble, the recording's closing box saying why it ended.
#include "platform/io/serialport.h"
#include "tests/controller/app/road/road.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace apptest;

namespace
{

const char* const kCommunicationError = "There was an error during communication with the device";

// The instrument's script replaced before the controller connects, as the script editor sends
// it: its one variable PKW comes first in the instrument's list.
void SendPowerInKilowattScript(yrk::test::SimProcess& sim)
{
    yrk::wxSerialPort line;
    ASSERT_EQ(line.Open(sim.Link().c_str()), 0);
    ASSERT_EQ(line.SetBaudRate(115200), 0);
    const std::string form = "FORM \"PKW.kW=P:1/1000;\"\n";
    ASSERT_EQ(line.Writev(form.c_str(), form.size(), 1000), int(form.size()));
    ASSERT_TRUE(sim.WaitForLogged("FORM \"PKW.kW=P:1/1000;\""));
}

// The simulator's log lines from `from` on that name the continuous-output query.
std::vector<std::string> QueriesSince(const yrk::test::SimProcess& sim, size_t from)
{
    std::vector<std::string> queries;
    const auto lines = sim.LoggedLines();
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind("ACTN", 0) == 0)
            queries.push_back(lines[i]);
    return queries;
}

} // namespace

// "Sampling values" of one value: while the instrument fills its memory (15 s at 10000 samples a
// second; the progress "Number of recorded values in VXM memory:"), and in a second run while the
// samples are transferred, it is switched off. The capture ends within one time-out, the user is
// told, and the device panel shows the instrument disconnected.
class LostDuringSampling : public testing::TestWithParam<const char*>
{
};

TEST_P(LostDuringSampling, TheCaptureEndsWithinOneTimeOutAndIsTold)
{
    // The link paced as a serial line: the transfer of the samples takes long enough for the
    // instrument to go in the middle of it, however busy the machine.
    CaptureRoad run("lostsampling", {"--paced", "--set", "memory=200000"}, "VXM240");
    Road& road = *run;
    ASSERT_TRUE(road.Ok()) << road.Report();
    ASSERT_TRUE(road.Command("capture samples " + road.Home() + "/lost.jvs 150000 u1"))
        << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage(GetParam(), yrk::test::ScaledSeconds(60)))
        << road.Report();
    const auto lost = std::chrono::steady_clock::now();
    road.Sim().End();
    ASSERT_TRUE(road.App().WaitForMessage("capture ended", yrk::test::ScaledSeconds(30)))
        << road.Report();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - lost).count();
    std::printf("capture ended %.1f s after the instrument went\n", took);
    EXPECT_LE(took, 10.0 * yrk::test::WaitScale() + 1.0) << road.Report();
    EXPECT_TRUE(road.App().WaitForMessage("The VXM device does not answer.")) << road.Report();
    EXPECT_TRUE(road.App().WaitForMessage("line lost")) << road.Report();
    ASSERT_TRUE(road.Command("deviceview")) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("deviceview ")) << road.Report();
    const std::string view =
        road.App().Messages().substr(road.App().Messages().rfind("deviceview "));
    EXPECT_EQ(view.find(" connected"), std::string::npos) << view;
}

INSTANTIATE_TEST_SUITE_P(LostInstrument, LostDuringSampling,
                         testing::Values("progress Recording sampling values...: 0",
                                         "progress Fetching sampling values...: 1"),
                         [](const testing::TestParamInfo<const char*>& info)
                         { return std::string(info.index == 0 ? "recording" : "transfer"); });

// A table asks for U1, I1, the script's PKW and P1 and the values flow. The instrument is switched
// off and on again and comes back with its factory script: PKW is gone. The next start ("Start
// all", or a recording's, whose header is made of the values) names PKW as not available, leaves
// it out of the query and tells the plug-in, whose other three values flow again, the formula's.
struct NextStart
{
    const char* name;
    const char* command; // the path of the recording follows "record "
    int mode;            // the plug-in's rows after it
};

class ValueNoLongerOffered : public testing::TestWithParam<NextStart>
{
};

TEST_P(ValueNoLongerOffered, IsNamedAndLeftOutAtTheNextStart)
{
    const NextStart next = GetParam();
    Road road(std::string("lostvalue") + next.name, {"JUVANO_TEST_AUTOSTART=1"}, {}, "VXM240", "",
              SendPowerInKilowattScript);
    ASSERT_TRUE(road.Ok()) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("script variables PKW")) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"UTRMS:1;ITRMS:1;PKW:0:0:0=VAR? (0:0);P:1", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();
    ASSERT_EQ(ColumnsOf(plugin.Lines()).size(), 4u) << road.Report();

    road.Sim().End();
    ASSERT_TRUE(road.App().WaitForMessage(kCommunicationError, 60)) << road.Report();
    road.Sim().StartAgain();
    const size_t mark = road.Sim().LoggedLines().size();
    const size_t before = plugin.Rows(next.mode).size();
    std::string command = next.command;
    if (command == "record ")
        command += road.Home() + "/lostvalue.jvr";
    ASSERT_TRUE(road.Command(command)) << road.Report();

    EXPECT_TRUE(road.App().WaitForMessage(
        "log 0 Error adding measuring value <i>PKW (0:0)</i>. This value is not available", 30))
        << road.Report();
    ASSERT_TRUE(plugin.WaitFor("requests removed ", 30)) << road.Report();
    ASSERT_TRUE(plugin.WaitForRows(next.mode, before + 5, 60)) << road.Report();
    const auto lines = plugin.Lines();
    const auto columns = ColumnsOf(lines);
    ASSERT_EQ(columns.size(), 3u) << road.Report();
    EXPECT_EQ(columns[0].name + columns[1].name + columns[2].name, "UTRMSITRMSP");
    const auto rows = RowsOfLastMode(lines, next.mode);
    for (size_t i = before; i < rows.size(); ++i)
        EXPECT_GE(RecordPhase(rows[i], columns), 0) << "row " << i << "\n" << road.Report();
    const auto queries = QueriesSince(road.Sim(), mark);
    ASSERT_FALSE(queries.empty()) << yrk::test::JoinedLines(road.Sim().LoggedLines());
    for (const std::string& query : queries)
        EXPECT_EQ(query.find("VAR?"), std::string::npos) << query;
    EXPECT_EQ(Occurrences(road.App().Messages(), kCommunicationError), 1u) << road.Report();
}

INSTANTIATE_TEST_SUITE_P(LostInstrument, ValueNoLongerOffered,
                         testing::Values(NextStart{"startall", "menu 1006", 1},
                                         NextStart{"recording", "record ", 3}),
                         [](const testing::TestParamInfo<NextStart>& info)
                         { return std::string(info.param.name); });

// The catalogue offers the script variable EFF, but the instrument has no tenth variable: it
// refuses the whole query and sends nothing. The acquisition ends with the communication error
// (in the log and in a bubble) a few cycles later instead of waiting for ever with nothing said.
TEST(LostInstrument, AQueryTheInstrumentRefusesEndsWithTheCommunicationError)
{
    Road road("refusedquery", {"JUVANO_TEST_AUTOSTART=1"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"UTRMS:1;EFF:0:9:9=VAR? (9:9)", 0});
    ASSERT_TRUE(plugin.WaitFor("event started", 60)) << road.Report();
    EXPECT_TRUE(road.App().WaitForMessage("log 0 " + std::string(kCommunicationError), 30))
        << road.Report();
    EXPECT_TRUE(plugin.Rows(1).empty()) << road.Report();
}

namespace
{

// What the door says of the message bubbles on the controller's screen now; empty without an
// answer.
std::string BubblesNow(Road& road)
{
    const auto count = [&road] { return Occurrences(road.App().Messages(), "\nbubbles "); };
    const size_t before = count();
    if (!road.Command("bubbles") || !WaitUntil([&] { return count() > before; }, 10))
        return "";
    const std::string all = road.App().Messages();
    const size_t at = all.rfind("\nbubbles ") + 1;
    return all.substr(at, all.find('\n', at) - at);
}

struct LossCase
{
    const char* name;
    bool recording;
};

void PrintTo(const LossCase& c, std::ostream* out)
{
    *out << c.name;
}

class LostInstrumentUnder : public ::testing::TestWithParam<LossCase>
{
};

} // namespace

// The instrument is switched off (its line hangs up) while the values flow, or while they are
// recorded: the communication error is in the log and in a bubble on the screen, and the
// recording's closing box says that the device was lost instead of reading as a stop.
TEST_P(LostInstrumentUnder, TheCommunicationErrorIsInABubbleAndTheRecordingSaysWhyItEnded)
{
    Road road(std::string("lost") + GetParam().name, {"JUVANO_TEST_AUTOSTART=1"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"UTRMS:1;ITRMS:2", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 3, 90)) << road.Report();
    const std::string path = road.Home() + "/lost.jvr";
    if (GetParam().recording)
    {
        ASSERT_TRUE(road.Command("record " + path)) << road.Report();
        ASSERT_TRUE(plugin.WaitForRows(3, 3, 60)) << road.Report();
    }

    road.Sim().End();
    ASSERT_TRUE(road.App().WaitForMessage("log 0 " + std::string(kCommunicationError), 60))
        << road.Report();
    EXPECT_TRUE(WaitUntil(
        [&] { return BubblesNow(road).find(kCommunicationError) != std::string::npos; }, 30))
        << BubblesNow(road) << "\n"
        << road.Report();
    if (GetParam().recording)
    {
        ASSERT_TRUE(road.App().WaitForMessage("dialog Recording finished: ", 60)) << road.Report();
        const std::string messages = road.App().Messages();
        const size_t box = messages.find("dialog Recording finished: ");
        const std::string text = messages.substr(box, messages.find('\n', box) - box);
        EXPECT_NE(text.find("The recording ended because the device was lost."), std::string::npos)
            << text;
        EXPECT_NE(text.find("Statistics:"), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Acquisitions, LostInstrumentUnder,
                         ::testing::Values(LossCase{"Values", false}, LossCase{"Recording", true}),
                         [](const auto& info) { return std::string(info.param.name); });
