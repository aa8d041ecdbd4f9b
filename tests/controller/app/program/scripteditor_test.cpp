// The script editor opened by the real controller (through its test door) over its connection to
// the simulator of each model, on a display of the test's own so that xdotool can type: the
// instrument's script shown, a new variable typed and sent, the editor closed, and the new
// variable in the controller's value list afterwards.
#include "tests/controller/app/controlledapp.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace apptest;

namespace
{

class ControllerScriptEditor : public ::testing::TestWithParam<const char*>
{
};

} // namespace

TEST_P(ControllerScriptEditor, ANewVariableReachesTheValueList)
{
    const std::string model = GetParam();
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    yrk::test::SimOptions options;
    options.model = model;
    yrk::test::SimProcess sim(options);
    ControlledApp run("sed", {"JUVANO_TEST_DEVICE=" + sim.Link()});
    ASSERT_TRUE(run.app->WaitForMessage("connected " + model)) << run.app->Messages();
    // The session's set-up is written after the connection is announced, without an answer:
    // its last line is in the log before the count is taken.
    ASSERT_TRUE(sim.WaitForLogged("FRMT 1")) << run.app->Messages();
    const size_t before = sim.LoggedLines().size();

    run.Command("scripteditor");
    ASSERT_TRUE(sim.WaitForLogged("FORM?")) << run.app->Messages();
    const std::string window = yrk::test::WaitForXWindow("^unnamed  - Vxmsed$");
    ASSERT_FALSE(window.empty());
    Xdotool({"windowfocus", "--sync", window});
    const std::string shots = JUVANO_BINARY_DIR "/screenshots/scripteditor";
    std::filesystem::create_directories(shots);
    if (model == "VXM360")
        yrk::test::RunProgram({"/usr/bin/import", "-window", "root", "-crop", "500x600+0+0",
                               shots + "/controller_received.png"});

    // A new variable typed at the end and sent.
    Xdotool({"key", "--delay", "50", "ctrl+End"});
    Xdotool({"type", "--delay", "50", "Fresh.V=Utrms:1*2;"});
    Xdotool({"key", "--delay", "50", "Return", "ctrl+g"});
    ASSERT_TRUE(sim.WaitForLogged("*TST? 5;*TST? 4")) << run.app->Messages();
    // Undone again, the text is unchanged and closes without a question.
    for (int i = 0; i < 10; ++i)
        Xdotool({"key", "ctrl+z"});
    Xdotool({"key", "alt+F4"});
    ASSERT_TRUE(run.app->WaitForMessage("script variables")) << run.app->Messages();
    EXPECT_TRUE(run.app->WaitForMessage("script variables EFF,PLOSS,Fresh")) << run.app->Messages();
    EXPECT_EQ(run.app->Messages().find("Unsaved changes"), std::string::npos);

    // The commands, in the order the controller and the editor send them.
    auto log = sim.LoggedLines();
    log.erase(log.begin(), log.begin() + long(before));
    const std::vector<std::string> expected = {
        "FRMT 0",
        ":SYST:LANG YRK",
        "*CLS",
        "FRMT 0",
        "FORM?",
        "FORM \"# efficiency and losses of channel 1\\nEFF.%=P:1/S:1*100;\\nPLOSS.W=S:1-P:1;"
        "\\nFresh.V=Utrms:1*2;\\n\"",
        "*TST? 5;*TST? 4",
        "FRMT 1",
        "*TST? 10",
    };
    EXPECT_EQ(log, expected);

    run.Command("quit");
    EXPECT_EQ(run.app->Wait(30), 0) << run.app->Messages();
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ControllerScriptEditor,
                         ::testing::Values("VXM12", "VXM240", "VXM360"));
