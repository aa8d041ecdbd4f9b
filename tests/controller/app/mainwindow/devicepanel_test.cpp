// The start page's device panel in the real main window: the device search started by a real
// click on its link with the simulated instrument on a pseudo-terminal and two on the GPIB test
// double, the search's progress in the status bar and its end in a bubble, a search that finds
// nothing, the firmware messages, the saved instrument found and connected at start-up (on its
// port, or where a search looks when it is not there), a search after one that ended
// uncollected, and where the panel's links lead.
#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/html/htmlcell.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "controller/app/core/commands/jvdevicehelpers.h"
#include "controller/app/gui/log/jvmsgbubble.h"
#include "controller/app/gui/startpage/devicepanel.h"
#include "controller/app/gui/startpage/jvclientarea.h"
#include "controller/device/models/jvvxmbase.h"
#include "controller/device/search/devicesearch.h"
#include "controller/devicegui/pages/vxmlistbox.h"
#include "controller/devicegui/view/vxmhtmlwindow.h"
#include "platform/io/gpiblib.h"
#include "src/config/jvconfig.h"
#include "src/threads/jvevent.h"
#include "tests/controller/app/mainwindow/ctrlfixture.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"

using namespace guitest;
using namespace yrk;
using yrk::test::SimOptions;
using yrk::test::SimProcess;

// Runs the start page's device panel against simulated instruments, mostly inside the real main
// window. The fixture first clears what a search could find: the system's ports, the GPIB library,
// the saved instrument and the named ports. A test then starts its simulators, writes their ports
// into the settings and calls Make, in that order, because a start-up search begins with the
// window. From there the test pumps events until a bubble, a log line or the connection shows the
// outcome, and compares the found list, g_device and the simulators' own logs. Settings,
// environment, recorded boxes and g_device are shared by the whole process.
static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

// Extra options follow the serial number on the simulator's command line: Sim("VXM12", "4711",
// {"--firmware", "3.100"}) gives the arguments --serial 4711 --firmware 3.100.
SimOptions Sim(const std::string& model, const std::string& serial,
               std::vector<std::string> extra = {})
{
    SimOptions o;
    o.model = model;
    o.args = {"--serial", serial};
    o.args.insert(o.args.end(), extra.begin(), extra.end());
    return o;
}

// Starts from the same options as a serial simulator and adds the GPIB side, so the serial number
// reaches both kinds in the same way.
SimOptions GpibSim(const std::string& model, const std::string& serial, int address)
{
    SimOptions o = Sim(model, serial);
    o.gpib = true;
    o.address = address;
    return o;
}

// The condition is tested before the deadline, so one that already holds returns true without
// handling an event. The result is false once the deadline has passed, and the caller has to check
// it.
template <typename F> bool LoopUntil(F condition, int seconds)
{
    wxGUIEventLoop loop;
    // Makes this loop the active one for the length of the function. The destructor puts the
    // former loop back on both ways out, the early return included.
    wxEventLoopActivator active(&loop);
    const auto end = yrk::test::DeadlineIn(std::chrono::seconds(seconds));
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Waits at most 20 ms for an event, so the condition is looked at again even when nothing
        // arrives.
        loop.DispatchTimeout(20);
        // Works off the events that were queued by the program rather than sent by the window
        // system.
        wxTheApp->ProcessPendingEvents();
    }
    return true;
}

// The cell of the page that links to the target, or nullptr.
const wxHtmlCell* FindLink(const wxHtmlCell* cell, const wxString& target)
{
    // Goes depth first: the cell itself, then its children, then the next sibling. A null cell
    // ends the loop at once, so an empty container or a page without content gives nullptr.
    for (; cell; cell = cell->GetNext())
    {
        if (const wxHtmlLinkInfo* link = cell->GetLink(); link && link->GetHref() == target)
            return cell;
        if (const wxHtmlCell* inner = FindLink(cell->GetFirstChild(), target))
            return inner;
    }
    return nullptr;
}

