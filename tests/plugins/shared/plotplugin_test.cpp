// The shared plug-in frame in a real plug-in process against the fake controller: registration,
// the value commands and their packet, the chain of refresh ticks, and rows from the shared
// memory drawn by the plot.
#include <gtest/gtest.h>

#include <cmath>

#include "src/shm/jvshm.h"
#include "tests/plugins/shared/plotpluginprocess.h"
#include "tests/src/plugin/fakecontroller.h"
#include "tests/src/recfile/rec_test_support.h"
#include "tests/src/shm/shm_test_support.h"
#include "tests/support/runprogram.h"
#include "tests/support/xwindows/xwindows.h"

using namespace yrk;
using namespace yrk::test;
using plottest::PlotPluginProcess;
using rawpeer::U32;

namespace
{

// A test calls Launch, then Register, and only then sends packets and reads the notes. Launch is
// kept out of SetUp because the shared-memory test must create its segment before the plug-in
// process starts. m_plugin is declared last, so it is destroyed before the fake controller and the
// folder that holds its control and notes files.
class PlotPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.Ok());
        std::filesystem::create_directories(m_dir.File("home"));
        // PlotPluginProcess copies this process's environment when it is constructed, so HOME must
        // be set before Launch to reach the plug-in.
        setenv("HOME", m_dir.File("home").c_str(), 1);
    }
    void Launch()
    {
        m_plugin = std::make_unique<PlotPluginProcess>(m_dir.File(""), m_ctrl.GetPort());
        ASSERT_TRUE(m_plugin->Started());
        ASSERT_TRUE(m_ctrl.Accept(60000));
    }
    void Register(uint32_t serial)
    {
        // The plug-in answers packet 13 with the same code. Reading that answer here keeps it out
        // of the way of a test's next Read, such as the one that expects packet 10.
        ASSERT_TRUE(m_ctrl.Send(13, U32(serial) + U32(0)));
        ASSERT_EQ(m_ctrl.Read(60000).code, 13u);
    }
    // The waits of ticks, in the order they came.
    std::vector<int> Waited() const
    {
        std::vector<int> waited;
        // The prefix is 12 characters long, so atoi starts at the number and stops at the first
        // character that is not a digit.
        for (const std::string& l : m_plugin->Notes())
            if (l.rfind("tick waited=", 0) == 0)
                waited.push_back(std::atoi(l.c_str() + 12));
        return waited;
    }

    ShmNames m_names;
    TempDir m_dir;
    FakeController m_ctrl;
    std::unique_ptr<PlotPluginProcess> m_plugin;
};

} // namespace

TEST_F(PlotPlugin, RegistrationShowsTheFrameAndBothValueCommandsAskForTheSelection)
{
    Launch();
    std::string state = m_plugin->State();
    EXPECT_NE(state.find("title=Plot test enabled=0 shown=0"), std::string::npos) << state;
    Register(3);
    state = m_plugin->State();
    EXPECT_NE(state.find("title=Plot test (ID: 3) enabled=1 shown=1"), std::string::npos) << state;
    // "Request value" from the tool bar, "Remove value" and "Request value" from the menu:
    // packet 10 with the plug-in's maximum, 1.
    for (const char* command : {"tool 6001", "menu 6002", "menu 6001"})
    {
        SCOPED_TRACE(command);
        EXPECT_EQ(m_plugin->Command(command), std::string("done ") + command);
        // One packet is read for each command, so a command that sent two would upset the next
        // Read or the Silent check at the end.
        const RawFrame f = m_ctrl.Read();
        EXPECT_EQ(f.code, 10u);
        EXPECT_EQ(f.data, U32(1));
    }
    // An id that is no command is reported as failed and must send nothing to the controller.
    EXPECT_EQ(m_plugin->Command("tool 4711"), "failed tool 4711");
    EXPECT_TRUE(m_ctrl.Silent(100));
}

TEST_F(PlotPlugin, TicksRunWhileStartedAndStopEndsTheChainAfterOneMoreRefresh)
{
    Launch();
    Register(4);
    ASSERT_TRUE(m_ctrl.Send(16));
    // Six ticks must be noted before the first six waits are compared below; more may have come by
    // then, so the rest are ignored.
    ASSERT_TRUE(m_plugin->WaitNotes([](const auto& n)
                                    { return PlotPluginProcess::Count(n, "tick ") >= 6; }));
    const std::vector<int> waited = Waited();
    EXPECT_EQ(std::vector<int>(waited.begin(), waited.begin() + 6),
              (std::vector<int>{30, 80, 130, 180, 230, 230}));
    ASSERT_TRUE(m_ctrl.Send(15));
    // The answer to the stop is awaited first, so the state and notes read next show the plug-in
    // after its chain ended.
    EXPECT_EQ(m_ctrl.ReadCode(17).code, 17u);
    const std::string state = m_plugin->State();
    EXPECT_EQ(PlotPluginProcess::Field(state, "refreshing"), "0") << state;
    EXPECT_EQ(PlotPluginProcess::Field(state, "timer"), "0") << state;
    // A tick refreshes and then notes itself; the stop's refresh is the last one and no tick
    // follows it.
    const std::vector<std::string> notes = m_plugin->Notes();
    // Each tick sets the count back to zero, so it ends as the number of refreshes after the last
    // tick. Notes of refresh, tick, refresh give lastTick 1, lastRefresh 2 and a count of 1.
    size_t lastTick = 0, lastRefresh = 0, refreshesAfterTick = 0;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        if (notes[i].rfind("tick ", 0) == 0)
            lastTick = i, refreshesAfterTick = 0;
        if (notes[i].rfind("refresh ", 0) == 0)
            lastRefresh = i, ++refreshesAfterTick;
    }
    EXPECT_GT(lastRefresh, lastTick) << m_plugin->NotesText();
    EXPECT_EQ(refreshesAfterTick, 1u) << m_plugin->NotesText();
}

