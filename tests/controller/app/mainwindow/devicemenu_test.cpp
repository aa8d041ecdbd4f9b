// The instrument's own windows opened from the main window's "Device" menu, with the windows the
// program itself uses, over the controller's connection to the simulator: "Configure" shows the
// remote menu dialog with its four pages, a value changed there reaches the instrument, and after
// "Close" the binary output format is back and the acquisition starts; "Edit user-defined script
// in the VXM" opens the script editor with the instrument's script, and after it closes the
// script variables are read again into the value list.
#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

#include "controller/app/gui/commands/jvremotedialogcommand.h"
#include "controller/device/commands/valuecatalogue.h"
#include "controller/device/models/jvvxmbase.h"
#include "controller/menus/gui/pages/wxremotevxmdialog.h"
#include "controller/menus/gui/pages/wxvxmdialog.h"
#include "controller/scripteditor/gui/mystyledtextctrl.h"
#include "controller/scripteditor/gui/scripteditorframe.h"
#include "tests/controller/app/mainwindow/ctrlfixture.h"
#include "tests/controller/app/testvalues.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"

using namespace yrk;
using guitest::CtrlFixture;
using guitest::Pump;
using guitest::PumpUntil;

static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

// Runs the step once a window that the test is waiting for exists: a menu command that opens a
// modal window returns only after the window has gone, so the test acts from within its loop.
class WhenShown : public wxTimer
{
public:
    WhenShown(std::function<wxWindow*()> find, std::function<void(wxWindow&)> step)
        : m_find(std::move(find)), m_step(std::move(step))
    {
        Start(50);
    }
    void Notify() override
    {
        wxWindow* window = m_find();
        if (!window || !window->IsShown())
            return;
        Stop();
        m_ran = true;
        m_step(*window);
    }
    bool Ran() const { return m_ran; }

private:
    std::function<wxWindow*()> m_find;
    std::function<void(wxWindow&)> m_step;
    bool m_ran = false;
};

template <typename T> T* TopLevel()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window))
            return found;
    return nullptr;
}

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> Since(const yrk::test::SimProcess& sim, size_t from)
{
    const auto lines = sim.LoggedLines();
    return std::vector<std::string>(lines.begin() + long(std::min(from, lines.size())),
                                    lines.end());
}

void Screenshot(const std::string& name)
{
    const char* dir = std::getenv("JUVANO_SCREENSHOT_DIR");
    if (!dir || !*dir)
        return;
    PumpUntil([] { return false; }, 1);
    const std::string command =
        "import -window root '" + std::string(dir) + "/" + name + ".png' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

class DeviceMenu : public CtrlFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    // The command as the menu raises it.
    void Choose(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_ctrl);
        m_ctrl->ProcessWindowEvent(event);
    }
    // The connection's set-up is written without answers and ends with "FRMT 1": the count
    // of logged lines is taken once that has arrived.
    size_t Settled(const yrk::test::SimProcess& sim)
    {
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                const auto lines = sim.LoggedLines();
                return !lines.empty() && lines.back() == "FRMT 1";
            },
            20))
            << yrk::test::JoinedLines(sim.LoggedLines());
        return sim.LoggedLines().size();
    }
    yrk::test::SimOptions Options() const
    {
        yrk::test::SimOptions options;
        options.model = GetParam();
        options.args = {"--deterministic"};
        return options;
    }
};

} // namespace

