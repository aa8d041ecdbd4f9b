// The real controller connected to the simulated instrument: the connect sequence, a plug-in's
// value accepted with code 11, the shared-memory layout (3, 21) and START (16), the query and
// "CONT ON" in the instrument's log, and a plug-in that stops taking rows ending the acquisition
// with the stop sequence; exclusive mode, and the values a changed measuring mode no longer
// delivers taken away when it ends.
#include "tests/controller/app/appprocess.h"
#include "tests/controller/app/controlledapp.h"
#include "tests/controller/app/fakeplugin.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"

#include <algorithm>
#include <memory>

using namespace apptest;

namespace
{

const std::string AppDir = JUVANO_APP_DIR;

bool WaitForLine(const yrk::test::SimProcess& sim, const std::string& line, int seconds = 30)
{
    const auto end = yrk::test::DeadlineIn(std::chrono::seconds(seconds));
    while (std::chrono::steady_clock::now() < end)
    {
        const auto lines = sim.LoggedLines();
        if (std::find(lines.begin(), lines.end(), line) != lines.end())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

TEST(Acquisition, ConnectStartAndEndWhenAPluginStopsTakingRows)
{
    yrk::test::SimOptions opts;
    opts.args = {"--deterministic"};
    yrk::test::SimProcess sim(opts);
    const std::string home = MakeTempDir();
    const std::string shm = UniqueShmName("acquisition");
    AppProcess app(home, shm, AppDir, {}, false,
                   {"JUVANO_PLUGIN_PORTS=24200-24299", "JUVANO_TEST_DEVICE=" + sim.Link(),
                    "JUVANO_TEST_AUTOSTART=1"});
    ASSERT_TRUE(app.WaitForMessage("connected VXM240")) << app.Messages();
    ASSERT_TRUE(WaitForLine(sim, "*CLS;SYST:LANG YRK"))
        << yrk::test::JoinedLines(sim.LoggedLines());
    {
        const auto lines = sim.LoggedLines();
        const auto cls = std::find(lines.begin(), lines.end(), "*CLS;FRMT 1");
        ASSERT_NE(cls, lines.end()) << yrk::test::JoinedLines(lines);
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "LEN"), lines.end())
            << yrk::test::JoinedLines(lines);
    }

    const uint16_t port = ServerPort(app);
    FakePlugin plugin(port);
    ASSERT_TRUE(plugin.IsConnected());
    RawPacket p;
    ASSERT_TRUE(plugin.ReceiveCode(13, p));
    EXPECT_EQ(p.U32(0), 1001u);

    std::vector<uint8_t> add;
    PutU32(add, 1);
    const auto record = RequestRecord("UTRMS", "UTRMS", 1);
    add.insert(add.end(), record.begin(), record.end());
    ASSERT_TRUE(plugin.Send(4, add));
    ASSERT_TRUE(plugin.ReceiveCode(11, p)) << app.Messages();
    EXPECT_EQ(p.U32(0), 1u) << "the flag is echoed";
    EXPECT_EQ(p.U32(4), 1u) << "one request added";
    EXPECT_EQ(p.data.size(), 8u + 2 * 62u);

    // The layout: the value follows the two pseudo values of the row.
    ASSERT_TRUE(plugin.ReceiveCode(3, p)) << app.Messages();
    ASSERT_EQ(p.data.size(), 8u);
    EXPECT_EQ(p.U32(0), 2u);
    EXPECT_EQ(p.U32(4), 1u);
    ASSERT_TRUE(plugin.ReceiveCode(21, p));
    ASSERT_EQ(p.data.size(), 4u);
    ASSERT_TRUE(plugin.ReceiveCode(16, p));

    ASSERT_TRUE(WaitForLine(sim, "CONT ON")) << yrk::test::JoinedLines(sim.LoggedLines());
    const auto lines = sim.LoggedLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ACTN;*TST? 20;*TST? 21;UTRMS1?"), lines.end())
        << yrk::test::JoinedLines(lines);

    // The plug-in never frees its slot: after about a second the acquisition ends.
    ASSERT_TRUE(plugin.ReceiveCode(15, p, 30000)) << app.Messages();
    const std::vector<std::string> expected{"STOP",   "RESET",   "CONT OFF",
                                            "FRMT 0", "ERRALL?", "FRMT 1"};
    auto stopSequenceLogged = [&]
    {
        const auto after = sim.LoggedLines();
        const auto start = std::find(after.begin(), after.end(), "CONT ON");
        return start != after.end() &&
               std::search(start, after.end(), expected.begin(), expected.end()) != after.end();
    };
    const auto end = yrk::test::DeadlineIn(std::chrono::seconds(30));
    while (!stopSequenceLogged() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(stopSequenceLogged()) << yrk::test::JoinedLines(sim.LoggedLines());
    RemoveShm(shm);
}

TEST(Acquisition, ExclusiveModeRelaysInstrumentTextBothWays)
{
    yrk::test::SimOptions opts;
    opts.args = {"--deterministic"};
    yrk::test::SimProcess sim(opts);
    const std::string home = MakeTempDir();
    const std::string shm = UniqueShmName("exclusive");
    AppProcess app(home, shm, AppDir, {}, false,
                   {"JUVANO_PLUGIN_PORTS=24200-24299", "JUVANO_TEST_DEVICE=" + sim.Link()});
    ASSERT_TRUE(app.WaitForMessage("connected VXM240")) << app.Messages();
    const uint16_t port = ServerPort(app);
    FakePlugin exclusive(port), other(port);
    RawPacket p;
    ASSERT_TRUE(exclusive.ReceiveCode(13, p));
    ASSERT_TRUE(other.ReceiveCode(13, p));

    // Everyone stops first; the switch follows the last acknowledgement.
    ASSERT_TRUE(exclusive.Send(2));
    for (FakePlugin* plugin : {&exclusive, &other})
    {
        ASSERT_TRUE(plugin->ReceiveCode(15, p));
        ASSERT_TRUE(plugin->Send(17));
    }
    ASSERT_TRUE(exclusive.ReceiveCode(9, p));
    EXPECT_EQ(p.U32(0), 1001u);
    ASSERT_TRUE(other.ReceiveCode(9, p));
    ASSERT_TRUE(exclusive.ReceiveCode(16, p));
    EXPECT_EQ(exclusive.Status(), 0u);

    // Only the exclusive plug-in may talk to the instrument.
    ASSERT_TRUE(other.SendText(18, "*IDN?\n"));
    EXPECT_EQ(other.Status(), 6u);
    ASSERT_TRUE(other.Send(2));
    EXPECT_EQ(other.Status(), 5u);

    ASSERT_TRUE(exclusive.SendText(18, "*IDN?\n"));
    std::string answer;
    while (answer.find('\n') == std::string::npos && exclusive.ReceiveCode(2, p, 10000))
        answer += p.Text();
    // The session runs with binary answers: the identity comes as a definite-length block.
    EXPECT_NE(answer.find("YRK,VXM240,"), std::string::npos) << answer;
    // The text went out without its terminating zero.
    for (const std::string& line : sim.LoggedLines())
        EXPECT_EQ(line.find("\\x00"), std::string::npos) << line;
    EXPECT_FALSE(WaitForLine(sim, "CONT ON", 1)) << "no continuous output in exclusive mode";

    // Code 2 again leaves exclusive mode: only the exclusive plug-in was running.
    ASSERT_TRUE(exclusive.Send(2));
    ASSERT_TRUE(exclusive.ReceiveCode(15, p));
    ASSERT_TRUE(exclusive.Send(17));
    ASSERT_TRUE(exclusive.ReceiveCode(8, p));
    ASSERT_TRUE(other.ReceiveCode(8, p));
    RemoveShm(shm);
}

// The configuration plug-in switches the instrument from harmonics ("MODE 3") to normal measuring
// while it holds it. Once it gives the instrument back, the controller asks whether to remove
// the values the new mode does not offer; Yes takes the plug-in's harmonics away, and the next
// start no longer asks the instrument for them. Its voltage, offered in both modes, stays.
TEST(Acquisition, LeavingExclusiveModeInAnotherMeasuringModeRemovesWhatItNoLongerOffers)
{
    yrk::test::SimOptions opts;
    opts.args = {"--deterministic", "--set", "mode=3"};
    yrk::test::SimProcess sim(opts);
    ControlledApp run("modechange", {"JUVANO_TEST_DEVICE=" + sim.Link()});
    ASSERT_TRUE(run.app->WaitForMessage("connected VXM240")) << run.app->Messages();
    const uint16_t port = ServerPort(*run.app);
    ASSERT_NE(port, 0) << run.app->Messages();
    PolitePlugin setup(port);
    ASSERT_TRUE(setup.WaitForCode(13));
    std::vector<uint8_t> add;
    PutU32(add, 0);
    for (const auto& record :
         {RequestRecord("UTRMS", "UTRMS", 1), RequestRecord("UHARM", "UHARM", 1, 0, 3)})
        add.insert(add.end(), record.begin(), record.end());
    ASSERT_TRUE(setup.Send(4, add));
    ASSERT_TRUE(setup.WaitForCode(11)) << run.app->Messages();
    ASSERT_EQ(run.app->Messages().find("Error adding measuring value"), std::string::npos)
        << run.app->Messages();

    ASSERT_TRUE(setup.Send(2));
    ASSERT_TRUE(setup.WaitForCode(9)) << run.app->Messages();
    const std::string normal = "MODE 0\n";
    std::vector<uint8_t> text(normal.begin(), normal.end());
    text.push_back(0);
    ASSERT_TRUE(setup.Send(18, text));
    ASSERT_TRUE(sim.WaitForLogged("MODE 0")) << yrk::test::JoinedLines(sim.LoggedLines());
    ASSERT_TRUE(setup.Send(2));
    ASSERT_TRUE(setup.WaitForCode(8)) << run.app->Messages();

    // The recorder answers the question with its default button, Yes.
    ASSERT_TRUE(run.app->WaitForMessage(
        "box Measuring mode changed: You have changed the measuring mode, which made some values "
        "in the opened plugins invalid.\\nDo you want to remove the invalid values?",
        30))
        << run.app->Messages();
    EXPECT_TRUE(setup.WaitForCode(12)) << "the plug-in is told what it lost";
    ASSERT_TRUE(run.app->WaitForMessage("Measuring value <i>UHARM1 (0:3)</i> has been removed."))
        << run.app->Messages();
    EXPECT_EQ(Occurrences(run.app->Messages(), "has been removed."), 1u) << run.app->Messages();

    const size_t before = sim.LoggedLines().size();
    run.Command("start");
    auto since = [&]
    {
        const std::vector<std::string> lines = sim.LoggedLines();
        return std::vector<std::string>(lines.begin() + long(std::min(before, lines.size())),
                                        lines.end());
    };
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            const auto lines = since();
            return std::find(lines.begin(), lines.end(), "CONT ON") != lines.end();
        }))
        << yrk::test::JoinedLines(since());
    const auto lines = since();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ACTN;*TST? 20;*TST? 21;UTRMS1?"), lines.end())
        << yrk::test::JoinedLines(lines);
}
