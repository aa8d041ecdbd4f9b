// The controller state without windows: the access check, the mode switches, the close request
// and the packets that announce a mode, each as a table of state and request against result.
#include <gtest/gtest.h>

#include "controller/app/core/state/jvctrlstate.h"
#include "controller/app/core/state/jvmodeswitch.h"
#include "controller/device/rqlist/jvpluginrecord.h"

using namespace yrk;

namespace
{

// Puts a controller state into a given mode with given flags and compares what it decides with
// tables of expected results. The owner here answers the state's two questions, which plug-in is
// exclusive and whether an instrument is connected, from plain fields, and keeps the status text
// the state sends back. The access and status text tests pass such an owner; the others build the
// state without one. Since SetFlags adds to the flags already set, the table tests that set flags
// build a new state for each row. The last test needs no state object: it checks the bytes of the
// packets that announce a mode.
struct FakeOwner : JVCtrlStateOwner
{
    JVPluginRecord* exclusive = nullptr;
    bool connected = false;
    wxString status;
    JVPluginRecord* GetExclusivePlugin() const override { return exclusive; }
    bool IsInstrumentConnected() const override { return connected; }
    void ShowStatusText(const wxString& text, int field) override
    {
        // Text for other fields is dropped, so the status checks below pass only if the mode text
        // goes to field 2.
        if (field == 2)
        {
            status = text;
        }
    }
};

} // namespace

TEST(CtrlState, AccessCheck)
{
    JVPluginRecord me(1001), other(1002);
    // The rows name the exclusive plug-in by role, and the loop turns the role into a pointer. Me
    // is the record that asks for access, Other a different one, and Nobody becomes null.
    enum Who
    {
        Nobody,
        Me,
        Other
    };
    struct Case
    {
        int kind;
        JVMode mode;
        uint32_t flags;
        Who exclusive;
        bool connected;
        int result;
    };
    // The rows also fix which refusal wins when several could apply. A plug-in that is already
    // exclusive gets 0 when it asks for exclusive mode again, but 2 once JVSTATE_CLOSE_ACK is set,
    // so the pending close outranks its claim. Without an instrument, adding values gives 12 in
    // configuration mode but 0 while a recording is viewed.
    const Case cases[] = {
        // Values: refused in mode none (a second controller) and while a plug-in is exclusive.
        {JVACCESS_ADD_VALUES, JVMODE_NONE, 0, Nobody, true, 3},
        {JVACCESS_REMOVE_VALUES, JVMODE_NONE, 0, Nobody, true, 3},
        {JVACCESS_ADD_VALUES, JVMODE_EXCLUSIVE, 0, Me, true, 5},
        {JVACCESS_ADD_VALUES, JVMODE_INTERACTIVE, 0, Nobody, true, 0},
        {JVACCESS_ADD_VALUES, JVMODE_CONFIGURATION, 0, Nobody, false, 12},
        {JVACCESS_ADD_VALUES, JVMODE_VIEW_RECORD, 0, Nobody, false, 0},
        // Command text: only from the exclusive plug-in, in exclusive mode.
        {JVACCESS_COMMAND_TEXT, JVMODE_EXCLUSIVE, 0, Me, true, 0},
        {JVACCESS_COMMAND_TEXT, JVMODE_EXCLUSIVE, 0, Me, false, 12},
        {JVACCESS_COMMAND_TEXT, JVMODE_EXCLUSIVE, 0, Other, true, 6},
        {JVACCESS_COMMAND_TEXT, JVMODE_INTERACTIVE, 0, Nobody, true, 6},
        {JVACCESS_COMMAND_TEXT, JVMODE_CONFIGURATION, 0, Me, true, 6},
        // Exclusive mode.
        {JVACCESS_EXCLUSIVE, JVMODE_INTERACTIVE, JVSTATE_CLOSE_ACK, Nobody, true, 2},
        {JVACCESS_EXCLUSIVE, JVMODE_EXCLUSIVE, JVSTATE_CLOSE_ACK, Me, true, 2},
        {JVACCESS_EXCLUSIVE, JVMODE_NONE, 0, Nobody, true, 3},
        {JVACCESS_EXCLUSIVE, JVMODE_EXCLUSIVE, 0, Me, true, 0},
        {JVACCESS_EXCLUSIVE, JVMODE_EXCLUSIVE, 0, Other, true, 5},
        {JVACCESS_EXCLUSIVE, JVMODE_RECORDING, 0, Nobody, true, 4},
        {JVACCESS_EXCLUSIVE, JVMODE_VIEW_RECORD, 0, Nobody, true, 4},
        {JVACCESS_EXCLUSIVE, JVMODE_CONFIGURATION, 0, Nobody, false, 12},
        {JVACCESS_EXCLUSIVE, JVMODE_INTERACTIVE, 0, Nobody, true, 0},
    };
    for (const Case& c : cases)
    {
        // The owner is declared before the state that holds its address, so it is destroyed after
        // it.
        FakeOwner owner;
        owner.connected = c.connected;
        owner.exclusive = c.exclusive == Me ? &me : c.exclusive == Other ? &other : nullptr;
        JVCtrlState state(&owner);
        state.SetMode(c.mode);
        state.SetFlags(c.flags);
        // No row expects -7, so the check after the call proves that CheckAccess stored its result
        // in the record, also when that result is 0.
        me.SetLastResult(-7);
        EXPECT_EQ(state.CheckAccess(c.kind, me), c.result)
            << "kind " << c.kind << " mode " << c.mode << " flags " << c.flags << " exclusive "
            << c.exclusive;
        EXPECT_EQ(me.GetLastResult(), c.result);
    }
    // Unknown kinds keep the last result.
    FakeOwner owner;
    JVCtrlState state(&owner);
    me.SetLastResult(14);
    // For a kind it does not know, the call hands back what the record already holds, here the 14
    // set just before.
    EXPECT_EQ(state.CheckAccess(4, me), 14);
    EXPECT_EQ(state.CheckAccess(99, me), 14);
}

