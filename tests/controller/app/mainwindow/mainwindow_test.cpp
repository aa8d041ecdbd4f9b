// The main window as the user meets it: its menus and tool bar in their order, the enabling
// rule applied by the real update events in each state (with the simulated instrument where one
// is needed), the status bar's log button and clock, the expander, and the commands that talk
// to the instrument, seen in the simulator's log.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <chrono>

#include <set>

#include "controller/app/gui/jvtoolpictures.h"
#include "controller/app/gui/log/jvstatbar.h"
#include "controller/app/gui/startpage/jvclientarea.h"
#include "controller/app/gui/startpage/jvexpander.h"
#include "controller/app/gui/startpage/jvpluginpanel.h"
#include "controller/device/report/document/pdfreport.h"
#include "src/recfile/jvrec.h"
#include "tests/controller/app/mainwindow/ctrlsimfixture.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/runprogram.h"
#include "tests/support/waitscale.h"

using namespace guitest;
using namespace yrk;

// Checks the main window from outside, by command ids. The fixture reads which ids the menus and
// the tool bar show enabled, and the tests compare that set with the one expected for a mode, its
// flags and the restriction, which they set directly on the window's state. With a simulator
// connected, the commands are sent as menu events and looked up in the simulator's log. Tests that
// change the mode set it back to configuration before they end, while the window still exists. The
// test that moves the pointer runs itself again on a private display.
static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

// Every item of a menu and its submenus: (id, label), separators as (-1, "|").
void Items(wxMenu* menu, std::vector<std::pair<int, wxString>>& out)
{
    // Appends to the list without clearing it, which the recursion relies on. A submenu's items
    // follow directly after the item that opens it, with no mark of the depth.
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSeparator())
        {
            out.push_back({-1, "|"});
            continue;
        }
        out.push_back({item->GetId(), item->GetItemLabelText()});
        if (item->GetSubMenu())
        {
            Items(item->GetSubMenu(), out);
        }
    }
}

// Separators stay in the list as -1, so a comparison also covers the grouping: Help has to be
// 1042, -1, 1043.
std::vector<int> Ids(wxMenu* menu)
{
    std::vector<std::pair<int, wxString>> items;
    Items(menu, items);
    std::vector<int> ids;
    for (const auto& i : items)
    {
        ids.push_back(i.first);
    }
    return ids;
}

class MainWindow : public CtrlSim
{
protected:
    wxMenu* Menu(const wxString& title)
    {
        wxMenuBar* bar = m_ctrl->GetMenuBar();
        const int index = bar->FindMenu(title);
        return index == wxNOT_FOUND ? nullptr : bar->GetMenu(size_t(index));
    }
    // The ids the menus and the tool bar show enabled after the update events.
    std::set<int> Shown()
    {
        // Enabling is decided by the update events, which otherwise wait for idle time. Without
        // these two calls a state set just before would not show in the items and tools yet.
        m_ctrl->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        m_ctrl->GetMenuBar()->UpdateMenus();
        std::set<int> menus, tools;
        // Ids outside 1001 to 1045 are not reported, so an expected set must stay within that
        // range. Numbers that belong to no item and no tool are passed over.
        for (int id = 1001; id <= 1045; ++id)
        {
            wxMenuItem* item = m_ctrl->GetMenuBar()->FindItem(id);
            if (item && item->IsEnabled())
            {
                menus.insert(id);
            }
            wxToolBarToolBase* tool = m_ctrl->GetToolBar()->FindById(id);
            if (tool && tool->IsEnabled())
            {
                tools.insert(id);
            }
        }
        // A tool is enabled exactly when its menu item is (1016 has no item).
        for (int id : tools)
        {
            if (id != 1016)
            {
                // EXPECT and not ASSERT, because a failing ASSERT can only be used in a function
                // that returns nothing.
                EXPECT_TRUE(menus.count(id)) << "tool " << id << " without its item";
            }
            else
            {
                // The tool without an item is added to the result, which is why 1016 appears in
                // the set expected for a connected instrument.
                menus.insert(id);
            }
        }
        // The other direction: an enabled item whose tool is disabled fails as well. Items without
        // a tool, such as 1032, are skipped.
        for (int id : menus)
        {
            if (m_ctrl->GetToolBar()->FindById(id))
            {
                EXPECT_TRUE(tools.count(id)) << "item " << id << " without its tool";
            }
        }
        return menus;
    }
};

