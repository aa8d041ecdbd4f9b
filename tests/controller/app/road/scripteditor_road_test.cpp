// The script editor of the real controller, connected to the simulator, on a desktop of the
// test's own (the window manager evilwm), typed at and answered with real key presses: the
// "Unsaved changes!" box lets the edits go only for Yes (Escape, its close button and No keep
// them), and Ctrl+L receives the script instead of cutting a line.
#include "tests/controller/app/road/desktop.h"

#include "tests/support/vxmsimprocess.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

using namespace apptest;

namespace
{

// The instrument's script as the simulator starts with it, as the editor sends it back.
const char* const kFactoryScript = "FORM \"# efficiency and losses of channel 1\\nEFF.%=P:1/"
                                   "S:1*100;\\nPLOSS.W=S:1-P:1;\\n\"";

class ScriptEditorDesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_desktop.Start())
            return;
        m_x = m_desktop.x.get();
        // The manager's focus follows the pointer: kept on the bare root, it moves nothing.
        Xdotool({"mousemove", std::to_string(m_x->ScreenWidth() - 1),
                 std::to_string(m_x->ScreenHeight() - 1)});
        m_sim = std::make_unique<yrk::test::SimProcess>();
        m_run = std::make_unique<ControlledApp>(
            "sedroad", std::vector<std::string>{"JUVANO_TEST_DEVICE=" + m_sim->Link(),
                                                "JUVANO_TEST_BOXES=show"});
        ASSERT_TRUE(m_run->app->WaitForMessage("connected VXM240")) << m_run->app->Messages();
        ASSERT_TRUE(m_sim->WaitForLogged("FRMT 1")) << m_run->app->Messages();
        const std::string main = yrk::test::WaitForXWindow("^Juvano ");
        ASSERT_FALSE(main.empty());
        m_main = std::stoul(main);

        m_run->Command("scripteditor");
        ASSERT_TRUE(m_sim->WaitForLogged("FORM?")) << m_run->app->Messages();
        const std::string editor = yrk::test::WaitForXWindow("^unnamed  - Vxmsed$");
        ASSERT_FALSE(editor.empty());
        m_editor = std::stoul(editor);
        Xdotool({"windowactivate", "--sync", editor});
        Xdotool({"windowfocus", "--sync", editor});
    }
    void TearDown() override
    {
        if (!m_run)
            return;
        m_run->Command("quit");
        EXPECT_EQ(m_run->app->Wait(30), 0) << m_run->app->Messages();
    }

    size_t Logged(const std::string& line) const
    {
        const auto lines = m_sim->LoggedLines();
        return size_t(std::count(lines.begin(), lines.end(), line));
    }
    bool Titled(const std::string& pattern) const
    {
        return !yrk::test::WaitForXWindow(pattern, 10000).empty();
    }
    // Keys typed into the editor (focused first, as the user has it in front).
    void Type(const std::vector<std::string>& args)
    {
        Xdotool({"windowfocus", "--sync", std::to_string(m_editor)});
        std::vector<std::string> all = {args.front(), "--delay", "50"};
        all.insert(all.end(), args.begin() + 1, args.end());
        Xdotool(all);
    }
    // The box with this caption once the controller noted it after `key` was pressed in the
    // editor; None when none came.
    Window BoxAfter(const std::string& key, const std::string& caption)
    {
        const std::string note = "box " + caption + ": ";
        const size_t before = Occurrences(m_run->app->Messages(), note);
        Type({"key", key});
        if (!WaitUntil([&] { return Occurrences(m_run->app->Messages(), note) > before; }, 30))
            return None;
        const std::string box = yrk::test::WaitForXWindow("^" + caption + "$");
        return box.empty() ? None : std::stoul(box);
    }
    // Answers the shown box with a key, or with its close button (what a window manager's
    // close button sends) when key is empty; true once the controller noted the answer.
    bool Answer(Window box, const std::string& key, int answer)
    {
        const std::string note = "box answered " + std::to_string(answer);
        const size_t before = Occurrences(m_run->app->Messages(), note);
        Xdotool({"windowfocus", "--sync", std::to_string(box)});
        if (key.empty())
        {
            Display* display = m_x->Get();
            XEvent close{};
            close.xclient.type = ClientMessage;
            close.xclient.window = box;
            close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            close.xclient.format = 32;
            close.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
            close.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, box, False, NoEventMask, &close);
            XFlush(display);
        }
        else
            Xdotool({"key", key});
        return WaitUntil([&] { return Occurrences(m_run->app->Messages(), note) > before; }, 30);
    }
    // Once the controller has taken a door line after what came before it: what an answer
    // led to (the editor emptied or not) has been done.
    bool Settled()
    {
        const std::string note = "command pluginpanel";
        const size_t before = Occurrences(m_run->app->Messages(), note);
        m_run->Command("pluginpanel");
        return WaitUntil([&] { return Occurrences(m_run->app->Messages(), note) > before; }, 30);
    }
    OwnDesktop m_desktop;
    XConnection* m_x = nullptr;
    std::unique_ptr<yrk::test::SimProcess> m_sim;
    std::unique_ptr<ControlledApp> m_run;
    Window m_main = None;
    Window m_editor = None;
};

} // namespace