TEST(CtrlState, ModesStatusTextsAndThePreviousMode)
{
    FakeOwner owner;
    JVCtrlState state(&owner);
    EXPECT_EQ(state.GetMode(), JVMODE_NONE);
    state.SetMode(JVMODE_CONFIGURATION);
    EXPECT_EQ(owner.status, "config mode");
    state.SetMode(JVMODE_RECORDING);
    EXPECT_EQ(state.GetPreviousMode(), JVMODE_CONFIGURATION);
    // Going from recording to none makes recording the previous mode. Leaving none for view record
    // must not overwrite it, so recording is still there afterwards.
    state.SetMode(JVMODE_NONE);
    state.SetMode(JVMODE_VIEW_RECORD);
    EXPECT_EQ(state.GetPreviousMode(), JVMODE_RECORDING) << "none never becomes the previous mode";
    // 4 lies between valid mode numbers but has no text of its own, so it reads the same as 7 and
    // -1, which lie outside them.
    const std::pair<int, const char*> texts[] = {
        {0, "none mode"},      {1, "interactive mode"}, {2, "exclusive mode"},
        {3, "recording mode"}, {4, "unknown mode"},     {5, "view record mode"},
        {6, "config mode"},    {7, "unknown mode"},     {-1, "unknown mode"}};
    for (const auto& [mode, text] : texts)
    {
        state.SetMode(static_cast<JVMode>(mode));
        EXPECT_EQ(owner.status, text) << mode;
    }
}

TEST(CtrlState, WaitStartsCountEachKindOfAcknowledgement)
{
    JVCtrlState state;
    // Taken in whole seconds before the flags are set, so the recorded start can be equal to it
    // but not earlier, which is why the comparison below is "greater or equal".
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    state.SetFlags(JVSTATE_STOP_ACK | JVSTATE_CLOSE_ACK | JVSTATE_RESTART);
    // Setting a flag that is already set still counts as a new wait: kind 1 goes from 1 to 2,
    // while kind 2 stays at the 1 it got from the first call.
    state.SetFlags(JVSTATE_STOP_ACK);
    EXPECT_EQ(state.GetWaitStart(1).count, 2);
    EXPECT_EQ(state.GetWaitStart(2).count, 1);
    EXPECT_EQ(state.GetWaitStart(4).count, 0);
    EXPECT_GE(state.GetWaitStart(1).time, before);
    EXPECT_EQ(state.GetFlags(), JVSTATE_STOP_ACK | JVSTATE_CLOSE_ACK | JVSTATE_RESTART);
    // JVSTATE_IDLE was not set; clearing it along with the other flag must leave the remaining
    // flags as they are.
    state.ClearFlags(JVSTATE_STOP_ACK | JVSTATE_IDLE);
    EXPECT_EQ(state.GetFlags(), JVSTATE_CLOSE_ACK | JVSTATE_RESTART);
}