// Looks at the page as it is laid out at this moment. The tests take a missing link as one the
// panel is holding back, so they wait on this or force the update events first.
bool PageLinks(VXMHtmlWindow* view, const wxString& target)
{
    return FindLink(view->GetInternalRepresentation(), target) != nullptr;
}

// The index of the first logged line that starts with the text (case ignored), or -1.
long FirstLine(const SimProcess& sim, const std::string& start)
{
    // A snapshot of what has been logged so far; a line that is still on its way is not waited
    // for. The index follows the log's order, so of two results the smaller one is the earlier
    // line.
    const auto lines = sim.LoggedLines();
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // Only the start has to match, so "*CLS;FRMT 1" is also found when further commands follow
        // on the same line.
        if (wxString(lines[i]).Lower().StartsWith(wxString(start).Lower()))
            return long(i);
    }
    return -1;
}

// A machine without serial ports of its own: the search sees only what the test names.
class DevicePanelTest : public CtrlFixture
{
protected:
    // Prepares the surroundings and creates no window, so a test can still change the settings
    // before its own Make.
    void SetUp() override
    {
        // The new directory takes the place of the system's device tree. Tests also use it for
        // paths that should not work as a port.
        m_sysfs = yrk::test::MakeTempDir("panel_sysfs");
        ::setenv("JUVANO_SYSFS", m_sysfs.c_str(), 1);
        // With a library path that does not exist, no GPIB instrument can turn up. The test that
        // wants the GPIB double has to replace this path.
        GpibLibrary::SetPath("/nonexistent/libgpib-missing.so");
        // No instrument of an earlier test is looked for at start-up.
        SaveDeviceParams(DeviceData());
        JVSettings::Write(key::DevicePorts, wxString());
        // The record of message boxes outlives a test, and the tests compare its exact content, so
        // it has to start empty.
        RecordedBoxes().shown.clear();
    }
    void TearDown() override
    {
        // The base class goes first, while the directory and the variable are still there for
        // whatever it takes down. The directory is deleted last, when the variable no longer
        // points to it.
        CtrlFixture::TearDown();
        GpibLibrary::SetPath("");
        ::unsetenv("JUVANO_SYSFS");
        std::filesystem::remove_all(m_sysfs);
    }
    // Fetched from the window at each call, so it needs a window that Make has created.
    DevicePanel* Panel() { return m_ctrl->GetClientArea()->GetDevicePanel(); }
    wxString Field1() { return m_ctrl->GetStatusBar()->GetStatusText(1); }
    bool BubbleSays(const wxString& text)
    {
        for (JVMsgBubble* b : m_ctrl->GetBubbles())
        {
            // A part of the text is enough. Bubbles break lines with "<br>" where the log has a
            // newline, so the same message is written differently for BubbleSays and for Logged.
            if (b->GetText().Contains(text))
                return true;
        }
        return false;
    }
    // Configuration mode's links, as the update events give them.
    void ShowLinks()
    {
        // The update events normally wait for idle time; sending them here makes the links' state
        // settled when this returns.
        m_ctrl->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(Panel()->GetLinksEnabled());
    }
    void ClickLink(const wxString& target)
    {
        VXMHtmlWindow* view = Panel()->GetView();
        // The page can be laid out later than the window is made, so the link is waited for. This
        // also proves that the panel offers the link before it is followed.
        ASSERT_TRUE(PumpUntil([&] { return PageLinks(view, target); }, 10)) << target;
        // Calls the view's handler directly, without pointer or cell, so this works on the shared
        // display too.
        view->OnLinkClicked(wxHtmlLinkInfo(target));
    }

    std::string m_sysfs;
};