// Waits with an event loop of its own running, so that timers fire and the X server's input
// arrives as it does in the program.
template <typename F> bool LoopUntil(F condition, int seconds)
{
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    const auto end = yrk::test::DeadlineIn(std::chrono::seconds(seconds));
    while (!condition())
    {
        // Reached only while the condition is still false. A condition that never holds turns the
        // call into a plain wait with events running.
        if (std::chrono::steady_clock::now() > end)
        {
            return false;
        }
        // The wait is cut into pieces of 20 ms at most, so the condition and the deadline are also
        // looked at when no input arrives.
        loop.DispatchTimeout(20);
        wxTheApp->ProcessPendingEvents();
    }
    return true;
}

// Makes a failed comparison readable as two lists of numbers. A set is sorted, so equal sets give
// equal text: 1005 and 1001 become "1001 1005 " in either order of insertion.
std::string Text(const std::set<int>& ids)
{
    std::string s;
    for (int id : ids)
    {
        s += std::to_string(id) + " ";
    }
    return s;
}

// Takes the base by value, so the caller's set stays as it was and can serve for the next state.
// An id that is already in it has no effect.
std::set<int> With(std::set<int> base, std::initializer_list<int> more)
{
    base.insert(more.begin(), more.end());
    return base;
}

} // namespace

TEST_F(MainWindow, MenusAndToolsInTheirOrder)
{
    Make(0);
    wxMenuBar* bar = m_ctrl->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    std::vector<wxString> titles;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
    {
        titles.push_back(bar->GetMenuLabelText(i));
    }
    // The labels are compared without their mnemonics. The content of "Start plugin" is not
    // compared below, as it comes from the plugin scan.
    EXPECT_EQ(titles, (std::vector<wxString>{"File", "Device", "Recording", "Plugins",
                                             "Start plugin", "Options", "Help"}));
    EXPECT_EQ(Ids(Menu("File")),
              (std::vector<int>{1001, 1004, 1013, -1, 1002, 1003, -1, 1017, -1, 1018, -1, 1005}));
    EXPECT_EQ(Ids(Menu("Device")),
              (std::vector<int>{1019, 1021, 1020, -1, 1022, 1028, 1023, 1024, -1, 1025, 1026, 1029,
                                1030, 1031, 1032, 1033}));
    EXPECT_EQ(Ids(Menu("Recording")), (std::vector<int>{1012, 1014, 1015}));
    EXPECT_EQ(Ids(Menu("Plugins")), (std::vector<int>{1006, 1007, 1008}));
    EXPECT_EQ(Ids(Menu("Options")), (std::vector<int>{1011}));
    EXPECT_EQ(Ids(Menu("Help")), (std::vector<int>{1042, -1, 1043}));
    EXPECT_EQ(bar->FindItem(1029)->GetItemLabelText(), "Reset the VXM");
    EXPECT_TRUE(bar->FindItem(1029)->GetHelp().empty());

    wxToolBar* tools = m_ctrl->GetToolBar();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->GetName(), "toolbar");
    std::vector<int> ids;
    for (size_t i = 0; i < tools->GetToolsCount(); ++i)
    {
        const wxToolBarToolBase* tool = tools->GetToolByPos(int(i));
        // Separators become -1, as in the menus, so the groups of the tool bar are checked along
        // with the order.
        ids.push_back(tool->IsSeparator() ? -1 : tool->GetId());
        if (!tool->IsSeparator())
        {
            EXPECT_EQ(tool->GetNormalBitmap().GetWidth(), 32) << tool->GetId();
            EXPECT_TRUE(tool->GetNormalBitmap().HasAlpha()) << tool->GetId();
        }
    }
    EXPECT_EQ(ids, (std::vector<int>{1005, -1, 1001, 1004, 1002, -1, 1012, 1014, 1015, 1016, -1,
                                     1006, 1007}));
    EXPECT_EQ(tools->FindById(1007)->GetLabel(), "Stop");
    EXPECT_EQ(tools->FindById(1007)->GetShortHelp(), "Pause measurement");
    // The command 1032 is in the Device menu but has no tool.
    EXPECT_EQ(tools->FindById(1032), nullptr);
}

