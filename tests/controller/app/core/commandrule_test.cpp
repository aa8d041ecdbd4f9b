// The rule that enables the main window's commands, checked over every id for each state the
// controller goes through: the exact set of enabled commands is compared, so an id enabled too
// often shows as well as one missing.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "controller/app/core/commands/jvcommands.h"
#include "controller/app/core/state/jvctrlstate.h"
#include "controller/app/core/state/jvmode.h"

using namespace yrk;

namespace
{

std::set<int> Range(int first, int last)
{
    std::set<int> ids;
    for (int id = first; id <= last; ++id)
    {
        ids.insert(id);
    }
    return ids;
}

std::set<int> Join(std::initializer_list<std::set<int>> parts)
{
    std::set<int> all;
    for (const auto& p : parts)
    {
        all.insert(p.begin(), p.end());
    }
    return all;
}

std::set<int> Enabled(const JVCommandState& state)
{
    std::set<int> ids;
    for (int id = 990; id <= 1060; ++id)
    {
        if (JVIsCommandEnabled(id, state))
        {
            ids.insert(id);
        }
    }
    return ids;
}

std::string Text(const std::set<int>& ids)
{
    std::string s;
    for (int id : ids)
    {
        s += std::to_string(id) + " ";
    }
    return s;
}

} // namespace

TEST(CommandRule, EnabledSetPerState)
{
    const std::set<int> always = Join({{1011, 1018}, Range(1034, 1043)});
    const std::set<int> interval = Range(1030, 1033);
    struct Case
    {
        const char* name;
        bool connected, restricted;
        int mode;
        uint32_t flags;
        bool recordingOpen;
        std::set<int> expected;
        bool lineLost = false;
    };
    const Case cases[] = {
        {"configuration without instrument", false, false, JVMODE_CONFIGURATION, JVSTATE_HOLD,
         false, Join({always, Range(1001, 1005), {1013, 1019, 1021, 1045}})},
        {"configuration, restricted", false, true, JVMODE_CONFIGURATION, JVSTATE_HOLD, false,
         Join({always, Range(1001, 1005), {1013, 1045}})},
        {"configuration with instrument", true, false, JVMODE_CONFIGURATION, JVSTATE_HOLD, false,
         Join({always,
               Range(1001, 1005),
               {1013, 1016, 1020, 1021, 1045},
               {1022, 1023, 1024, 1025, 1026, 1028, 1029}})},
        {"interactive, held", true, false, JVMODE_INTERACTIVE, JVSTATE_HOLD, false,
         Join({always, interval, Range(1001, 1006), {1008, 1012, 1013, 1014, 1015, 1020}})},
        {"interactive, running", true, false, JVMODE_INTERACTIVE, 0, false,
         Join({always, interval, {1001, 1005, 1007, 1008, 1012, 1013, 1014, 1015, 1020}})},
        {"interactive, recording armed", true, false, JVMODE_INTERACTIVE, JVSTATE_RECORD_ARMED,
         false, Join({always, interval, {1001, 1005, 1007, 1008, 1014, 1020}})},
        {"interactive, restricted", true, true, JVMODE_INTERACTIVE, 0, false,
         Join({always, {1001, 1005, 1008, 1013, 1020}})},
        {"recording", true, false, JVMODE_RECORDING, JVSTATE_RECORD_ARMED, true,
         Join({always, interval, {1007, 1008}})},
        {"step recording", true, false, JVMODE_RECORDING,
         JVSTATE_RECORD_ARMED | JVSTATE_STEP_RECORDING, true,
         Join({always, interval, {1007, 1008, 1014}})},
        {"view record without instrument", false, false, JVMODE_VIEW_RECORD, 0, true,
         Join({always, {1005, 1007, 1008, 1013, 1017, 1019}})},
        {"view record, held, no file", false, false, JVMODE_VIEW_RECORD, JVSTATE_HOLD, false,
         Join({always, {1005, 1008, 1013, 1019}})},
        {"exclusive", true, false, JVMODE_EXCLUSIVE, 0, false, Join({always, {1001, 1005, 1020}})},
        // The line hung up and was let go: "Start all" opens it again, "Reconnect" looks for it.
        {"interactive, held, line lost", false, false, JVMODE_INTERACTIVE, JVSTATE_HOLD, false,
         Join({always, Range(1001, 1006), {1008, 1013, 1019}}), true},
        {"interactive, held, line lost, restricted", false, true, JVMODE_INTERACTIVE, JVSTATE_HOLD,
         false, Join({always, Range(1001, 1005), {1008, 1013}}), true},
        {"interactive, running, line lost", false, false, JVMODE_INTERACTIVE, 0, false,
         Join({always, {1001, 1005, 1008, 1013, 1019}}), true},
    };
    for (const Case& c : cases)
    {
        JVCommandState state =
            JVCommandStateFrom(c.connected, c.restricted, c.mode, c.flags, c.recordingOpen);
        state.lineLost = c.lineLost;
        EXPECT_EQ(Text(Enabled(state)), Text(c.expected)) << c.name;
    }
}

TEST(CommandRule, CommandsWithoutTheirDialogStayGreyed)
{
    // The richest state: every one of them would be enabled by the rule alone.
    const JVCommandState config =
        JVCommandStateFrom(true, false, JVMODE_CONFIGURATION, JVSTATE_HOLD, false);
    const JVCommandState interactive =
        JVCommandStateFrom(true, false, JVMODE_INTERACTIVE, 0, false);
    const JVCommandState viewing = JVCommandStateFrom(false, false, JVMODE_VIEW_RECORD, 0, true);
    for (int id : {1009, 1010, 1027, 1044})
    {
        EXPECT_FALSE(JVIsCommandAvailable(id)) << id;
        EXPECT_FALSE(JVCommandShownEnabled(id, config)) << id;
        EXPECT_FALSE(JVCommandShownEnabled(id, interactive)) << id;
        EXPECT_FALSE(JVCommandShownEnabled(id, viewing)) << id;
    }
    // The remote configuration, the script editor and the sampling dialog have theirs.
    for (int id : {1016, 1022, 1028, 1029})
    {
        EXPECT_TRUE(JVIsCommandAvailable(id)) << id;
        EXPECT_TRUE(JVCommandShownEnabled(id, config)) << id;
        EXPECT_FALSE(JVCommandShownEnabled(id, interactive)) << id;
        EXPECT_FALSE(JVCommandShownEnabled(id, viewing)) << id;
    }
    EXPECT_TRUE(JVCommandShownEnabled(1012, interactive));
    // Recording on events has its start (the triggers of the project, or of the programming
    // dialog when one is set): shown as its rule says.
    EXPECT_TRUE(JVIsCommandAvailable(1015));
    EXPECT_TRUE(JVCommandShownEnabled(1015, interactive));
    EXPECT_FALSE(JVCommandShownEnabled(1015, config));
    EXPECT_FALSE(JVIsCommandAvailable(1044));
    // "Export recording" has its dialog: shown as the rule says, only with a recording open.
    EXPECT_TRUE(JVIsCommandAvailable(1017));
    EXPECT_TRUE(JVCommandShownEnabled(1017, viewing));
    EXPECT_FALSE(JVCommandShownEnabled(1017, interactive));
    EXPECT_FALSE(JVCommandShownEnabled(1017, config));
}
