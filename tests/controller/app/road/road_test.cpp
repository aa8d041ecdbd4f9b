// The whole road with real programs: the simulated instrument, the controller and three test
// plug-ins at once, each asking for its own values; every row each of them wrote down is checked
// against the simulator's formula. Then what happens when one side goes: a plug-in that closes
// itself, a plug-in killed, the controller killed, the controller closing all plug-ins or quitting
// (CLOSE last-first), the instrument switched off and on again.
#include "platform/io/serialport.h"
#include "tests/controller/app/road/road.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace apptest;

namespace
{

// Three plug-ins with values of their own and shared ones; two list ranges that overlap, so the
// controller merges them into one entry and places a part of it for each plug-in.
const std::vector<std::string> Requests{"UTRMS:1;ITRMS:2;UHARM:1:0:3", "P:3;UTRMS:1",
                                        "FREQ:1;UHARM:1:2:5;S:4"};

class RoadTest : public ::testing::Test
{
protected:
    // Starts the road with the three plug-ins; the acquisition starts when all hold values.
    // secondClosesAfter: the second plug-in closes itself after that many rows.
    void StartThree(const std::string& tag, long secondClosesAfter = 0)
    {
        m_road = std::make_unique<Road>(tag, std::vector<std::string>{"JUVANO_TEST_AUTOSTART=3"});
        ASSERT_TRUE(m_road->Ok()) << m_road->Report();
        for (size_t i = 0; i < Requests.size(); ++i)
            m_road->AddPlugin({Requests[i], i == 1 ? secondClosesAfter : 0});
    }
    // The program ended within the time with exit code 0.
    void ExpectEndedNormally(TestPlugin& plugin, int seconds)
    {
        const int status = plugin.WaitExit(seconds);
        EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n"
                                                                                  << R().Report();
    }
    // The plug-in's own close went through the controller's handshake: it was stopped after it
    // asked to go, was acknowledged and ended normally.
    void ExpectClosedByItself(TestPlugin& closing)
    {
        ExpectEndedNormally(closing, 90);
        const auto lines = closing.Lines();
        const long long asked = EventTime(lines, "closing by itself");
        ASSERT_GT(asked, 0) << R().Report();
        EXPECT_GT(EventTime(lines, "event stopped"), asked) << R().Report();
        EXPECT_TRUE(closing.Has("exit reason 3")) << R().Report();
    }
    // The first and the third plug-in keep receiving rows, every one of them the formula's.
    void ExpectOthersGoOn()
    {
        for (size_t i : {0u, 2u})
        {
            TestPlugin& plugin = R().Plugin(i);
            const size_t before = plugin.Rows(1).size();
            EXPECT_TRUE(plugin.WaitForRows(1, before + 15, 60)) << "plug-in " << i + 1 << "\n"
                                                                << R().Report();
            const auto lines = plugin.Lines();
            const auto columns = ColumnsOf(lines);
            for (const JournalRow& row : RowsOfLastMode(lines, 1))
                EXPECT_GE(RecordPhase(row, columns), 0)
                    << "plug-in " << i + 1 << " row " << row.index;
            EXPECT_TRUE(plugin.IsRunning());
        }
    }
    // The controller's close: acknowledged by the plug-in, which then ended normally.
    void ExpectClosedByController(TestPlugin& plugin)
    {
        ExpectEndedNormally(plugin, 30);
        // Its journal ends with the close and the reason.
        const auto lines = plugin.Lines();
        const long long closed = EventTime(lines, "event close");
        EXPECT_GT(closed, 0) << R().Report();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("exit reason 2 ", 0), 0u) << R().Report();
        EXPECT_GT(EventTime(lines, "exit reason"), closed) << R().Report();
    }
    // Each of the three plug-ins holds that many rows of the acquisition.
    void WaitForRowsInAll(size_t count)
    {
        for (size_t i = 0; i < 3; ++i)
            ASSERT_TRUE(R().Plugin(i).WaitForRows(1, count, 90)) << R().Report();
    }
    Road& R() { return *m_road; }

    std::unique_ptr<Road> m_road;
};

} // namespace