TEST_F(MainWindow, PicturesAreDecodedAndGarbageGivesNoBitmap)
{
    Make(0);
    for (const char* name : {"quit", "new", "open", "save", "record", "steprecord", "eventrecord",
                             "sampling", "start", "stop", "juvano"})
    {
        const wxBitmap bitmap = JVToolBitmap(name);
        ASSERT_TRUE(bitmap.IsOk()) << name;
        EXPECT_EQ(bitmap.GetSize(), wxSize(32, 32)) << name;
    }
    // The first four bytes are those of a PNG file, and then the data breaks off, so the decoder
    // gets past a glance at the start and must still fail cleanly.
    const unsigned char garbage[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_FALSE(BitmapFromPng(garbage, sizeof(garbage)).IsOk());
    // A null pointer with length 0 must give an invalid bitmap too.
    EXPECT_FALSE(BitmapFromPng(nullptr, 0).IsOk());
    EXPECT_TRUE(m_ctrl->GetIcon().IsOk());
}

TEST_F(MainWindow, UpdateEventsWithoutInstrument)
{
    Make(0);
    // The "Start plugin" items are the scan's: always enabled.
    std::set<int> common = {1011, 1018, 1042, 1043};
    for (const JVPluginMenuItem& item : m_ctrl->GetPluginMenuItems())
    {
        common.insert(item.id);
    }
    // Compared with this set, the restriction further down takes away 1019 and 1021 and leaves the
    // rest.
    EXPECT_EQ(Text(Shown()), Text(With(common, {1001, 1002, 1003, 1004, 1005, 1013, 1019, 1021})))
        << "configuration";
    EXPECT_TRUE(m_ctrl->GetClientArea()->GetLinksEnabled()) << "the panel follows 1045";

    m_ctrl->GetState().SetRestricted(true);
    EXPECT_EQ(Text(Shown()), Text(With(common, {1001, 1002, 1003, 1004, 1005, 1013})))
        << "restricted";
    m_ctrl->GetState().SetRestricted(false);

    // Viewing a recording: pause and export are the rule's.
    m_ctrl->SetRecording(std::make_unique<JVRec>());
    m_ctrl->GetState().SetMode(JVMODE_VIEW_RECORD);
    // With the hold flag cleared, 1007 is enabled and 1006 is not.
    m_ctrl->GetState().ClearFlags(JVSTATE_HOLD);
    EXPECT_EQ(Text(Shown()), Text(With(common, {1005, 1007, 1008, 1013, 1017, 1019})))
        << "view record";
    EXPECT_FALSE(m_ctrl->GetClientArea()->GetLinksEnabled());
    // Puts back the mode and the hold flag before the fixture takes the window down.
    m_ctrl->GetState().SetMode(JVMODE_CONFIGURATION);
    m_ctrl->GetState().SetFlags(JVSTATE_HOLD);
}

TEST_F(MainWindow, UpdateEventsWithTheSimulatedInstrument)
{
    yrk::test::SimProcess sim;
    Make(0);
    // Connects directly to the simulator's port, without a search, so the state is known when the
    // call returns.
    m_ctrl->ConnectForTest(sim.Link());
    ASSERT_TRUE(m_ctrl->IsInstrumentConnected());
    // The "Start plugin" items are the scan's: always enabled.
    std::set<int> common = {1011, 1018, 1042, 1043};
    for (const JVPluginMenuItem& item : m_ctrl->GetPluginMenuItems())
    {
        common.insert(item.id);
    }
    // These four are missing from the set in configuration mode. They join it in interactive mode
    // and stay during a recording.
    const std::set<int> interval = {1030, 1031, 1032, 1033};
    // Against the state without an instrument, 1019 is gone, while 1016, 1020, 1022 to 1026, 1028
    // and 1029 are new, apart from 1027, which appears in neither set.
    EXPECT_EQ(Text(Shown()), Text(With(common, {1001, 1002, 1003, 1004, 1005, 1013, 1016, 1020,
                                                1021, 1022, 1023, 1024, 1025, 1026, 1028, 1029})))
        << "configuration with instrument";

    JVCtrlState& state = m_ctrl->GetState();
    state.SetMode(JVMODE_INTERACTIVE);
    state.SetFlags(JVSTATE_HOLD);
    // While held, 1006 is enabled and 1007 is not. Once the hold flag is cleared the two change
    // places, and 1002, 1003 and 1004 drop out.
    std::set<int> held =
        With(common, {1001, 1002, 1003, 1004, 1005, 1006, 1008, 1012, 1013, 1014, 1015, 1020});
    held.insert(interval.begin(), interval.end());
    EXPECT_EQ(Text(Shown()), Text(held)) << "interactive, held";

    state.ClearFlags(JVSTATE_HOLD);
    // Recording on events (1015) is offered where a recording may start.
    std::set<int> running = With(common, {1001, 1005, 1007, 1008, 1012, 1013, 1014, 1015, 1020});
    running.insert(interval.begin(), interval.end());
    EXPECT_EQ(Text(Shown()), Text(running)) << "interactive, running";

    state.SetMode(JVMODE_RECORDING);
    state.SetFlags(JVSTATE_RECORD_ARMED);
    // Besides the common ids and the interval commands, a recording leaves just 1007 and 1008.
    std::set<int> recording = With(common, {1007, 1008});
    recording.insert(interval.begin(), interval.end());
    EXPECT_EQ(Text(Shown()), Text(recording)) << "recording";
    // Step recording adds 1014 alone, on top of the recording flag that is still set.
    state.SetFlags(JVSTATE_STEP_RECORDING);
    EXPECT_EQ(Text(Shown()), Text(With(recording, {1014}))) << "step recording";

    state.SetMode(JVMODE_INTERACTIVE);
    // Both recording flags are cleared on leaving that mode, or they would influence the
    // restricted set checked next. The hold flag is still cleared from above.
    state.ClearFlags(JVSTATE_RECORD_ARMED | JVSTATE_STEP_RECORDING);
    state.SetRestricted(true);
    // Against the running state, the restriction removes the recording commands, 1007 and the four
    // interval commands.
    EXPECT_EQ(Text(Shown()), Text(With(common, {1001, 1005, 1008, 1013, 1020}))) << "restricted";
    state.SetRestricted(false);
    state.SetMode(JVMODE_CONFIGURATION);
    state.SetFlags(JVSTATE_HOLD);
}

TEST_F(MainWindow, InstrumentCommandsReachTheSimulator)
{
    yrk::test::SimProcess sim;
    Make(0);
    m_ctrl->ConnectForTest(sim.Link());
    ASSERT_TRUE(m_ctrl->IsInstrumentConnected());
    // Sends the command straight to the window's handlers, as a menu would, then pumps so that
    // anything posted in answer is handled before the next step.
    auto run = [&](int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_ctrl->ProcessWindowEvent(event);
        Pump();
    };
    // The reset asks first; No (the default) sends nothing.
    RecordBoxes();
    // The recorded box does not wait for a user; it returns this answer. It has to be set before
    // the command runs.
    RecordedBoxes().answer = wxID_NO;
    run(1029);
    ASSERT_EQ(RecordedBoxes().shown.size(), 1u);
    EXPECT_EQ(RecordedBoxes().shown[0].caption, "Really reset VXM?");
    EXPECT_TRUE(RecordedBoxes().shown[0].style & wxNO_DEFAULT);
    // The box's own answers, as JVMessageBox returns them.
    RecordedBoxes().shown.clear();
    // The record was cleared after the first box, and this second pass gives the answer that lets
    // the reset through.
    RecordedBoxes().answer = wxID_YES;
    run(1029);
    // The log belongs to another process, so the command is waited for.
    ASSERT_TRUE(sim.WaitForLogged("*RST;*OPC?"));

    // The interval commands need interactive mode.
    m_ctrl->GetState().SetMode(JVMODE_INTERACTIVE);
    // Between them, these three commands put START, STOP and RESET into the simulator's log.
    run(1031);
    run(1032);
    run(1033);
    ASSERT_TRUE(sim.WaitForLogged("RESET"));
    const auto lines = sim.LoggedLines();
    int resets = 0, starts = 0, stops = 0;
    for (const auto& l : lines)
    {
        // A comparison adds 1 or 0. The whole line has to match, so "*RST;*OPC?" from the reset
        // above does not count.
        resets += l == "RESET";
        starts += l == "START";
        stops += l == "STOP";
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    // The second RESET can arrive after the snapshot above was taken, so the log is read afresh at
    // each turn until both are there.
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            int n = 0;
            for (const auto& l : sim.LoggedLines())
                n += l == "RESET";
            return n == 2;
        },
        10))
        << "RESET is written twice";
    m_ctrl->GetState().SetMode(JVMODE_CONFIGURATION);

    // Disconnect, then reconnect to the saved instrument.
    run(1020);
    EXPECT_FALSE(m_ctrl->IsInstrumentConnected());
    // Read without Shown(), which would send the update events itself and hide whether the window
    // had applied its rule.
    EXPECT_TRUE(m_ctrl->GetMenuBar()->FindItem(1019)->IsEnabled()) << "the rule applied at once";
    EXPECT_FALSE(m_ctrl->GetMenuBar()->FindItem(1020)->IsEnabled());
}