TEST(CtrlState, CloseRequests)
{
    struct Case
    {
        JVMode mode;
        uint32_t flags;
        bool canVeto;
        JVCloseDecision decision;
    };
    // Not every pending acknowledgement holds up a close: JVSTATE_STOP_ACK in mode none still
    // quits, while JVSTATE_CLOSE_ACK and JVSTATE_CONFIG_ACK veto it. When a veto is not possible
    // the answer is Forced even in configuration mode with no flags, where nothing would have been
    // refused.
    const Case cases[] = {
        {JVMODE_CONFIGURATION, JVSTATE_IDLE, true, JVCloseDecision::Quit},
        {JVMODE_INTERACTIVE, 0, true, JVCloseDecision::Quit},
        {JVMODE_NONE, JVSTATE_STOP_ACK, true, JVCloseDecision::Quit},
        {JVMODE_RECORDING, 0, true, JVCloseDecision::Veto},
        {JVMODE_CONFIGURATION, JVSTATE_RECORD_ARMED, true, JVCloseDecision::Veto},
        {JVMODE_CONFIGURATION, JVSTATE_CLOSE_ACK, true, JVCloseDecision::Veto},
        {JVMODE_CONFIGURATION, JVSTATE_CONFIG_ACK, true, JVCloseDecision::Veto},
        // The session ends: nothing can refuse it, so what runs is shut down.
        {JVMODE_RECORDING, JVSTATE_RECORD_ARMED, false, JVCloseDecision::Forced},
        {JVMODE_CONFIGURATION, 0, false, JVCloseDecision::Forced},
    };
    for (const Case& c : cases)
    {
        JVCtrlState state;
        state.SetMode(c.mode);
        state.SetFlags(c.flags);
        EXPECT_EQ(state.DecideClose(c.canVeto), c.decision)
            << "mode " << c.mode << " flags " << c.flags;
    }
}