TEST_P(DeviceMenu, ConfigureShowsTheInstrumentsMenusAndTheAcquisitionFollows)
{
    const std::string model = GetParam();
    yrk::test::SimProcess sim(Options());
    Make(1);
    // The runner the application sets.
    m_ctrl->SetRemoteDialogRunner(JVRunRemoteDialog);
    m_ctrl->ConnectForTest(sim.Link());
    ASSERT_TRUE(m_ctrl->IsInstrumentConnected());
    const size_t before = Settled(sim);

    std::vector<wxString> tabs;
    bool modal = false;
    WhenShown step(
        [] { return wxWindow::FindWindowByName("remoteVxmDialog"); },
        [&](wxWindow& window)
        {
            auto* dialog = dynamic_cast<wxRemoteVxmDialog*>(&window);
            ASSERT_NE(dialog, nullptr);
            modal = dialog->IsModal();
            EXPECT_EQ(dialog->GetTitle(), "VXM Setup Dialog");
            EXPECT_EQ(dialog->GetParent(), m_ctrl);
            wxNotebook* notebook = dialog->GetNotebook();
            ASSERT_NE(notebook, nullptr);
            for (size_t i = 0; i < notebook->GetPageCount(); ++i)
            {
                tabs.push_back(notebook->GetPageText(i));
                notebook->SetSelection(i);
                EXPECT_TRUE(dialog->GetBook().GetPage(i)->IsBuilt()) << i;
                Screenshot("configure-" + model + "-" + std::to_string(i + 1));
            }
            notebook->SetSelection(0);
            Pump();
            // The measuring cycle, typed with a decimal comma and committed with Enter.
            auto* cycle = dynamic_cast<wxTextCtrl*>(
                wxWindow::FindWindowById(20000 + 2, dialog->GetBook().GetPage(0)));
            ASSERT_NE(cycle, nullptr);
            cycle->ChangeValue("0,5");
            wxKeyEvent enter(wxEVT_CHAR);
            enter.m_keyCode = WXK_RETURN;
            enter.SetEventObject(cycle);
            cycle->HandleWindowEvent(enter);
            EXPECT_TRUE(PumpUntil([&] { return Has(Since(sim, before), "CYCL 0.5"); }, 20))
                << yrk::test::JoinedLines(Since(sim, before));
            // A poll or two, then the dialog's own button closes it.
            EXPECT_TRUE(PumpUntil(
                [&]
                {
                    const auto lines = Since(sim, before);
                    return std::count(lines.begin(), lines.end(), "*tst? 12;errall?") >= 2;
                },
                20));
            auto* close = dynamic_cast<wxButton*>(wxWindow::FindWindowById(wxID_CANCEL, dialog));
            ASSERT_NE(close, nullptr);
            EXPECT_EQ(close->GetLabel(), "Close");
            wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
            click.SetEventObject(close);
            close->ProcessWindowEvent(click);
            // A dialog that ignored its button would keep the test in its loop.
            if (dialog->IsModal())
            {
                ADD_FAILURE() << "the dialog stayed open";
                dialog->EndModal(wxID_CANCEL);
            }
        });
    Choose(1022);
    ASSERT_TRUE(step.Ran()) << "the dialog was shown";
    EXPECT_TRUE(modal);
    EXPECT_EQ(tabs, (std::vector<wxString>{"Measure", "Ranges", "Misc.", "IO Settings"}));
    EXPECT_EQ(wxWindow::FindWindowByName("remoteVxmDialog"), nullptr) << "gone with its command";
    EXPECT_TRUE(m_ctrl->IsEnabled());

    // Text mode for the dialog, its menus and the value, then the binary format back and the
    // measuring mode read again; the dialog asks nothing more once closed.
    ASSERT_TRUE(PumpUntil([&] { return Has(Since(sim, before), "MODE?"); }, 20));
    const auto lines = Since(sim, before);
    const auto at = [&](const std::string& line)
    { return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin()); };
    ASSERT_LT(at("*CLS;FRMT 0"), lines.size()) << yrk::test::JoinedLines(lines);
    EXPECT_LT(at("*CLS;FRMT 0"), at("*tst? 12")) << yrk::test::JoinedLines(lines);
    EXPECT_LT(at("*tst? 16"), at("CYCL 0.5")) << yrk::test::JoinedLines(lines);
    EXPECT_LT(at("CYCL 0.5"), at("*CLS;FRMT 1")) << yrk::test::JoinedLines(lines);
    const std::vector<std::string> after(lines.begin() + long(at("*CLS;FRMT 1")), lines.end());
    EXPECT_FALSE(Has(after, "*tst? 12;errall?")) << yrk::test::JoinedLines(after);

    // The acquisition starts with the instrument's binary output ("Start all").
    ASSERT_TRUE(m_ctrl->SwitchMode(JVModeOccasion::PluginConnected));
    ASSERT_EQ(m_ctrl->AddRequest(apptest::Voltage(), &Plugin(0), false), 0);
    m_ctrl->GetState().SetFlags(JVSTATE_HOLD);
    Choose(1006);
    EXPECT_TRUE(PumpUntil([&] { return Has(Since(sim, before), "CONT ON"); }, 30))
        << yrk::test::JoinedLines(Since(sim, before));
}