TEST_F(DevicePanelTest, ASearchClickedByRealInputFindsThreeAndConnectsTheFirst)
{
    // On a shared display the test starts itself again by name on a private one and takes over
    // that run's result. In the second run this check is true, so the body below is carried out
    // there once.
    if (!yrk::test::OnPrivateDisplay())
    {
        const auto run = yrk::test::RunOnPrivateDisplay(
            "DevicePanelTest.ASearchClickedByRealInputFindsThreeAndConnectsTheFirst");
        EXPECT_EQ(run.exitCode, 0) << run.All();
        return;
    }
    // Three different serial numbers let the found list be checked whatever order the instruments
    // are found in.
    SimProcess serial(Sim("VXM240", "111"));
    SimProcess gpibA(GpibSim("VXM12", "222", 5));
    SimProcess gpibB(GpibSim("VXM360", "333", 7));
    // Needs the sockets of running simulators, so both GPIB instruments are started first.
    yrk::test::UseGpibDouble({gpibA.GpibSocket(), gpibB.GpibSocket()});
    // Takes back the missing library of SetUp; with that path still set, neither GPIB instrument
    // could be found.
    GpibLibrary::SetPath("");
    JVSettings::Write(key::DevicePorts, wxString(serial.Link()));
    Make(0);
    m_ctrl->SetSize(1000, 800);
    m_ctrl->Raise();
    ShowLinks();
    VXMHtmlWindow* view = Panel()->GetView();
    // The click below aims at a place on the screen, so the view must be visible and its page must
    // already contain the link.
    ASSERT_TRUE(
        PumpUntil([&] { return view->IsShownOnScreen() && PageLinks(view, "vxm://search"); }));
    // Shows that the connection seen later comes from the click and not from the start.
    EXPECT_FALSE(m_ctrl->IsInstrumentConnected());

    // Where the link's words are drawn, the pointer clicks.
    const wxHtmlCell* cell = FindLink(view->GetInternalRepresentation(), "vxm://search");
    ASSERT_NE(cell, nullptr);
    // Aims at the middle of the link in page coordinates: a cell of 80 by 16 at (10, 200) gives
    // (50, 208).
    const wxPoint inPage = cell->GetAbsPos() + wxPoint(cell->GetWidth() / 2, cell->GetHeight() / 2);
    wxUIActionSimulator input;
    // Two conversions are needed: from the page to the scrolled window, then from the window to
    // the screen, which is what the simulated pointer works in.
    input.MouseMove(view->ClientToScreen(view->CalcScrolledPosition(inPage)));
    input.MouseClick();

    // The progress text is gone again when the search ends, so it has to be noticed while waiting.
    bool progressShown = false;
    ASSERT_TRUE(LoopUntil(
        [&]
        {
            // Once set, the flag stays set, even after the field has been emptied.
            progressShown = progressShown || Field1().StartsWith("Searching for devices");
            // Waits for both, because the connection and the bubble need not come in the same turn
            // of the loop.
            return m_ctrl->IsInstrumentConnected() && BubbleSays("3 devices found");
        },
        120))
        << "field 1: " << Field1();
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(BubbleSays("Search complete.<br>3 devices found"));
    EXPECT_TRUE(Logged("Search complete.\n3 devices found"));
    EXPECT_EQ(Field1(), "");
    EXPECT_TRUE(Panel()->IsSearchShown()) << "the search link shows the results";

    const std::vector<DeviceData> found = Panel()->GetFoundDevices();
    // Stops the test on a wrong count, since found[0] is read below.
    ASSERT_EQ(found.size(), 3u);
    std::vector<wxString> serials;
    for (const DeviceData& d : found)
        serials.push_back(d.GetSerialNumber());
    // The order in which instruments answer is not part of the expectation, so the serial numbers
    // are sorted before the comparison.
    std::sort(serials.begin(), serials.end());
    EXPECT_EQ(serials, (std::vector<wxString>{"111", "222", "333"}));
    ASSERT_NE(g_device, nullptr);
    // Which instrument comes first is left open, but whichever it is must also be the connected
    // one.
    EXPECT_EQ(g_device->GetDeviceData().GetSerialNumber(), found[0].GetSerialNumber())
        << "the first of the list is connected";
    EXPECT_EQ(Panel()->GetResultList()->GetSelection(), 0);
    EXPECT_TRUE(view->GetView().connected);

    // Every instrument was asked who it is; only the connected one was then taken.
    const SimProcess* sims[] = {&serial, &gpibA, &gpibB};
    for (const SimProcess* sim : sims)
    {
        const long probe = FirstLine(*sim, "*idn?");
        const long connect = FirstLine(*sim, "*CLS;FRMT 1");
        // The nested choice gives each simulator its own serial number. If found[0] is "222", this
        // is true for gpibA and false for the other two.
        const bool chosen = sim->LoggedLines().size() > 0 &&
                            found[0].GetSerialNumber() == (sim == &serial  ? "111"
                                                           : sim == &gpibA ? "222"
                                                                           : "333");
        EXPECT_GE(probe, 0);
        if (chosen)
        {
            // A missing connect line has index -1 and fails here as well, because the probe's
            // index is at least 0.
            EXPECT_GT(connect, probe) << "probe, then connect";
        }
        else
        {
            EXPECT_EQ(connect, -1);
        }
    }
    EXPECT_TRUE(RecordedBoxes().shown.empty()) << "recommended firmware: no box";
}