TEST_F(MainWindow, ManualWithAndWithoutAViewer)
{
    Make(0);
    std::vector<wxString> shown;
    // The recorder takes the place of the viewer: it receives the path, and its return value is
    // treated as the outcome. -1 leads to the message that no program was found, and -2 to the one
    // that it could not be opened.
    PDFReport::SetViewerRecorder(
        [&](const wxString& path)
        {
            shown.push_back(path);
            return -1;
        });
    wxCommandEvent event(wxEVT_MENU, 1042);
    m_ctrl->ProcessWindowEvent(event);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "manual/juvano-manual.pdf");
    // The message may reach the log after the command has returned, so it is waited for.
    EXPECT_TRUE(PumpUntil(
        [&] { return Logged("Cannot find a programm that is associated with PDF files."); }));
    PDFReport::SetViewerRecorder([&](const wxString&) { return -2; });
    m_ctrl->ProcessWindowEvent(event);
    EXPECT_TRUE(PumpUntil(
        [&] { return Logged("Cannot open the programm, which is associated with PDF files."); }));
    // The recorder is set on the class and not on the window, so it would stay in place for later
    // tests.
    PDFReport::SetViewerRecorder({});

    // The file it names is in the application folder, a PDF a reader reads.
    const auto text = yrk::test::RunProgram({"/usr/bin/pdftotext", "manual/juvano-manual.pdf", "-"},
                                            JUVANO_APP_DIR);
    ASSERT_EQ(text.exitCode, 0) << text.All();
    EXPECT_NE(text.out.find("A short guide to the controller"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Connecting the instrument"), std::string::npos);
}

TEST_F(MainWindow, LogButtonStaysOnFieldZeroAndTheClockRuns)
{
    Make(0);
    auto* bar = dynamic_cast<JVStatBar*>(m_ctrl->GetStatusBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetFieldsCount(), 4);
    EXPECT_EQ(bar->GetLogButton()->GetId(), 1018);
    for (const wxSize size : {wxSize(900, 600), wxSize(640, 480), wxSize(1200, 700)})
    {
        m_ctrl->SetSize(size);
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                // The bar is laid out again some time after SetSize, so field and button are
                // measured anew at each turn. The width above 100 keeps a bar that is not yet laid
                // out from passing.
                wxRect field;
                bar->GetFieldRect(0, field);
                const wxRect button = bar->GetLogButton()->GetRect();
                return field.width > 100 && button.x == field.x && button.width == field.width;
            },
            10))
            << size.x;
    }
    {
        // The height is checked once, at the last of the three sizes.
        wxRect field;
        bar->GetFieldRect(0, field);
        EXPECT_EQ(bar->GetLogButton()->GetRect().y, field.y);
    }
    const wxString first = bar->GetStatusText(3);
    EXPECT_FALSE(first.empty());
    // The clock is driven by a timer and needs a running event loop, hence LoopUntil and not
    // PumpUntil. The time shown must differ from the one read just before.
    EXPECT_TRUE(LoopUntil([&] { return bar->GetStatusText(3) != first; }, 10))
        << "the clock is written every second";

    // The button opens the log window.
    m_ctrl->GetLogWindow()->Hide();
    wxCommandEvent click(wxEVT_BUTTON, 1018);
    click.SetEventObject(bar->GetLogButton());
    // Sent to the button itself; as a command event it travels up through the parents until a
    // handler takes it.
    bar->GetLogButton()->ProcessWindowEvent(click);
    EXPECT_TRUE(m_ctrl->GetLogWindow()->IsShown());
    m_ctrl->GetLogWindow()->Hide();
}