TEST_F(ScriptEditorDesktop, OnlyYesInTheUnsavedChangesBoxLetsTheEditsGo)
{
    Type({"key", "ctrl+End"});
    Type({"type", "Kept.V=1;"});
    ASSERT_TRUE(Titled("^unnamed \\[changed\\] - Vxmsed$"));

    // "New" asks; wxID_CANCEL, wxID_NO and wxID_YES as the controller notes the button.
    const struct
    {
        const char* name;
        const char* key; // empty: the box's close button
        int answer;
        bool kept;
    } answers[] = {
        {"Escape", "Escape", 5101, true},
        {"the close button", "", 5101, true},
        {"No, the default", "Return", 5104, true},
        {"Yes", "alt+y", 5103, false},
    };
    for (const auto& a : answers)
    {
        SCOPED_TRACE(a.name);
        if (!a.kept)
        {
            // What the answers before kept: the whole text, sent to the instrument.
            const size_t sent = Logged("*TST? 5;*TST? 4");
            Type({"key", "ctrl+g"});
            ASSERT_TRUE(WaitUntil([&] { return Logged("*TST? 5;*TST? 4") > sent; }, 30));
            const std::string kept =
                std::string(kFactoryScript, strlen(kFactoryScript) - 1) + "Kept.V=1;\\n\"";
            EXPECT_EQ(Logged(kept), 1u) << yrk::test::JoinedLines(m_sim->LoggedLines());
        }
        const Window box = BoxAfter("ctrl+n", "Unsaved changes!");
        ASSERT_NE(box, Window(None)) << m_run->app->Messages();
        ASSERT_TRUE(Answer(box, a.key, a.answer)) << m_run->app->Messages();
        ASSERT_TRUE(Settled());
        EXPECT_TRUE(Titled(a.kept ? "^unnamed \\[changed\\] - Vxmsed$" : "^unnamed  - Vxmsed$"))
            << m_run->app->Messages();
    }
    // Nothing left to ask about: the editor closes at once.
    Type({"key", "alt+F4"});
    EXPECT_TRUE(m_run->app->WaitForMessage("script variables")) << m_run->app->Messages();
}

// The text control's own Ctrl+L cut the caret's line (the title showed "[changed]") and no
// "FORM?" went out.
TEST_F(ScriptEditorDesktop, CtrlLReceivesTheScriptAndLeavesTheText)
{
    ASSERT_EQ(Logged("FORM?"), 1u);
    Type({"key", "ctrl+Home", "Down"});
    Type({"key", "ctrl+l"});
    EXPECT_TRUE(WaitUntil([&] { return Logged("FORM?") == 2; }, 15))
        << yrk::test::JoinedLines(m_sim->LoggedLines());
    EXPECT_TRUE(Titled("^unnamed  - Vxmsed$")) << "unchanged";
    // The text is the instrument's script, every line of it.
    const size_t sent = Logged("*TST? 5;*TST? 4");
    Type({"key", "ctrl+g"});
    ASSERT_TRUE(WaitUntil([&] { return Logged("*TST? 5;*TST? 4") > sent; }, 30));
    EXPECT_EQ(Logged(kFactoryScript), 1u) << yrk::test::JoinedLines(m_sim->LoggedLines());
    Type({"key", "alt+F4"});
    EXPECT_TRUE(m_run->app->WaitForMessage("script variables")) << m_run->app->Messages();
}
