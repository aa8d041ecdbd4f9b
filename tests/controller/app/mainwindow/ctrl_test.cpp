// The main window: how it starts (restricted or not), announces modes to the plug-ins, and what
// a close request does in each state.
#include <wx/statusbr.h>

#include "controller/app/gui/log/jvlogwnd.h"
#include "controller/app/gui/mainwindow/jvctrl.h"
#include "controller/device/rqlist/jvpluginrecord.h"
#include "src/recfile/jvrec.h"
#include "src/recheader/jvrecordheader.h"
#include "src/shm/jvshm.h"
#include "tests/controller/app/appprocess.h"
#include "tests/controller/app/mainwindow/ctrlfixture.h"
#include "tests/controller/app/testvalues.h"

using namespace yrk;
using apptest::Expected;
using apptest::Voltage;
using guitest::Pump;
using guitest::PumpUntil;

// Registered while the program's statics are set up, before the tests run, because each test here
// needs the wx application that the environment starts. GoogleTest owns the object and deletes it;
// the pointer only carries the registration.
static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

using Ctrl = guitest::CtrlFixture;

} // namespace

// With no other controller's memory present the window starts unrestricted, which is the
// counterpart of the next test.
TEST_F(Ctrl, StartsInConfigurationModeWithTheMemoryItsOwn)
{
    Make(0);
    EXPECT_FALSE(m_ctrl->GetState().IsRestricted());
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_CONFIGURATION);
    // The new project holds the acquisition until the user starts it.
    EXPECT_EQ(m_ctrl->GetState().GetFlags(), JVSTATE_IDLE | JVSTATE_HOLD);
    EXPECT_EQ(m_ctrl->GetStatusBar()->GetStatusText(2), "config mode");
    EXPECT_EQ(m_ctrl->GetTitle(), "Juvano 1.18: [no project] ");
}

TEST_F(Ctrl, ASecondControllerIsRestricted)
{
    // Stands for the first controller. It must allocate before Make, since the window finds out at
    // its start whether the memory is already taken, and it stays in scope to the end so that the
    // memory lives on.
    wxSHM other(true);
    ASSERT_TRUE(other.Allocate(JVCtrl::SharedMemorySize));
    Make(1);
    EXPECT_TRUE(m_ctrl->GetState().IsRestricted());
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_NONE);
    EXPECT_EQ(m_ctrl->GetStatusBar()->GetStatusText(2), "none mode");
    // Waits with the event queue running, because the log entry need not be there yet when Make
    // returns.
    ASSERT_TRUE(PumpUntil([&] { return !m_ctrl->GetLogWindow()->GetEntries().empty(); }));
    EXPECT_TRUE(m_ctrl->GetLogWindow()->GetEntries().back().text.Contains("restricted mode"));
    EXPECT_EQ(m_ctrl->GetLogWindow()->GetEntries().back().level, 1);
    // The first value request of a plug-in is refused.
    EXPECT_EQ(m_ctrl->CheckAccess(JVACCESS_ADD_VALUES, *m_ctrl->GetPlugins()[0]), 3);
    // Deleted directly, so that its destructor has run before the memory is probed below. The
    // pointer is cleared so that nothing uses the deleted window afterwards.
    delete m_ctrl;
    m_ctrl = nullptr;
    // The restricted one left the other's memory alone.
    wxSHM plugin(false);
    EXPECT_TRUE(plugin.Connect());
}

// One window goes through three switches: configuration to interactive, interactive to exclusive,
// and back to configuration. Each part builds on the state the one before left, so their order
// matters.
TEST_F(Ctrl, ModesAreAnnouncedToEveryPluginInOrder)
{
    Make(3);
    ASSERT_TRUE(m_ctrl->SwitchMode(JVModeOccasion::PluginConnected));
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_INTERACTIVE);
    EXPECT_EQ(m_ctrl->GetStatusBar()->GetStatusText(2), "interactive mode");
    ASSERT_EQ(m_sent.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m_sent[i].serial, 1001 + i);
        EXPECT_EQ(m_sent[i].code, static_cast<uint32_t>(JVPROTOCOL_SHAREDMODE));
    }
    // A switch that changes nothing returns false.
    EXPECT_FALSE(m_ctrl->SwitchMode(JVModeOccasion::PluginConnected)) << "already interactive";

    // Emptied so that the count and the positions below concern only the next switch.
    m_sent.clear();
    // Plug-in and pending flag are both set before the switch, which then picks exclusive mode
    // once all have stopped.
    m_ctrl->SetExclusivePlugin(m_ctrl->GetPlugins()[1].get());
    m_ctrl->GetState().SetFlags(JVSTATE_EXCLUSIVE_PENDING);
    ASSERT_TRUE(m_ctrl->SwitchMode(JVModeOccasion::AllStopped));
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_EXCLUSIVE);
    ASSERT_EQ(m_sent.size(), 3u);
    EXPECT_EQ(m_sent[0].code, static_cast<uint32_t>(JVPROTOCOL_EXCLUSIVEMODE));
    // The message carries the serial of the exclusive plug-in as four bytes, lowest first: 0xEA,
    // 0x03 is 0x03EA, or 1002, the second plug-in.
    EXPECT_EQ(m_sent[0].data, (std::vector<uint8_t>{0xEA, 0x03, 0, 0}));
    ASSERT_TRUE(PumpUntil([&] { return !m_ctrl->GetLogWindow()->GetEntries().empty(); }));
    EXPECT_TRUE(
        m_ctrl->GetLogWindow()->GetEntries().back().text.StartsWith("Starting exclusive mode."));

    m_sent.clear();
    m_ctrl->GetState().SetFlags(JVSTATE_RESTART);
    m_ctrl->GetPlugins().clear();
    // The exclusive plug-in came from the list just emptied, so the pointer must not outlive it.
    m_ctrl->SetExclusivePlugin(nullptr);
    ASSERT_TRUE(m_ctrl->SwitchMode(JVModeOccasion::ModeEnded));
    EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_CONFIGURATION)
        << "exclusive mode ended without plug-ins";
    // Back in configuration mode the acquisition is held again, as after the start, and the
    // restart request is used up.
    EXPECT_TRUE(m_ctrl->GetState().HasFlags(JVSTATE_HOLD));
    EXPECT_FALSE(m_ctrl->GetState().HasFlags(JVSTATE_RESTART));
}