TEST_F(RoadTest, ThreePluginsReceiveEveryRowWithTheSimulatorsValues)
{
    StartThree("three");
    ASSERT_NO_FATAL_FAILURE(WaitForRowsInAll(50));

    std::vector<std::vector<JournalRow>> rows;
    std::vector<std::vector<RoadColumn>> columnsOf;
    for (size_t i = 0; i < 3; ++i)
    {
        const auto lines = R().Plugin(i).Lines();
        const auto& columns = columnsOf.emplace_back(ColumnsOf(lines));
        rows.push_back(RowsOfLastMode(lines, 1));
        EXPECT_EQ(CheckConsecutiveRows(rows[i], columns), "") << "plug-in " << i + 1;
        // The acquisition started once all three held values: nobody missed its first record.
        EXPECT_EQ(RecordPhase(rows[i].front(), columns), 0) << "plug-in " << i + 1;
        // Everything asked for is a column, the merged list range included.
        EXPECT_EQ(columns.size(), i == 0 ? 6u : i == 1 ? 2u : 6u) << R().Report();
    }
    // Every plug-in is handed every row: the same time stamps and records in the same order.
    const size_t common = std::min({rows[0].size(), rows[1].size(), rows[2].size()});
    for (size_t i = 1; i < 3; ++i)
        for (size_t n = 0; n < common; ++n)
        {
            ASSERT_EQ(rows[i][n].stamp, rows[0][n].stamp) << "plug-in " << i + 1 << " row " << n;
            EXPECT_EQ(RecordPhase(rows[i][n], columnsOf[i]), RecordPhase(rows[0][n], columnsOf[0]))
                << "plug-in " << i + 1 << " row " << n;
        }
}

TEST_F(RoadTest, AKilledPluginLeavesTheControllerAndTheOthersRunning)
{
    StartThree("killplugin");
    ASSERT_NO_FATAL_FAILURE(WaitForRowsInAll(5));
    R().Plugin(1).Kill(SIGKILL);
    ASSERT_TRUE(R().App().WaitForMessage("plugin lost")) << R().Report();

    // The acquisition goes on for the others, with a new layout.
    ExpectOthersGoOn();
    ExpectControllerAnswers(R().Port(), R().Report());
}

TEST_F(RoadTest, PluginsEndCleanlyWhenTheControllerIsKilled)
{
    StartThree("killctrl");
    ASSERT_NO_FATAL_FAILURE(WaitForRowsInAll(3));
    // What the killed program never removes from its temporary folder goes with the test's.
    std::string environment = ReadFile("/proc/" + std::to_string(R().App().Pid()) + "/environ");
    std::replace(environment.begin(), environment.end(), '\0', '\n');
    EXPECT_NE(environment.find("\nTMPDIR=" + R().Home() + "/tmp\n"), std::string::npos)
        << environment;
    R().App().Kill(SIGKILL);
    for (size_t i = 0; i < 3; ++i)
    {
        // The plug-in notices the lost link even while its fetch thread waits for a row.
        ExpectEndedNormally(R().Plugin(i), 15);
        EXPECT_TRUE(R().Plugin(i).Has("exit reason 1")) << R().Report();
    }
}

TEST_F(RoadTest, APluginClosingItselfIsAcknowledgedAndTheOthersGoOn)
{
    StartThree("selfclose", 10);
    ExpectClosedByItself(R().Plugin(1));
    EXPECT_EQ(R().App().Messages().find("plugin lost"), std::string::npos) << R().Report();
    // The acquisition goes on without it.
    ExpectOthersGoOn();
    ExpectControllerAnswers(R().Port(), R().Report());
}

TEST_F(RoadTest, QuittingTheControllerClosesEveryPluginAndEnds)
{
    StartThree("quit");
    ASSERT_NO_FATAL_FAILURE(WaitForRowsInAll(3));
    ASSERT_TRUE(R().Command("quit")) << R().Report();
    // The window goes after the last acknowledgement: the program ends by itself.
    EXPECT_EQ(R().App().Wait(60), 0) << R().Report();
    EXPECT_NE(R().App().Messages().find("\nexit\n"), std::string::npos) << R().Report();
    for (size_t i = 0; i < 3; ++i)
        ExpectClosedByController(R().Plugin(i));
}

TEST_F(RoadTest, CloseAllEndsThePluginsAndTheControllerStays)
{
    StartThree("closeall");
    ASSERT_NO_FATAL_FAILURE(WaitForRowsInAll(3));
    ASSERT_TRUE(R().Command("closeall")) << R().Report();
    for (size_t i = 0; i < 3; ++i)
        ExpectClosedByController(R().Plugin(i));
    ExpectControllerAnswers(R().Port(), R().Report());
}