TEST_F(DevicePanelTest, ASearchThatFindsNothingSaysSoAndGivesTheLinksBack)
{
    // A port that is there but no terminal: the probe gives up at once.
    const std::string notATerminal = m_sysfs + "/plainfile";
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before a search opens it.
    std::ofstream(notATerminal) << "x";
    JVSettings::Write(key::DevicePorts, wxString(notATerminal));
    Make(0);
    ShowLinks();
    ClickLink("vxm://search");
    // The bubble marks the end of the search, so the checks after it describe the panel at rest.
    // Without this wait they could pass on a search that is still running.
    ASSERT_TRUE(PumpUntil([&] { return BubbleSays("No devices could be found"); }, 60));
    EXPECT_TRUE(BubbleSays("Search complete.<br>No devices could be found"));
    EXPECT_EQ(Field1(), "");
    EXPECT_FALSE(m_ctrl->IsInstrumentConnected());
    EXPECT_TRUE(Panel()->GetFoundDevices().empty());
    EXPECT_TRUE(Panel()->GetView()->GetView().searchEnabled);
    EXPECT_TRUE(PageLinks(Panel()->GetView(), "vxm://search"));
}

// Both rows connect in spite of the old firmware and log a warning; the second must also bring up
// a message box.
TEST_F(DevicePanelTest, FirmwareBelowTheRecommendationWarnsBelowTheMinimumAlsoStops)
{
    struct Row
    {
        const char *model, *firmware;
        bool box;
    };
    // The expected texts name the limits. 2.119 is just below the recommended 2.120 of the VXM240,
    // which gives a warning alone. 3.100 is below the recommended 3.132 of the VXM12 and below its
    // minimum of 3.131, so the box comes too.
    const Row rows[] = {{"VXM240", "2.119", false}, {"VXM12", "3.100", true}};
    Make(0);
    for (const Row& r : rows)
    {
        SimProcess sim(Sim(r.model, "4711", {"--firmware", r.firmware}));
        RecordedBoxes().shown.clear();
        // The log still holds the lines of the row before, so the test waits for the count to grow
        // instead of looking for the text.
        const size_t warnings = size_t(LoggedCount("For the detected device"));
        ASSERT_EQ(
            Panel()->SearchForDevice(DeviceData(INTERFACE_SERIAL, sim.Link().c_str(), 115200)), 0);
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                return m_ctrl->IsInstrumentConnected() &&
                       size_t(LoggedCount("For the detected device")) > warnings;
            },
            30))
            << r.model;
        // Used in the failure message below and in no comparison.
        const wxString warning = m_ctrl->GetLogWindow()->GetEntries().back().text;
        EXPECT_TRUE(Logged(wxString("Found device: ")));
        if (r.box)
        {
            // Stops here unless there is exactly one box, as its text is read next.
            ASSERT_EQ(RecordedBoxes().shown.size(), 1u) << r.model;
            EXPECT_TRUE(RecordedBoxes().shown[0].text.Contains(
                "needs at least a firmware of version 3.131 or higher"))
                << RecordedBoxes().shown[0].text;
        }
        else
        {
            EXPECT_TRUE(RecordedBoxes().shown.empty()) << r.model;
        }
        bool recommended = false;
        // Goes through the whole log, since other lines may follow the warning. Model and version
        // have to stand in the same entry. The std::string makes the comparison one of characters
        // and not of pointers.
        for (const auto& e : m_ctrl->GetLogWindow()->GetEntries())
            recommended =
                recommended || (e.text.Contains(wxString::Format("%s", r.model)) &&
                                e.text.Contains(r.model == std::string("VXM12") ? "version 3.132"
                                                                                : "version 2.120"));
        EXPECT_TRUE(recommended) << r.model << ": " << warning;
        // The next row waits for IsInstrumentConnected, which would hold at once if this
        // instrument stayed connected. It also lets go of the simulator before that ends with the
        // loop body.
        m_ctrl->Disconnect();
    }
}