TEST_F(PlotPlugin, RowsFromTheSharedMemoryAreDrawnAndABurstBringsTheIntervalDown)
{
    wxSHM owner(true);
    ASSERT_TRUE(owner.Allocate(JVShmLayout::Size));
    const int pair = owner.AllocAllSemaphores(1);
    ASSERT_GE(pair, 0);
    ASSERT_TRUE(owner.SetValueCount(1));
    Launch();
    Register(5);
    m_ctrl.Send(8);
    // One value added, and the list after it.
    m_ctrl.Send(11, U32(0) + U32(1) + RawRecord("U", -1, -1, 1) + RawRecord("U", -1, -1, 1));
    m_ctrl.Send(3, U32(0) + U32(1));
    // This must be the pair that write() waits on and posts, or the two sides would use different
    // semaphores.
    m_ctrl.Send(21, U32(uint32_t(pair)));
    m_ctrl.Send(16);
    ASSERT_TRUE(m_plugin->WaitNotes([](const auto& n)
                                    { return PlotPluginProcess::Count(n, "values added") >= 1; }));
    // The row number lives outside the lambda, so the burst goes on with rows 400 to 409 and their
    // time stamps.
    int row = 0;
    const auto write = [&](int n)
    {
        for (int i = 0; i < n; ++i, ++row)
        {
            // Row 47 gives about 99.999 and row 330 about -99.999, so the first 400 rows already
            // reach both extremes within the 0.01 allowed below.
            const double value = std::sin(row / 30.0) * 100.0;
            ASSERT_TRUE(owner.WaitForPlugin(unsigned(pair)));
            ASSERT_TRUE(owner.WriteRow(1000 + row, &value, 1));
            owner.PostForPlugin(unsigned(pair));
        }
    };
    write(400);
    // Idle until the interval has grown to its top, then a burst.
    ASSERT_TRUE(m_plugin->WaitNotes(
        [](const auto& n)
        {
            // The last note must show both that all 400 rows arrived and that idle ticks brought
            // the interval back to 230; otherwise the drop to 30 would prove nothing.
            return !n.empty() && PlotPluginProcess::Count(n, "tick ") > 0 &&
                   n.back().find("rows=400 next=230") != std::string::npos;
        }));
    // Taken before the burst, so that the search below skips older notes and misses none of the
    // new ones.
    const size_t before = m_plugin->Notes().size();
    write(10);
    ASSERT_TRUE(m_plugin->WaitNotes(
        [&](const auto& n)
        {
            // Every later note is searched, not just the last, because idle ticks soon lengthen
            // the interval again.
            for (size_t i = before; i < n.size(); ++i)
                if (n[i].find("rows=410 next=30") != std::string::npos)
                    return true;
            return false;
        }))
        << m_plugin->NotesText();
    const std::string state = m_plugin->State();
    EXPECT_EQ(PlotPluginProcess::Field(state, "points"), "410") << state;
    EXPECT_EQ(PlotPluginProcess::Field(state, "painter"), "0") << state;
    // Autoscale after the values came: the extremes fill the plot.
    EXPECT_NEAR(std::stod(PlotPluginProcess::Field(state, "max")), 100.0, 0.01) << state;
    EXPECT_NEAR(std::stod(PlotPluginProcess::Field(state, "min")), -100.0, 0.01) << state;
    EXPECT_NE(PlotPluginProcess::Field(state, "ylabels"), "-") << state;
    EXPECT_NE(m_plugin->NotesText().find("values added 1 label=U1"), std::string::npos)
        << m_plugin->NotesText();
    // The picture is taken only on request, so an ordinary run does not need the import program.
    if (const char* dir = std::getenv("JUVANO_SCREENSHOT_DIR"))
    {
        const std::string window = yrk::test::WaitForXWindow("Plot test", 30000);
        ASSERT_FALSE(window.empty());
        const auto taken = yrk::test::RunProgram(
            {"/usr/bin/import", "-window", window, std::string(dir) + "/plotplugin.png"}, "",
            30000);
        EXPECT_EQ(taken.exitCode, 0) << taken.All();
    }
    // The refresh chain is stopped while the shared memory still exists: owner is local and goes
    // at the end of this body, before the fixture's m_plugin.
    m_ctrl.Send(15);
    EXPECT_EQ(m_ctrl.ReadCode(17).code, 17u);
}