TEST(CtrlState, ModeSwitches)
{
    // An empty optional means that the occasion changes nothing. It differs from JVMODE_NONE,
    // which is a real mode to switch to.
    const std::optional<JVMode> stay;
    struct Case
    {
        JVModeOccasion occasion;
        JVMode mode;
        JVMode previous;
        uint32_t flags;
        bool restricted;
        bool plugins;
        std::optional<JVMode> next;
    };
    using O = JVModeOccasion;
    // When a mode ends, the previous mode is not simply restored. View record entered from
    // recording leads to interactive with plug-ins present, to configuration without them, and to
    // none when restricted. Exclusive entered from interactive leads back there only while there
    // are plug-ins. When all have stopped, the pending flag picks the target, and JVSTATE_RESTART
    // keeps the mode.
    const Case cases[] = {
        {O::Construction, JVMODE_NONE, JVMODE_NONE, 0, false, false, JVMODE_CONFIGURATION},
        {O::Construction, JVMODE_NONE, JVMODE_NONE, 0, true, false, JVMODE_NONE},
        {O::PluginConnected, JVMODE_CONFIGURATION, JVMODE_NONE, 0, false, true, JVMODE_INTERACTIVE},
        {O::PluginConnected, JVMODE_VIEW_RECORD, JVMODE_NONE, 0, false, true, stay},
        {O::PluginConnected, JVMODE_NONE, JVMODE_NONE, 0, true, true, stay},
        {O::AllStopped, JVMODE_INTERACTIVE, JVMODE_CONFIGURATION, JVSTATE_EXCLUSIVE_PENDING, false,
         true, JVMODE_EXCLUSIVE},
        {O::AllStopped, JVMODE_INTERACTIVE, JVMODE_CONFIGURATION, JVSTATE_RECORD_ARMED, false, true,
         JVMODE_RECORDING},
        {O::AllStopped, JVMODE_NONE, JVMODE_CONFIGURATION, JVSTATE_VIEWRECORD_PENDING, false, true,
         JVMODE_VIEW_RECORD},
        {O::AllStopped, JVMODE_INTERACTIVE, JVMODE_CONFIGURATION, JVSTATE_RESTART, false, true,
         stay},
        {O::ModeEnded, JVMODE_RECORDING, JVMODE_INTERACTIVE, 0, false, true, JVMODE_INTERACTIVE},
        {O::ModeEnded, JVMODE_RECORDING, JVMODE_CONFIGURATION, 0, false, false,
         JVMODE_CONFIGURATION},
        {O::ModeEnded, JVMODE_EXCLUSIVE, JVMODE_INTERACTIVE, 0, false, true, JVMODE_INTERACTIVE},
        {O::ModeEnded, JVMODE_EXCLUSIVE, JVMODE_INTERACTIVE, 0, false, false, JVMODE_CONFIGURATION},
        {O::ModeEnded, JVMODE_VIEW_RECORD, JVMODE_RECORDING, 0, false, true, JVMODE_INTERACTIVE},
        {O::ModeEnded, JVMODE_VIEW_RECORD, JVMODE_RECORDING, 0, false, false, JVMODE_CONFIGURATION},
        {O::ModeEnded, JVMODE_VIEW_RECORD, JVMODE_CONFIGURATION, 0, false, true,
         JVMODE_CONFIGURATION},
        {O::ModeEnded, JVMODE_VIEW_RECORD, JVMODE_RECORDING, 0, true, true, JVMODE_NONE},
        {O::ModeEnded, JVMODE_CONFIGURATION, JVMODE_NONE, 0, false, true, stay},
        {O::OpenRecording, JVMODE_INTERACTIVE, JVMODE_CONFIGURATION, 0, false, true, JVMODE_NONE},
        {O::CloseAll, JVMODE_INTERACTIVE, JVMODE_CONFIGURATION, 0, false, true,
         JVMODE_CONFIGURATION},
        {O::CloseAll, JVMODE_RECORDING, JVMODE_CONFIGURATION, 0, false, true, stay},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        JVCtrlState state;
        // The previous mode cannot be set directly, so the state is walked through it first. The
        // second call then makes it the previous one, unless it is none, which is not remembered.
        state.SetMode(c.previous);
        state.SetMode(c.mode);
        state.SetFlags(c.flags);
        state.SetRestricted(c.restricted);
        // The rows have no names, so a failure gives the index, counted from 0.
        EXPECT_EQ(JVNextMode(c.occasion, state, c.plugins), c.next) << "case " << i;
    }
}

TEST(CtrlState, ModePackets)
{
    const JVProtocol_Data record =
        JVModePacket(JVPROTOCOL_RECORDMODE, wxString::FromUTF8("/tmp/r\xC3\xA4.jvr"), 77);
    // The umlaut takes two bytes, C3 A4, so the path is 12 bytes long and the packet 13 with its
    // NUL. The 77 passed along does not appear in the data.
    const std::vector<uint8_t> path{'/',  't', 'm', 'p', '/', 'r', 0xC3,
                                    0xA4, '.', 'j', 'v', 'r', 0};
    EXPECT_EQ(record.m_data, path) << "UTF-8 bytes and one NUL";
    EXPECT_EQ(JVModePacket(JVPROTOCOL_VIEWRECORDMODE, "/x", 0).m_data,
              (std::vector<uint8_t>{'/', 'x', 0}));
    // In exclusive mode the number is sent and the path is left out: 1002 is 0x03EA, written as
    // four bytes with the lowest first, EA 03 00 00.
    EXPECT_EQ(JVModePacket(JVPROTOCOL_EXCLUSIVEMODE, "/x", 1002).m_data,
              (std::vector<uint8_t>{0xEA, 0x03, 0, 0}));
    // These codes carry no data, so neither the path nor the number passed in may end up in the
    // packet.
    for (uint32_t code : {JVPROTOCOL_SHAREDMODE, JVPROTOCOL_NONEMODE, JVPROTOCOL_CONFIGMODE})
    {
        const JVProtocol_Data p = JVModePacket(code, "/x", 5);
        EXPECT_EQ(p.m_code, code);
        EXPECT_TRUE(p.m_data.empty()) << code;
    }
    // 0 is the answer for a mode without a packet code. Interactive mode goes out under the name
    // shared mode.
    EXPECT_EQ(JVCtrlState::ModeCode(JVMODE_CAPTURED), 0u);
    EXPECT_EQ(JVCtrlState::ModeCode(JVMODE_INTERACTIVE),
              static_cast<uint32_t>(JVPROTOCOL_SHAREDMODE));
}