TEST_F(DevicePanelTest, TheSavedInstrumentIsFoundAndConnectedAtStart)
{
    SimProcess sim(Sim("VXM360", "815"));
    // Has to be saved before Make, because the start-up search reads it. Model and serial number
    // agree with the simulator started above.
    SaveDeviceParams(
        DeviceData("YRK,VXM360,815,4.076", sim.Link().c_str(), 115200, INTERFACE_SERIAL));
    // The function runs within Make, early enough to see the panel while its search link is held
    // back.
    Make(0, [&] { EXPECT_FALSE(Panel()->GetView()->GetView().searchEnabled) << "while it looks"; });
    ASSERT_TRUE(PumpUntil([&] { return m_ctrl->IsInstrumentConnected(); }, 60)) << LogText();
    // The bubble can come after the connection, so it gets a wait of its own.
    ASSERT_TRUE(PumpUntil([&] { return BubbleSays("One device found"); }, 10));
    EXPECT_EQ(g_device->GetDeviceData().GetSerialNumber(), "815");
    EXPECT_EQ(Panel()->GetFoundDevices().size(), 1u);
    EXPECT_TRUE(Panel()->GetView()->GetView().connected);
    // The simulator is a separate process and its log may lag behind the window, hence a wait
    // instead of a plain look.
    EXPECT_TRUE(sim.WaitForLogged("*CLS;FRMT 1"));
    m_ctrl->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(PageLinks(Panel()->GetView(), "vxm://setup"));
    EXPECT_TRUE(PageLinks(Panel()->GetView(), "vxm://search")) << "the links come back";
}

// The last session's instrument is not on its port any more, and the user named two ports
// ("[device] ports"): that one, then the one the instrument is on now. The start-up search finds
// what a search for devices finds.
class SavedInstrumentElsewhere : public DevicePanelTest,
                                 public ::testing::WithParamInterface<const char*>
{
};

// In both cases the saved port cannot deliver the instrument: "gone" names a path that does not
// exist, "silent" a port that is there but gives no answer. The saved identity is right and its
// port is wrong.
TEST_P(SavedInstrumentElsewhere, IsFoundOnEveryInterfaceASearchLooksOnAndConnected)
{
    SimProcess sim(Sim("VXM360", "815"));
    std::unique_ptr<SimProcess> silent;
    std::string saved = m_sysfs + "/ttyGONE"; // a link that no longer exists
    if (std::string(GetParam()) == "silent")
    {
        // Lives in a pointer outside this block, so that the silent simulator keeps running until
        // the test ends.
        silent = std::make_unique<SimProcess>(Sim("VXM240", "101", {"--fault", "silent"}));
        saved = silent->Link();
    }
    // The saved port comes first in the comma-separated list, so the search has to get past it to
    // reach the port the instrument is on.
    JVSettings::Write(key::DevicePorts, wxString::FromUTF8(saved + "," + sim.Link()));
    SaveDeviceParams(
        DeviceData("YRK,VXM360,815,4.076", wxString::FromUTF8(saved), 115200, INTERFACE_SERIAL));
    Make(0);
    // Waits for the first words alone. A search that ends with another count then fails at the
    // next check with the log in its message, instead of running into the time limit.
    ASSERT_TRUE(PumpUntil([&] { return Logged("Search complete."); }, 90)) << LogText();
    // One end told, the count of the whole search.
    ASSERT_TRUE(Logged("Search complete.\nOne device found")) << LogText();
    ASSERT_TRUE(PumpUntil([&] { return m_ctrl->IsInstrumentConnected(); }, 30)) << LogText();
    // The connection must carry the port where the instrument was found, not the one that was
    // saved.
    EXPECT_EQ(g_device->GetDeviceData().GetPort(), wxString::FromUTF8(sim.Link()));
    EXPECT_EQ(LoggedCount("Search complete."), 1) << LogText();
    m_ctrl->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(PageLinks(Panel()->GetView(), "vxm://search")) << "the links come back";
}