// An instrument without menu descriptions refuses the support question, and its error queue
// says so: through the connection's session that is an unanswered question, not silence, so the
// dialog shows its notice after the support test's own wait, and nothing is told of an
// instrument that does not answer.
TEST_F(DeviceMenu, ConfigureOnAnInstrumentWithoutMenusShowsTheNotice)
{
    yrk::test::SimOptions options;
    options.args = {"--deterministic", "--set", "menus=0"};
    yrk::test::SimProcess sim(options);
    Make(0);
    m_ctrl->SetRemoteDialogRunner(JVRunRemoteDialog);
    m_ctrl->ConnectForTest(sim.Link());
    ASSERT_TRUE(m_ctrl->IsInstrumentConnected());
    const size_t before = Settled(sim);
    bool notice = false, pages = true;
    WhenShown step([] { return wxWindow::FindWindowByName("remoteVxmDialog"); },
                   [&](wxWindow& window)
                   {
                       auto& dialog = static_cast<wxRemoteVxmDialog&>(window);
                       pages = dialog.GetNotebook() != nullptr;
                       notice = wxWindow::FindWindowByName("staticText", &dialog) != nullptr;
                       dialog.EndModal(wxID_CANCEL);
                   });
    const auto start = std::chrono::steady_clock::now();
    Choose(1022);
    ASSERT_TRUE(step.Ran()) << "the dialog was shown";
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              yrk::test::Scaled(std::chrono::milliseconds(VXMWaitMs(VXMWait::MenuSupport) +
                                                          VXMWaitMs(VXMWait::Recheck) + 2000)));
    EXPECT_TRUE(notice);
    EXPECT_FALSE(pages);
    EXPECT_FALSE(Logged("The VXM device does not answer."));
    EXPECT_FALSE(Logged("Error updating measuring mode"));
    EXPECT_TRUE(PumpUntil([&] { return Has(Since(sim, before), "MODE?"); }, 20));
    EXPECT_FALSE(Has(Since(sim, before), "*tst? 13"));
}

TEST_P(DeviceMenu, TheScriptEditorEditsTheInstrumentsScriptAndTheVariablesAreReadAgain)
{
    const std::string model = GetParam();
    yrk::test::SimProcess sim(Options());
    Make(0);
    m_ctrl->ConnectForTest(sim.Link());
    ASSERT_TRUE(m_ctrl->IsInstrumentConnected());
    const size_t before = Settled(sim);

    wxString received;
    bool modal = false;
    // The sent script is a change of the text: closing asks, and the user goes on.
    guitest::RecordedBoxes().shown.clear();
    guitest::RecordedBoxes().answer = wxID_YES;
    WhenShown step([] { return TopLevel<ScriptEditorFrame>(); },
                   [&](wxWindow& window)
                   {
                       auto& frame = static_cast<ScriptEditorFrame&>(window);
                       modal = !m_ctrl->IsEnabled();
                       EXPECT_EQ(frame.GetParent(), m_ctrl);
                       received = frame.GetEditor()->GetText();
                       Screenshot("scripteditor-" + model);
                       frame.GetEditor()->DocumentEnd();
                       frame.GetEditor()->AddText("Fresh.V=Utrms:1*2;\r\n");
                       frame.SendScript();
                       frame.Close();
                       // An editor that refused to close would keep the test in its loop.
                       if (frame.IsShown())
                       {
                           ADD_FAILURE() << "the editor stayed open";
                           frame.Destroy();
                       }
                   });
    Choose(1028);
    ASSERT_TRUE(step.Ran()) << "the editor was shown";
    EXPECT_TRUE(modal) << "the main window waits for the editor";
    EXPECT_TRUE(m_ctrl->IsEnabled());
    Pump();
    EXPECT_EQ(TopLevel<ScriptEditorFrame>(), nullptr);
    guitest::RecordedBoxes().answer = 0;
    // The instrument's script, its blanks shown as tabs.
    EXPECT_EQ(received.BeforeFirst('\n').BeforeFirst('\r').ToStdString(),
              "#\tefficiency\tand\tlosses\tof\tchannel\t1");
    ASSERT_EQ(guitest::RecordedBoxes().shown.size(), 1u);
    EXPECT_EQ(guitest::RecordedBoxes().shown[0].caption, "Unsaved changes!");

    ASSERT_TRUE(PumpUntil([&] { return Has(Since(sim, before), "*TST? 10"); }, 20));
    const auto lines = Since(sim, before);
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
    EXPECT_EQ(lines, expected) << yrk::test::JoinedLines(lines);
    std::vector<wxString> names;
    for (const CatalogueValue& value : m_ctrl->GetCatalogue().GetScriptVariables())
        names.push_back(value.GetShortName());
    EXPECT_EQ(names, (std::vector<wxString>{"EFF", "PLOSS", "Fresh"}));
}

INSTANTIATE_TEST_SUITE_P(EveryModel, DeviceMenu, ::testing::Values("VXM12", "VXM240", "VXM360"));
