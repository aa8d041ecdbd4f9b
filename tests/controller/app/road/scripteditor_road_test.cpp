// The script editor of the real controller, connected to the simulator, on a desktop of the
// test's own (the window manager evilwm), typed at and answered with real key presses: the
// "Unsaved changes!" box lets the edits go only for Yes (Escape, its close button and No keep
// them), Ctrl+L receives the script instead of cutting a line, and the editor's boxes belong to
// the editor, which stays in front of the disabled main window once a box has gone (after a save
// that failed, and after the next question).
#include "tests/controller/app/road/desktop.h"

#include "tests/support/vxmsimprocess.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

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
    // The window a box is a dialog of, as the window manager reads it.
    Window OwnerOf(Window box) const
    {
        Window owner = None;
        return XGetTransientForHint(m_x->Get(), box, &owner) ? owner : None;
    }
    // Answers the shown box with a key, or with its close button (what a window manager's
    // close button sends) when key is empty; true once the controller noted the answer.
    bool Answer(Window box, const std::string& key, int answer)
    {
        const std::string note = "box answered " + std::to_string(answer);
        const size_t before = Occurrences(m_run->app->Messages(), note);
        Xdotool({"windowfocus", "--sync", std::to_string(box)});
        if (key.empty())
            m_x->RequestClose(box);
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
    // The editor is the active window and stacked above the main window.
    bool EditorInFront() const
    {
        const auto stacking = m_x->Stacking(true);
        const auto editor = std::find(stacking.begin(), stacking.end(), m_editor);
        const auto main = std::find(stacking.begin(), stacking.end(), m_main);
        return m_x->ActiveWindow() == m_editor && editor != stacking.end() &&
               main != stacking.end() && editor > main;
    }
    std::string Stacking() const
    {
        std::string text = "active " + std::to_string(m_x->ActiveWindow()) + ", editor " +
                           std::to_string(m_editor) + ", main " + std::to_string(m_main) +
                           ", stacking (bottom to top):";
        for (Window w : m_x->Stacking(true))
            text += " " + std::to_string(w);
        return text;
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

// The instrument falls silent while the editor is open: Receive and Send each hold the window for
// one time-out at most (the answer's wait, the error query after it included), and each tells the
// user once that the instrument does not answer.
TEST_F(ScriptEditorDesktop, ReceiveAndSendOnASilentInstrumentSayItAndHoldTheWindowOneTimeOut)
{
    ASSERT_TRUE(m_run);
    m_sim->Kill(SIGSTOP);
    for (const char* key : {"ctrl+l", "ctrl+g"})
    {
        SCOPED_TRACE(key);
        const size_t told = Occurrences(m_run->app->Messages(), "does not answer");
        const auto pressed = std::chrono::steady_clock::now();
        Type({"key", key});
        // The silence is told as the command ends; the window answers the door again after it.
        // (A busy machine may take the key late: the time counts from the press, to the end.)
        EXPECT_TRUE(WaitUntil(
            [&] { return Occurrences(m_run->app->Messages(), "does not answer") == told + 1; },
            int(10.0 * yrk::test::WaitScale()) + 5))
            << m_run->app->Messages();
        ASSERT_TRUE(Settled());
        const double held =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
        std::printf("%s: window held %.1f s\n", key, held);
        EXPECT_LE(held, 10.0 * yrk::test::WaitScale() + 1.0);
    }
    m_sim->Kill(SIGCONT);
    EXPECT_EQ(Occurrences(m_run->app->Messages(), "does not answer"), 2u) << m_run->app->Messages();
}

// A save into a folder that takes no files: the box that says so is the editor's, and once it has
// gone the editor, the only window the user can use, is in front; so after the next question.
TEST_F(ScriptEditorDesktop, TheEditorsBoxesKeepItInFront)
{
    Type({"key", "ctrl+End"});
    Type({"type", "Saved.V=1;"});
    ASSERT_TRUE(Titled("^unnamed \\[changed\\] - Vxmsed$"));
    Type({"key", "ctrl+s"});
    const std::string chooser = yrk::test::WaitForXWindow("^Save file dialog$");
    ASSERT_FALSE(chooser.empty());
    Xdotool({"windowfocus", "--sync", chooser});
    Xdotool({"type", "--delay", "50", "/proc/x.scp"});
    // The chooser takes a typed folder once it has looked it up, and passes Return by until
    // then: pressed again until the chooser has gone.
    const auto chooserShown = [&]
    { return !yrk::test::XDisplay().Find("^Save file dialog$").empty(); };
    for (int press = 0; press < 10 && chooserShown(); ++press)
    {
        Xdotool({"windowfocus", "--sync", chooser});
        Xdotool({"key", "Return"});
        WaitUntil([&] { return !chooserShown(); }, 3);
    }
    ASSERT_FALSE(chooserShown());
    const std::string note = "box Error: Cannot write the file '/proc/x.scp'";
    ASSERT_TRUE(m_run->app->WaitForMessage(note, 30)) << m_run->app->Messages();
    const std::string error = yrk::test::WaitForXWindow("^Error$");
    ASSERT_FALSE(error.empty());
    EXPECT_EQ(OwnerOf(std::stoul(error)), m_editor) << Stacking();
    ASSERT_TRUE(Answer(std::stoul(error), "Return", 5100)) << m_run->app->Messages();
    EXPECT_TRUE(WaitUntil([&] { return EditorInFront(); }, 15)) << Stacking();
    EXPECT_FALSE(std::filesystem::exists("/proc/x.scp"));

    const Window box = BoxAfter("ctrl+n", "Unsaved changes!");
    ASSERT_NE(box, Window(None)) << m_run->app->Messages();
    EXPECT_EQ(OwnerOf(box), m_editor) << Stacking();
    ASSERT_TRUE(Answer(box, "Escape", 5101)) << m_run->app->Messages();
    EXPECT_TRUE(WaitUntil([&] { return EditorInFront(); }, 15)) << Stacking();

    // Closed, the edits let go.
    const Window last = BoxAfter("alt+F4", "Unsaved changes!");
    ASSERT_NE(last, Window(None)) << m_run->app->Messages();
    ASSERT_TRUE(Answer(last, "alt+y", 5103)) << m_run->app->Messages();
    EXPECT_TRUE(m_run->app->WaitForMessage("script variables")) << m_run->app->Messages();
}