INSTANTIATE_TEST_SUITE_P(FirstPort, SavedInstrumentElsewhere, ::testing::Values("gone", "silent"));

TEST_F(DevicePanelTest, AStartUpSearchThatEndsBeforeTheWindowTakesItsEventsGivesItsLinkBack)
{
    // A slow start: the search has found the instrument before the window has handled anything,
    // so that its end comes while the panel's links are still held back.
    SimProcess sim(Sim("VXM360", "815"));
    SaveDeviceParams(
        DeviceData("YRK,VXM360,815,4.076", sim.Link().c_str(), 115200, INTERFACE_SERIAL));
    // The function blocks the main thread by sleeping and pumps no events. The search can still
    // end, as it runs on its own, but the window cannot react to that end before Make returns.
    Make(0,
         [&]
         {
             const auto end = yrk::test::DeadlineIn(std::chrono::seconds(30));
             while (Panel()->GetSearch().IsRunning() && std::chrono::steady_clock::now() < end)
                 std::this_thread::sleep_for(std::chrono::milliseconds(20));
             // The loop above also ends at its deadline; this tells the two cases apart.
             EXPECT_FALSE(Panel()->GetSearch().IsRunning());
         });
    ASSERT_TRUE(PumpUntil([&] { return m_ctrl->IsInstrumentConnected(); }, 60)) << LogText();
    m_ctrl->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(PageLinks(Panel()->GetView(), "vxm://setup"));
    EXPECT_TRUE(PageLinks(Panel()->GetView(), "vxm://search")) << "the search link comes back";
}

TEST_F(DevicePanelTest, ASearchAfterOneThatEndedUncollectedStartsWithAnEmptyList)
{
    SimProcess first(Sim("VXM240", "101"));
    SimProcess second(Sim("VXM240", "202"));
    // The start-up search ends by itself; nobody collects it.
    SaveDeviceParams(
        DeviceData("YRK,VXM240,101,2.120", first.Link().c_str(), 115200, INTERFACE_SERIAL));
    Make(0);
    ASSERT_TRUE(PumpUntil([&] { return m_ctrl->IsInstrumentConnected(); }, 60));
    // The instrument can be connected before the search has stopped running. The next search is
    // meant to follow one that has ended, so that end is awaited here.
    ASSERT_TRUE(PumpUntil([&] { return !Panel()->GetSearch().IsRunning(); }, 10));
    EXPECT_EQ(g_device->GetDeviceData().GetSerialNumber(), "101");
    m_ctrl->Disconnect();

    // Looking for the other instrument: the list holds it alone, and it is the one connected.
    ASSERT_EQ(Panel()->SearchForDevice(DeviceData(INTERFACE_SERIAL, second.Link().c_str(), 115200)),
              0);
    const std::vector<DeviceData> found = Panel()->GetFoundDevices();
    Pump();
    ASSERT_TRUE(PumpUntil([&] { return m_ctrl->IsInstrumentConnected(); }, 30));
    // If the first search's result had stayed in the list there would be two entries, with "101"
    // among them.
    ASSERT_EQ(Panel()->GetFoundDevices().size(), 1u);
    EXPECT_EQ(Panel()->GetFoundDevices()[0].GetSerialNumber(), "202");
    EXPECT_EQ(g_device->GetDeviceData().GetSerialNumber(), "202");
    // A search for one given instrument does not open the result list.
    EXPECT_FALSE(Panel()->GetView()->GetView().searchShown);

    // The same for the search link: the ended search is collected, the list starts empty.
    m_ctrl->Disconnect();
    // Names the first instrument's port, so the search link must now find "101" and not the "202"
    // found last.
    JVSettings::Write(key::DevicePorts, wxString(first.Link()));
    // No events are pumped between this call and the two checks after it, so they see the panel
    // right after the start.
    Panel()->StartSearch();
    EXPECT_TRUE(Panel()->GetFoundDevices().empty());
    EXPECT_TRUE(Panel()->GetSearch().IsRunning());
    ASSERT_TRUE(PumpUntil([&] { return m_ctrl->IsInstrumentConnected(); }, 60));
    ASSERT_EQ(Panel()->GetFoundDevices().size(), 1u);
    EXPECT_EQ(g_device->GetDeviceData().GetSerialNumber(), "101");
}