// The order is seen on the wire: the kernel's arrival time of each connection's CLOSE.
TEST(RoadQuit, CloseGoesToThePluginsLastFirst)
{
    Road road("quitorder");
    ASSERT_TRUE(road.Ok()) << road.Report();
    std::vector<std::unique_ptr<PolitePlugin>> plugins;
    for (int i = 0; i < 3; ++i)
    {
        plugins.push_back(std::make_unique<PolitePlugin>(road.Port()));
        // Registered one after the other, so the controller knows them in this order.
        ASSERT_TRUE(plugins.back()->WaitForCode(13)) << road.Report();
    }
    ASSERT_TRUE(road.Command("quit")) << road.Report();
    EXPECT_EQ(road.App().Wait(60), 0) << road.Report();
    ASSERT_GT(plugins[0]->CloseArrival(), 0) << road.Report();
    EXPECT_GT(plugins[0]->CloseArrival(), plugins[1]->CloseArrival()) << road.Report();
    EXPECT_GT(plugins[1]->CloseArrival(), plugins[2]->CloseArrival()) << road.Report();
}

namespace
{

// What the device view shows, as the door notes it: 1 connected, 0 not, -1 no answer.
int DeviceShownConnected(Road& road)
{
    const auto count = [&road] { return Occurrences(road.App().Messages(), "\ndeviceconnected "); };
    const size_t before = count();
    if (!road.Command("deviceconnected") || !WaitUntil([&] { return count() > before; }, 10))
        return -1;
    const std::string messages = road.App().Messages();
    return messages[messages.rfind("\ndeviceconnected ") + 17] == '1' ? 1 : 0;
}

} // namespace

// The instrument goes under a running acquisition (switched off: its line hangs up) and comes
// back on the same port. The device view no longer shows it connected; "Start all" while it is
// away says that it cannot be reached and starts nothing; once it is back (still answering in
// the binary output format, as behind an unplugged adapter) "Start all" opens the line again
// and the values flow, the formula's, without a reconnection by hand.
TEST(RoadLostLine, StartAllOpensTheLineAgainOnceTheInstrumentIsBack)
{
    Road road("lostline", {"JUVANO_TEST_AUTOSTART=1"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& plugin = road.AddPlugin({"UTRMS:1;ITRMS:2", 0});
    ASSERT_TRUE(plugin.WaitForRows(1, 5, 90)) << road.Report();
    EXPECT_EQ(DeviceShownConnected(road), 1) << road.Report();

    road.Sim().End();
    ASSERT_TRUE(road.App().WaitForMessage("There was an error during communication", 60))
        << road.Report();
    EXPECT_EQ(DeviceShownConnected(road), 0) << "a line that is gone\n" << road.Report();

    const size_t logged = road.Sim().LoggedLines().size();
    ASSERT_TRUE(road.Command("menu 1006")) << "Start all stays enabled\n" << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("cannot be reached", 60)) << road.Report();
    EXPECT_EQ(DeviceShownConnected(road), 0) << road.Report();

    road.Sim().StartAgain();
    {
        yrk::wxSerialPort line;
        ASSERT_EQ(line.Open(road.Sim().Link().c_str()), 0) << "the controller let the line go";
        ASSERT_EQ(line.SetBaudRate(115200), 0);
        ASSERT_EQ(line.Writev("FRMT 1\n", 7, 1000), 7);
        ASSERT_TRUE(road.Sim().WaitForLogged("FRMT 1"));
    }
    const size_t before = plugin.Rows(1).size();
    ASSERT_TRUE(road.Command("menu 1006")) << road.Report();
    ASSERT_TRUE(plugin.WaitForRows(1, before + 10, 90)) << road.Report();
    EXPECT_EQ(DeviceShownConnected(road), 1) << road.Report();
    const auto lines = plugin.Lines();
    const auto columns = ColumnsOf(lines);
    const auto rows = RowsOfLastMode(lines, 1);
    for (size_t i = before; i < rows.size(); ++i)
        EXPECT_GE(RecordPhase(rows[i], columns), 0) << "row " << i;
    const auto afterRestart = road.Sim().LoggedLines();
    EXPECT_NE(std::find(afterRestart.begin() + long(logged), afterRestart.end(), "CONT ON"),
              afterRestart.end())
        << yrk::test::JoinedLines(afterRestart);
}