TEST_F(Ctrl, CloseRequestsThatAreRefused)
{
    struct Case
    {
        JVMode mode;
        uint32_t flags;
    };
    // The first case is refused for its mode alone, the other three for a flag: an armed recording
    // or an acknowledgement still awaited.
    const Case cases[] = {{JVMODE_RECORDING, 0},
                          {JVMODE_CONFIGURATION, JVSTATE_RECORD_ARMED},
                          {JVMODE_INTERACTIVE, JVSTATE_CLOSE_ACK},
                          {JVMODE_CONFIGURATION, JVSTATE_CONFIG_ACK}};
    Make(1);
    for (const Case& c : cases)
    {
        // Saved and put back after each case, so that a flag from one case cannot cause the
        // refusal of the next. The mode needs no such care, as each case sets its own.
        const uint32_t keep = m_ctrl->GetState().GetFlags();
        m_ctrl->GetState().SetMode(c.mode);
        m_ctrl->GetState().SetFlags(c.flags);
        EXPECT_FALSE(m_ctrl->Close()) << "mode " << c.mode << " flags " << c.flags;
        // Runs the queue before looking, since a window's destruction would come only with later
        // events. A refused close must also leave no quit pending and send the plug-ins nothing.
        Pump();
        EXPECT_FALSE(m_destroyed);
        EXPECT_FALSE(m_ctrl->IsQuitPending());
        EXPECT_TRUE(m_sent.empty());
        m_ctrl->GetState().ReplaceFlags(keep);
    }
}

TEST_F(Ctrl, QuitWithoutPluginsDestroysTheWindow)
{
    Make(0);
    m_ctrl->GetState().SetFlags(JVSTATE_RESTART);
    EXPECT_TRUE(m_ctrl->Close());
    // Close returns before the window is gone; wx deletes a top-level window later from its event
    // loop.
    ASSERT_TRUE(PumpUntil([&] { return m_destroyed; }));
}

TEST_F(Ctrl, QuitWithPluginsClosesThemLastFirstAndWaits)
{
    Make(3);
    m_ctrl->GetState().SetFlags(JVSTATE_RESTART);
    EXPECT_TRUE(m_ctrl->Close());
    Pump();
    EXPECT_FALSE(m_destroyed) << "the window goes once every plug-in has closed";
    EXPECT_TRUE(m_ctrl->IsQuitPending());
    EXPECT_TRUE(m_ctrl->GetState().HasFlags(JVSTATE_CLOSE_ACK));
    EXPECT_FALSE(m_ctrl->GetState().HasFlags(JVSTATE_RESTART));
    // Each is stopped, then told to close, last first.
    std::vector<int> closed;
    // The stops are recorded in the same list, so the close messages are picked out to compare
    // their order alone.
    for (const auto& sent : m_sent)
        if (sent.code == static_cast<uint32_t>(JVPROTOCOL_CLOSE))
            closed.push_back(sent.serial);
    EXPECT_EQ(closed, (std::vector<int>{1003, 1002, 1001}));
    EXPECT_EQ(m_sent.front().code, static_cast<uint32_t>(JVPROTOCOL_STOP));
    // A second request while the acknowledgements are awaited is refused.
    EXPECT_FALSE(m_ctrl->Close());
}

// Unlike an ordinary close, which a running recording refuses, the forced one goes through: the
// file is written, the plug-ins get their messages, and the window goes.
TEST_F(Ctrl, AForcedCloseDuringARecordingWritesItAndTellsThePlugins)
{
    // Removed when the test program ends, also after a failed check.
    const std::string dir = apptest::MakeTempDir();
    ASSERT_FALSE(dir.empty());
    const wxString path = dir + "/forced.jvr";
    Make(2);
    // The header has one column, so each row appended below holds one value.
    auto rec = std::make_unique<JVRec>(JVREC_NORMAL, NewRecordHeader({Voltage()}));
    ASSERT_TRUE(rec->Create(path));
    ASSERT_TRUE(rec->AppendRow(1000, {230.5}));
    ASSERT_TRUE(rec->AppendRow(1200, {231.0}));
    // The window owns the recording from here on, so finishing the file is up to its close.
    m_ctrl->SetRecording(std::move(rec));
    m_ctrl->GetState().SetMode(JVMODE_RECORDING);
    m_ctrl->GetState().ClearFlags(JVSTATE_IDLE);

    // The session ends: the close cannot be refused.
    m_ctrl->Close(true);
    ASSERT_TRUE(PumpUntil([&] { return m_destroyed; }));
    // Both stops go out before the first close, so the entry at position 2 is the first close
    // message.
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{JVPROTOCOL_STOP, JVPROTOCOL_STOP, JVPROTOCOL_CLOSE,
                                              JVPROTOCOL_CLOSE}));
    EXPECT_EQ(m_sent[2].serial, 1002) << "closed last first";

    // Read back through a fresh object, so the row count comes from the file and not from memory.
    JVRec back;
    ASSERT_TRUE(back.LoadFile(path));
    EXPECT_EQ(back.GetNumRows(), 2u) << "the buffered rows reached the file";
}