// A plain frame stands in for the main window: it records what reaches it from the panel, so no
// command is carried out.
TEST_F(DevicePanelTest, ThePanelsLinksReachTheWindowAbove)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "links");
    auto* panel = new DevicePanel(DeviceData(), "x.rsc", frame);
    std::vector<std::string> seen;
    frame->Bind(JVEVT_RELAYOUT, [&](JVEvent&) { seen.push_back("relayout"); });
    frame->Bind(JVEVT_SHOW_DEVICE_INFO, [&](JVEvent&) { seen.push_back("info"); });
    frame->Bind(JVEVT_RECONNECT, [&](JVEvent&) { seen.push_back("reconnect"); });
    frame->Bind(JVEVT_CONFIGURE_DEVICE, [&](JVEvent&) { seen.push_back("configure event"); });
    frame->Bind(wxEVT_MENU,
                [&](wxCommandEvent& e) { seen.push_back("menu " + std::to_string(e.GetId())); });
    struct Row
    {
        const char* link;
        std::vector<std::string> events;
        int listHeight; // -1: as before
    };
    // The order matters for the heights: the first row opens the list at 150, the second sets it
    // to 0, and the rows with -1 must leave it there. The last three show that a link has to match
    // exactly: a trailing slash, capitals or a foreign address give no event.
    const Row rows[] = {
        {"vxm://showsearch", {"relayout"}, 150},
        {"vxm://hidesearch", {"relayout"}, 0},
        {"vxm://info", {"info"}, -1},
        {"vxm://reconnect", {"reconnect"}, -1},
        // The same command as the menu's "Configure".
        {"vxm://setup", {"menu 1022"}, -1},
        {"vxm://setup/", {}, -1},
        {"VXM://INFO", {}, -1},
        {"http://example.com", {}, -1},
    };
    for (const Row& r : rows)
    {
        seen.clear();
        // Read before the click, because the rows with -1 compare with it afterwards.
        const int before = panel->GetResultList()->GetMinSize().y;
        panel->GetView()->OnLinkClicked(wxHtmlLinkInfo(r.link));
        EXPECT_TRUE(seen.empty()) << r.link << ": posted, not handled at once";
        Pump();
        EXPECT_EQ(seen, r.events) << r.link;
        EXPECT_EQ(panel->GetResultList()->GetMinSize().y, r.listHeight < 0 ? before : r.listHeight)
            << r.link;
        // The view's flag and the list's height must agree after each link, including those that
        // change nothing.
        EXPECT_EQ(panel->GetView()->GetView().searchShown,
                  panel->GetResultList()->GetMinSize().y > 0)
            << r.link;
    }
    // Destroy puts off the deletion of a frame, and the pump gives it its turn. The handlers hold
    // a reference to seen, so the frame should be gone before that variable is.
    frame->Destroy();
    Pump();
}

} // namespace
