// The configuration plug-in on the whole road: the simulator, the real controller that lends it
// the instrument, and the program started as the controller starts it, on an X server of the
// test's own so that the keys xdotool types reach its controls. Typing shows the return-key
// hint, Enter clears it and the value reaches the instrument (an entry without an ID sends
// nothing), a refused value is said; a second configuration plug-in is told why it cannot
// start; the controller taking exclusive access back ends the plug-in.
#include <string>

#include "tests/plugins/addon_chart/livesupport.h"
#include "tests/plugins/addon_setup/setupfake.h"

using charttest::LiveRoad;
using charttest::OwnDisplay;
using charttest::Xdo;
using setuptest::Field;
using setuptest::PlotPluginProcess;
using setuptest::Quoted;

namespace
{

const char* const kHint = "Press the 'return' key to send the changed value to the VXM";
const char* const kRefused = "The value was not accepted by the VXM";

// The place of a built control (ctl<ID>=x,y,w,h,colour,enabled[,"text"], or noid<n>= for an
// entry whose element has no ID); false when absent.
bool ControlAt(const std::string& state, const std::string& name, int& x, int& y,
               std::string& colour)
{
    const std::string mark = " " + name + "=";
    const size_t at = state.find(mark);
    if (at == std::string::npos)
        return false;
    int w = 0, h = 0;
    char c[8] = {};
    if (std::sscanf(state.c_str() + at + mark.size(), "%d,%d,%d,%d,%6[0-9a-f]", &x, &y, &w, &h,
                    c) != 5)
        return false;
    x += w / 2;
    y += h / 2;
    colour = c;
    return true;
}

bool ControlAt(const std::string& state, int id, int& x, int& y, std::string& colour)
{
    return ControlAt(state, "ctl" + std::to_string(id), x, y, colour);
}

// Clicks into the control, replaces its text by the user's keys.
bool TypeInto(PlotPluginProcess& p, const std::string& name, const std::string& text)
{
    int x = 0, y = 0;
    std::string colour;
    if (!ControlAt(p.State(), name, x, y, colour))
        return false;
    Xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
    Xdo("click 1");
    Xdo("key --delay 30 ctrl+a BackSpace");
    return Xdo("type --delay 30 '" + text + "'") == 0;
}

bool TypeInto(PlotPluginProcess& p, int id, const std::string& text)
{
    return TypeInto(p, "ctl" + std::to_string(id), text);
}

} // namespace

TEST(SetupRoad, HintsRefusalsASecondStartAndTheEndFromTheController)
{
    OwnDisplay display;
    ASSERT_TRUE(display.Ok());
    LiveRoad road("setuproad");
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    PlotPluginProcess& setup = road.Start("addon_setup");
    std::string state;
    ASSERT_TRUE(apptest::WaitUntil(
        [&]
        {
            state = setup.State();
            return Field(state, "built") == "1" && Field(state, "starts") == "1";
        },
        60))
        << state << setup.NotesText() << road.R().Report();
    EXPECT_EQ(Quoted(state, "tabnames"), "Measure|Ranges|Misc.|IO Settings");
    EXPECT_EQ(Field(state, "polling"), "1");
    ASSERT_TRUE(road.R().Sim().WaitForLogged("*tst? 16")) << "the pages came from the instrument";

    // Averaging (a SPIN): the hint while typing, none after Enter, the number at the instrument.
    ASSERT_TRUE(TypeInto(setup, 3, "17")) << state;
    ASSERT_TRUE(apptest::WaitUntil([&] { return Quoted(setup.State(), "status") == kHint; }, 30))
        << setup.State();
    Xdo("key Return");
    ASSERT_TRUE(road.R().Sim().WaitForLogged("AVER 17", 30000));
    ASSERT_TRUE(apptest::WaitUntil([&] { return Quoted(setup.State(), "status").empty(); }, 30))
        << setup.State();

    // A cycle the instrument refuses: said on the status line, the control red.
    ASSERT_TRUE(TypeInto(setup, 2, "100"));
    Xdo("key Return");
    ASSERT_TRUE(road.R().Sim().WaitForLogged("CYCL 100", 30000));
    ASSERT_TRUE(apptest::WaitUntil([&] { return Quoted(setup.State(), "status") == kRefused; }, 30))
        << setup.State();
    int x = 0, y = 0;
    std::string colour;
    ASSERT_TRUE(ControlAt(setup.State(), 2, x, y, colour));
    EXPECT_EQ(colour, "ff0000");
    LiveRoad::Screenshot("setup_refused");

    // The serial number on "IO Settings" stands in an entry without an ID: typing shows the
    // hint, Enter clears it and turns the entry white, and nothing goes to the instrument.
    ASSERT_EQ(setup.Command("page 3"), "done page 3");
    const size_t logged = road.R().Sim().LoggedLines().size();
    ASSERT_TRUE(TypeInto(setup, "noid0", "4711")) << setup.State();
    ASSERT_TRUE(apptest::WaitUntil([&] { return Quoted(setup.State(), "status") == kHint; }, 30))
        << setup.State();
    Xdo("key Return");
    ASSERT_TRUE(apptest::WaitUntil([&] { return Quoted(setup.State(), "status").empty(); }, 30))
        << setup.State();
    ASSERT_TRUE(ControlAt(setup.State(), "noid0", x, y, colour));
    EXPECT_EQ(colour, "ffffff");
    // Polls go on meanwhile: a few of them, and nothing else.
    ASSERT_TRUE(
        apptest::WaitUntil([&] { return road.R().Sim().LoggedLines().size() >= logged + 5; }, 30));
    const std::vector<std::string> lines = road.R().Sim().LoggedLines();
    for (size_t i = logged; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "*tst? 12;errall?") << "only the polls reach the instrument";
    EXPECT_EQ(Field(setup.State(), "tabs"), "4");

    // A second configuration plug-in while this one holds the instrument: told why, it ends.
    PlotPluginProcess& second = road.Start("addon_setup");
    EXPECT_NE(setuptest::WaitForExit(second.Pid()), -1) << second.NotesText();
    EXPECT_NE(second.NotesText().find("box Configuration: The remote configuration cannot "
                                      "start.\nAnother plugin has exclusive access to the VXM. "
                                      "Close it first."),
              std::string::npos)
        << second.NotesText();
    EXPECT_EQ(Field(setup.State(), "tabs"), "4") << "the first one goes on";

    // The user pauses in the controller: exclusive access ends there, and with it the plug-in.
    const std::string serial = road.Registered(setup);
    ASSERT_FALSE(serial.empty());
    ASSERT_TRUE(road.Pause());
    ASSERT_TRUE(road.R().App().WaitForMessage("all stopped mode=2", 60)) << road.R().Report();
    EXPECT_EQ(setuptest::WaitForExit(setup.Pid()), 0) << setup.NotesText();
}