TEST_F(MainWindow, ExpanderHeaderClickedByRealInput)
{
    // The pointer of the run's shared display belongs to every test at once: this one clicks
    // on a display of its own.
    if (!yrk::test::OnPrivateDisplay())
    {
        const auto run =
            yrk::test::RunOnPrivateDisplay("MainWindow.ExpanderHeaderClickedByRealInput");
        EXPECT_EQ(run.exitCode, 0) << run.All();
        return;
    }
    Make(0);
    m_ctrl->SetSize(900, 700);
    m_ctrl->Raise();
    JVExpander* expander = m_ctrl->GetClientArea()->GetExpander();
    // The points to click are computed from the expander's place, so it must be on the screen and
    // have its size first.
    ASSERT_TRUE(
        PumpUntil([&] { return expander->IsShownOnScreen() && expander->GetSize().y > 40; }));
    EXPECT_TRUE(expander->IsExpanded());
    EXPECT_EQ(expander->GetHeaderText(), "Collapse plugin panel");
    wxUIActionSimulator input;
    // Below the header: nothing.
    input.MouseMove(expander->ClientToScreen(wxPoint(40, expander->GetHeaderHeight() + 10)));
    input.MouseClick();
    // The condition is never true, so the loop runs for the full second and the result is ignored.
    // Without this time the next check would pass simply because the click had not been handled
    // yet.
    LoopUntil([] { return false; }, 1);
    EXPECT_TRUE(expander->IsExpanded());
    // Three pixels from the top lies in the header, so this click must collapse the panel.
    input.MouseMove(expander->ClientToScreen(wxPoint(40, 3)));
    input.MouseClick();
    ASSERT_TRUE(LoopUntil([&] { return !expander->IsExpanded(); }, 10))
        << expander->GetScreenPosition().x << "," << expander->GetScreenPosition().y << " "
        << wxGetMousePosition().x << "," << wxGetMousePosition().y;
    EXPECT_EQ(expander->GetHeaderText(), "Expand plugin panel");
    EXPECT_FALSE(m_ctrl->GetClientArea()->GetPluginPanel()->IsShown());
    // Opens the panel from code; the expander's state and the panel's visibility must follow
    // together, as they do for a click.
    m_ctrl->GetClientArea()->ShowPlugins();
    EXPECT_TRUE(expander->IsExpanded());
    EXPECT_TRUE(m_ctrl->GetClientArea()->GetPluginPanel()->IsShown());

    // A command chosen by the pointer: the status bar's log button (1018) opens the log.
    m_ctrl->GetLogWindow()->Hide();
    auto* bar = dynamic_cast<JVStatBar*>(m_ctrl->GetStatusBar());
    ASSERT_NE(bar, nullptr);
    wxButton* button = bar->GetLogButton();
    // Aims at the middle of the button: a size of 200 by 24 gives (100, 12), converted to screen
    // coordinates for the pointer.
    input.MouseMove(
        button->ClientToScreen(wxPoint(button->GetSize().x / 2, button->GetSize().y / 2)));
    input.MouseClick();
    // The click comes through the X server, so it needs the running loop to arrive.
    EXPECT_TRUE(LoopUntil([&] { return m_ctrl->GetLogWindow()->IsShown(); }, 10));
    m_ctrl->GetLogWindow()->Hide();
}
