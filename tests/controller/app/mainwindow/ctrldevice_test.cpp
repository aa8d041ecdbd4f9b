// The main window's instrument commands against the simulated instrument: the clock, the
// reconnection, the configuration tool's actions under their progress dialog (finished,
// refused, cancelled), the instrument's dialogs around their windows, and finding a project's
// instrument again among several.
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/progdlg.h>

#include <filesystem>

#include "controller/app/core/project/jvproject.h"
#include "controller/app/core/project/jvprojectdevice.h"
#include "controller/app/gui/commands/configtoolactions.h"
#include "controller/app/gui/dialogs/jvfiledialog.h"
#include "controller/app/gui/dialogs/jvformdialog.h"
#include "controller/app/gui/dialogs/jvprogress.h"
#include "controller/device/commands/valuecatalogue.h"
#include "controller/device/config/configtool.h"
#include "controller/device/models/jvvxmbase.h"
#include "controller/device/report/document/pdfreport.h"
#include "controller/device/tools/yrkevent.h"
#include "tests/controller/app/mainwindow/ctrlsimfixture.h"

using namespace yrk;
using guitest::Pump;
using guitest::PumpUntil;
using yrk::test::SimOptions;
using yrk::test::SimProcess;

// Drives the main window against simulator processes and judges each action from what the
// simulator received, what the window wrote to its log and whether a connection is left. A typical
// test connects, installs recorders that answer in place of the dialogs, starts the action and
// then pumps events until its outcome shows, since much of the work goes on after the starting
// call has returned. The recorders and the list of message boxes are shared beyond a single test,
// so they are emptied after use. Simulator logs are compared from an index taken just before the
// action, which keeps the lines of the connection out of the result.
static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

// Compares whole lines, case included: a search for "*IDN?" counts neither "*idn?" nor a line that
// merely contains the query.
size_t Count(const std::vector<std::string>& lines, const std::string& line)
{
    return size_t(std::count(lines.begin(), lines.end(), line));
}

// The lines of the simulator's log from the index on.
std::vector<std::string> Since(const SimProcess& sim, size_t from)
{
    // One copy serves both iterators below, as the simulator may log more between two calls.
    const auto lines = sim.LoggedLines();
    // The index is clamped to the log's length: from 7 in a log of 5 lines gives an empty list
    // instead of an iterator past the end.
    return std::vector<std::string>(lines.begin() + std::min(from, lines.size()), lines.end());
}

// A null argument leaves its option out, so the simulator keeps its own default for it. Sim("815",
// "1.180") passes --serial 815 --firmware 1.180.
SimOptions Sim(const char* serial = nullptr, const char* firmware = nullptr)
{
    SimOptions options;
    if (serial)
        options.args.insert(options.args.end(), {"--serial", serial});
    if (firmware)
        options.args.insert(options.args.end(), {"--firmware", firmware});
    return options;
}

// Waits until the simulator's log ends with the line (it logs what it received a little later
// than it answers).
bool WaitForLast(const SimProcess& sim, const std::string& line, int seconds = 20)
{
    // The line has to be the last one, so a log that has moved on past it does not count. It also
    // holds at once if the log already ended with that line, so a test that expects the same line
    // again first waits for another sign that the action is over.
    return PumpUntil(
        [&]
        {
            const auto lines = sim.LoggedLines();
            return !lines.empty() && lines.back() == line;
        },
        seconds);
}

// What the instrument on that port says it is.
DeviceData IdentityAt(const SimProcess& sim)
{
    DeviceData found;
    // A failed expectation does not end the function: the caller gets whatever was filled in and
    // checks it with IsValid().
    EXPECT_GE(ProbeDevice(DeviceData(INTERFACE_SERIAL, sim.Link(), 115200), &found), -1);
    return found;
}

void RecordedBoxesClear()
{
    guitest::RecordedBoxes().shown.clear();
}

// The fixture for a window with an instrument. Tests call Connect() for the usual start, or
// Make(0) alone when they need a window without a connection.
class CtrlDevice : public guitest::CtrlSim
{
protected:
    void TearDown() override
    {
        // The recorders hold lambdas that refer to locals of the test body, which are gone by now.
        // They are replaced by empty ones before the base class takes the window down, so nothing
        // run there can call into them.
        JVSetFileDialogRecorder({});
        JVSetProgressRecorder({});
        guitest::CtrlSim::TearDown();
    }
    // Returns once the simulator has logged the end of the connection. An index taken right
    // afterwards therefore separates the connection's lines from those of the action under test.
    void Connect(const SimProcess& sim)
    {
        Make(0);
        m_ctrl->ConnectForTest(sim.Link());
        ASSERT_TRUE(m_ctrl->IsInstrumentConnected());
        // The session's last command.
        ASSERT_TRUE(WaitForLast(sim, "FRMT 1"));
    }
    // Asks the instrument itself over the window's connection, so g_device must be connected.
    // Trim() drops white space at the end of the answer, which lets it be compared as plain text.
    static wxString Date()
    {
        wxString date;
        g_device->QueryText("DATE?", date);
        return date.Trim();
    }
    // Both halves are needed: the action has to be finished and its progress dialog gone before a
    // test may look at the final state.
    bool ToolIdle() { return m_ctrl->GetToolActions().IsIdle() && !m_ctrl->HasProgressDialog(); }
};

TEST_F(CtrlDevice, TheClockIsSetAndARefusedTimeIsReported)
{
    SimProcess sim;
    Connect(sim);
    m_ctrl->OnSetDeviceTime(wxDateTime(3, wxDateTime::Mar, 2009, 10, 11, 12));
    // Pending events are run before the log is read, so a warning still on its way would be there
    // when its absence is checked below.
    Pump();
    EXPECT_TRUE(sim.WaitForLogged("DATE 2009,03,03"));
    EXPECT_TRUE(sim.WaitForLogged("TIME 10,11,12"));
    // The logged commands show what was sent; reading the date back shows that the instrument took
    // it.
    EXPECT_EQ(Date(), "2009,03,03");
    EXPECT_FALSE(Logged("Could not set VXM date and time."));

    // The instrument refuses a year it cannot keep: its error queue decides.
    m_ctrl->OnSetDeviceTime(wxDateTime(1, wxDateTime::Jan, 2150, 1, 2, 3));
    ASSERT_TRUE(PumpUntil([&] { return Logged("Could not set VXM date and time."); }));
    // Still the date from the first half: the refused time has not changed it.
    EXPECT_EQ(Date(), "2009,03,03");
}

TEST_F(CtrlDevice, ReconnectingFindsTheLastInstrumentOrWarns)
{
    // Held by pointer so that the simulator can be ended in the middle of the test, while the
    // window lives on.
    auto sim = std::make_unique<SimProcess>();
    Connect(*sim);
    const size_t before = sim->LoggedLines().size();
    JVEvent reconnect(JVEVT_RECONNECT);
    m_ctrl->ProcessWindowEvent(reconnect);
    // The search of the last port ends first; the instrument it found is connected after.
    ASSERT_TRUE(PumpUntil([&] { return m_ctrl->IsInstrumentConnected(); }, 30));
    // The connection's last question: the script's variables, read with the value names.
    ASSERT_TRUE(WaitForLast(*sim, "*TST? 10"));
    const auto lines = Since(*sim, before);
    // Each search starts at the previous hit, which checks the order and not just the presence:
    // "GTL", then a line with "*idn?", then "*CLS;FRMT 1". A probe logged before the release would
    // not be found.
    const auto gtl = std::find(lines.begin(), lines.end(), "GTL");
    ASSERT_NE(gtl, lines.end()) << "the instrument was let go first";
    // The search's probe asks in lower case, the connection itself in upper case.
    const auto probe =
        std::find_if(gtl, lines.end(),
                     [](const std::string& l) { return l.find("*idn?") != std::string::npos; });
    ASSERT_NE(probe, lines.end()) << "then looked for on its port; the log:\n"
                                  << ::testing::PrintToString(lines);
    EXPECT_NE(std::find(probe, lines.end(), "*CLS;FRMT 1"), lines.end()) << "and taken again";
    EXPECT_EQ(m_ctrl->GetSearchResults().size(), 1u) << "found where it was";
    Pump();
    EXPECT_FALSE(Logged("Error connecting to last used device"));

    // From here on nothing answers on the port the window remembers.
    sim.reset();
    m_ctrl->ProcessWindowEvent(reconnect);
    // Checked before any events are pumped: the old connection is dropped at once, while the
    // warning comes when the search has ended.
    EXPECT_FALSE(m_ctrl->IsInstrumentConnected());
    ASSERT_TRUE(PumpUntil([&] { return Logged("Error connecting to last used device."); }));
    Pump();
    // Looked at again after the warning, so that a connection made late would show.
    EXPECT_FALSE(m_ctrl->IsInstrumentConnected());
}

TEST_F(CtrlDevice, ADownloadRunsUnderItsProgressDialogAndGivesTheInstrumentBack)
{
    SimProcess sim;
    Connect(sim);
    const std::string file = m_dir + "/saved.vxm";
    JVSetFileDialogRecorder([&](const wxString&, const wxString&, const wxString&, const wxString&,
                                long) { return wxString::FromUTF8(file); });
    std::vector<int> values;
    wxString title;
    // Stands in for the progress dialog and notes each value it is given. Returning true lets the
    // action go on; false is the user's cancel.
    JVSetProgressRecorder(
        [&](const wxString& t, int value, const wxString&)
        {
            title = t;
            values.push_back(value);
            return true;
        });
    const size_t before = sim.LoggedLines().size();
    m_ctrl->StartDeviceToolAction(3, "Saving configuration to file");
    // The call has returned while the action is still to run; its steps happen in the pumping
    // below.
    EXPECT_FALSE(m_ctrl->IsInstrumentConnected()) << "the tool has the instrument meanwhile";
    ASSERT_TRUE(PumpUntil([&] { return ToolIdle() && Logged("Configuration saved."); }, 60));
    // The controller's reconnection ends with this line. Waiting for it also makes sure the log is
    // complete before it is cut and searched.
    ASSERT_TRUE(WaitForLast(sim, "FRMT 1"));
    EXPECT_EQ(title, "Saving configuration to file");
    // At least the opening, one step and the end.
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(values.front(), -1) << "opened first";
    EXPECT_EQ(values.back(), 100) << "closed at its end";
    // Repeated values pass, a step back does not: -1, 0, 40, 40, 100 is sorted, -1, 40, 30, 100 is
    // not.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(Logged("Search for devices started"));
    EXPECT_TRUE(Logged("Downloading configuration..."));
    EXPECT_TRUE(m_ctrl->IsInstrumentConnected());
    const auto lines = Since(sim, before);
    const auto textMode = std::find(lines.begin(), lines.end(), "*CLS;FRMT 0");
    ASSERT_NE(textMode, lines.end()) << "the tool's connection in text mode";
    // Searched from the switch to text mode on, so the question must have been asked over the
    // tool's own connection.
    EXPECT_NE(std::find(textMode, lines.end(), "shead? 1"), lines.end());
    // The controller's own connection is back in binary mode (the last line, waited for above).

    // A progress event without a dialog changes nothing.
    values.clear();
    YRKEvent status(YRKEVT_STATUS);
    status.SetValue(50);
    m_ctrl->ProcessWindowEvent(status);
    EXPECT_TRUE(values.empty());
}

// The problem report of a VXM12 from the menu, over an instrument that answers slowly: its
// template holds about three times the entries its estimate reckons with, yet the real progress
// dialog stays shown, with its Cancel button, for as long as the report runs, and goes at its end.
TEST_F(CtrlDevice, TheReportsProgressDialogStaysUntilTheReportEnds)
{
    SimOptions slow;
    slow.model = "VXM12";
    slow.args = {"--fault", "slow"};
    SimProcess sim(slow);
    Connect(sim);
    // Has to be set before the report starts, as this test looks at the real dialog and not at a
    // recorder's values.
    setenv("JUVANO_TEST_PROGRESS", "show", 1);
    const std::string file = m_dir + "/report.pdf";
    JVSetFileDialogRecorder([&](const wxString&, const wxString&, const wxString&, const wxString&,
                                long) { return wxString::FromUTF8(file); });
    // The form confirmed as it stands, by its OK button.
    JVSetFormDriver(
        [](wxDialog& form)
        {
            // The button is looked up inside the form by its id, and the click goes straight to
            // its handler, so the form is confirmed without a mouse or the focus.
            wxWindow* ok = wxWindow::FindWindowById(wxID_OK, &form);
            ASSERT_NE(ok, nullptr);
            wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
            click.SetEventObject(ok);
            ok->GetEventHandler()->ProcessEvent(click);
        });
    // Takes the place of the viewer, so the finished report is not opened on the machine running
    // the tests.
    PDFReport::SetViewerRecorder([](const wxString&) { return 0; });
    // Searches the top-level windows afresh at each call, by type and title. A pointer kept from
    // an earlier look could outlive the dialog; this gives null as soon as the dialog is gone.
    auto progressDialog = []() -> wxProgressDialog*
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxProgressDialog*>(top);
                dialog && dialog->GetTitle() == "Generating error report")
                return dialog;
        return nullptr;
    };

    wxCommandEvent report(wxEVT_MENU, 1025);
    m_ctrl->ProcessWindowEvent(report);
    // An action that had not started would end the loop below at its first look, with nothing
    // observed.
    ASSERT_FALSE(m_ctrl->GetToolActions().IsIdle()) << LogText();
    int looks = 0, hidden = 0;
    double last = 0;
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            // Asked first, so that looks are counted only while the report runs and the dialog's
            // rightful absence afterwards is not taken for a hidden one.
            if (m_ctrl->GetToolActions().IsIdle())
                return true;
            ++looks;
            const wxProgressDialog* dialog = progressDialog();
            const wxWindow* cancel = dialog ? dialog->FindWindow(wxID_CANCEL) : nullptr;
            // A missing dialog, a hidden one and one without a visible Cancel button all count
            // alike.
            if (!dialog || !dialog->IsShown() || !cancel || !cancel->IsShown())
                ++hidden;
            // Kept for the failure message alone: it tells how far the bar had come.
            if (dialog)
                last = dialog->GetValue();
            return false;
        },
        300))
        << LogText();
    // Gives the zero below its weight: with a handful of looks, a dialog that vanished early could
    // go unnoticed.
    EXPECT_GT(looks, 100);
    EXPECT_EQ(hidden, 0) << "of " << looks << " looks while the report ran; the bar stood at "
                         << last;
    EXPECT_TRUE(Logged("Report completed.")) << LogText();
    EXPECT_TRUE(std::filesystem::exists(file));
    // wxWidgets may delete a top-level window only when pending events are handled, so they are
    // run before the dialog is looked for.
    Pump();
    EXPECT_EQ(progressDialog(), nullptr) << "gone at the end";
    // TearDown() of this class resets the file and progress recorders but not these two, nor the
    // environment variable, so the test puts them back itself.
    JVSetFormDriver({});
    PDFReport::SetViewerRecorder({});
    unsetenv("JUVANO_TEST_PROGRESS");
}

TEST_F(CtrlDevice, AnActionThatDoesNotStartGivesTheInstrumentBackAtOnce)
{
    SimProcess sim;
    Connect(sim);
    // The file dialog is cancelled.
    JVSetFileDialogRecorder([](const wxString&, const wxString&, const wxString&, const wxString&,
                               long) { return wxString(); });
    int opened = 0;
    // The comma expression counts the call and then returns true, so even an unexpected dialog
    // would not cancel the action.
    JVSetProgressRecorder([&](const wxString&, int, const wxString&) { return ++opened, true; });
    const size_t before = sim.LoggedLines().size();
    m_ctrl->StartDeviceToolAction(3, "Saving configuration to file");
    // No events are pumped before this check: the connection must be back when the starting call
    // returns.
    EXPECT_TRUE(m_ctrl->IsInstrumentConnected());
    EXPECT_EQ(opened, 0) << "no progress dialog";
    ASSERT_TRUE(PumpUntil([&] { return Logged("Error: Could not start action"); }));
    EXPECT_TRUE(Logged("No file selected!"));
    EXPECT_TRUE(WaitForLast(sim, "FRMT 1"));
    // This is the question the successful download asks, so a count of zero shows that no reading
    // began.
    EXPECT_EQ(Count(Since(sim, before), "shead? 1"), 0u) << "nothing was read";
}

TEST_F(CtrlDevice, ACancelledActionEndsAbortedAndGivesTheInstrumentBack)
{
    // Answers come slowly: the user's cancel reaches the action while it still reads.
    SimOptions slow;
    slow.args = {"--fault", "slow"};
    SimProcess sim(slow);
    Connect(sim);
    const std::string file = m_dir + "/cancelled.vxm";
    JVSetFileDialogRecorder([&](const wxString&, const wxString&, const wxString&, const wxString&,
                                long) { return wxString::FromUTF8(file); });
    int updates = 0;
    // The user presses cancel at the first step.
    JVSetProgressRecorder([&](const wxString&, int value, const wxString&)
                          { return value < 0 || ++updates > 1; });
    const size_t before = sim.LoggedLines().size();
    m_ctrl->StartDeviceToolAction(3, "Saving configuration to file");
    ASSERT_TRUE(PumpUntil([&] { return ToolIdle() && Logged("Action aborted."); }, 60))
        << LogText() << ToolIdle();
    EXPECT_EQ(updates, 1) << "nothing asks again once cancelled";
    EXPECT_FALSE(Logged("Configuration saved."));
    // The cancelled action leaves no file behind, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(m_ctrl->IsInstrumentConnected());
    EXPECT_TRUE(WaitForLast(sim, "FRMT 1"));
    EXPECT_GE(Since(sim, before).size(), 2u);
}

TEST_F(CtrlDevice, WithoutAnInstrumentTheToolEndsWithoutReconnectingAnything)
{
    // The window is made without a simulator, so there is no connection to hand to the tool or to
    // restore.
    Make(0);
    // A file name is supplied, so the abort cannot come from an empty choice in the file dialog.
    JVSetFileDialogRecorder([&](const wxString&, const wxString&, const wxString&, const wxString&,
                                long) { return wxString::FromUTF8(m_dir + "/none.vxm"); });
    JVSetProgressRecorder([](const wxString&, int, const wxString&) { return true; });
    m_ctrl->StartDeviceToolAction(3, "Saving configuration to file");
    ASSERT_TRUE(PumpUntil([&] { return ToolIdle() && Logged("Action aborted."); }, 60));
    EXPECT_EQ(g_device, nullptr);
    EXPECT_FALSE(m_ctrl->IsInstrumentConnected());
}

TEST_F(CtrlDevice, TheInstrumentsDialogsRunBetweenTheirCommands)
{
    SimProcess sim;
    Connect(sim);
    size_t atDialog = 0;
    wxIOBase* transport = nullptr;
    // Runs in place of the dialog, at the moment the dialog would be open, and marks that point in
    // the simulator's log.
    m_ctrl->SetRemoteDialogRunner(
        [&](wxWindow* parent, const wxString& title, wxIOBase* io, VXMMenuAsker* asker, int timeout,
            const wxString& name)
        {
            EXPECT_NE(asker, nullptr) << "the exchanges go through the connection's session";
            EXPECT_EQ(parent, m_ctrl);
            EXPECT_EQ(title, "VXM Setup Dialog");
            EXPECT_EQ(timeout, 10000);
            EXPECT_EQ(name, "remoteVxmDialog");
            transport = io;
            // The simulator logs a little after it answers. Without this wait the index could be
            // taken before the switch to text mode was logged, and that line would land on the
            // wrong side of the split.
            EXPECT_TRUE(WaitForLast(sim, "*CLS;FRMT 0"));
            atDialog = sim.LoggedLines().size();
        });
    const size_t before = sim.LoggedLines().size();
    JVEvent configure(JVEVT_CONFIGURE_DEVICE);
    m_ctrl->ProcessWindowEvent(configure);
    // Also shows that the runner was called. Otherwise atDialog would still be 0 and the first
    // range below would end before it begins.
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport, g_device->GetIO());
    ASSERT_TRUE(WaitForLast(sim, "MODE?"));
    const auto lines = sim.LoggedLines();
    const std::vector<std::string> first(lines.begin() + before, lines.begin() + atDialog);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), "*CLS;FRMT 0") << "text mode for the dialog";
    const std::vector<std::string> after(lines.begin() + atDialog, lines.end());
    ASSERT_FALSE(after.empty());
    // The return to binary mode has to come first, ahead of the mode query.
    EXPECT_EQ(after.front(), "*CLS;FRMT 1");
    EXPECT_GE(Count(after, "MODE?"), 1u) << "the measuring mode is read again";

    // Starts as false, so a runner that is never called fails the check as well.
    bool closedMeanwhile = false;
    m_ctrl->SetDeviceInfoRunner(
        [&](wxWindow*, const DeviceData& identity, const wxString& resource, const wxString& title,
            const wxString& name, const wxSize& size)
        {
            // Noted inside the runner because the window connects again as soon as the dialog is
            // over.
            closedMeanwhile = !g_device->IsConnected();
            EXPECT_EQ(identity.GetModel(), "VXM240");
            // Only the end of the path is compared, since what stands before it depends on where
            // the program lies.
            EXPECT_TRUE(resource.EndsWith("/dist/vxmlistbox.rsc")) << resource;
            EXPECT_EQ(title, "VXM Information");
            EXPECT_EQ(name, "vxminfodialog");
            EXPECT_EQ(size, wxSize(600, 500));
        });
    JVEvent info(JVEVT_SHOW_DEVICE_INFO);
    m_ctrl->ProcessWindowEvent(info);
    EXPECT_TRUE(closedMeanwhile) << "the dialog has the port to itself";
    EXPECT_TRUE(m_ctrl->IsInstrumentConnected());
    EXPECT_TRUE(sim.WaitForLogged("*CLS;SYST:LANG YRK"));
}

TEST_F(CtrlDevice, TheValueListAndTheScriptVariablesAreReadFromTheInstrument)
{
    SimProcess sim;
    Connect(sim);
    m_ctrl->ReadMeasuringValueList();
    // The catalogue is read without pumping: it must be filled when the call returns.
    EXPECT_TRUE(m_ctrl->GetCatalogue().HasSupportedCommands());
    EXPECT_FALSE(m_ctrl->GetCatalogue().GetScriptVariables().empty());
    EXPECT_TRUE(sim.WaitForLogged("*TST? 10"));
}

// The project's instrument looked for among the connected one, the last search results and the
// stored port: which is connected, with which identity, and which ports were asked.
TEST_F(CtrlDevice, AProjectsInstrumentIsFoundAgain)
{
    // The second and third simulators each differ from the first in one thing, the serial number
    // or the firmware, so a wrong choice can be told by what it got wrong.
    SimProcess a(Sim("4711", "1.180"));
    SimProcess otherSerial(Sim("815", "1.180"));
    SimProcess otherFirmware(Sim("4711", "1.200"));
    Make(0);
    // Real identities, asked before the cases run. Two of the cases use them as the results of an
    // earlier search.
    const DeviceData idA = IdentityAt(a);
    const DeviceData idB = IdentityAt(otherSerial);
    const DeviceData idC = IdentityAt(otherFirmware);
    ASSERT_TRUE(idA.IsValid() && idB.IsValid() && idC.IsValid());
    // Builds an identity as a project would hold it, free to disagree with the instrument that
    // really sits on the port.
    const auto stored = [&](const char* idn, const std::string& port)
    { return DeviceData(idn, wxString::FromUTF8(port), 115200, INTERFACE_SERIAL); };
    // A port name under the test's own folder with no simulator behind it.
    const std::string dead = m_dir + "/ttyNone";
    const struct
    {
        const char* what;
        DeviceData wanted;
        // An exact match here takes precedence over the stored port. In the case with the dead
        // entry, the result is -1 although the right instrument sits on the stored port, and that
        // one is not asked.
        std::vector<DeviceData> results;
        // Connected before the search begins. If it is the wanted instrument it is kept without a
        // new query; if it is another one, it remains as the fallback, with result 2.
        const SimProcess* connectedFirst;
        // In the cases below 0 stands for the very instrument, 1 for the same serial number with
        // another firmware, 2 for an instrument with another serial number and -1 for none.
        int expected;
        const char* serialAfter; // nullptr: nothing connected
        std::vector<const SimProcess*> probed, notProbed;
        // Last in the struct and with a default, so that just the case ending on the other
        // firmware has to name it. It is not looked at when serialAfter is null.
        const char* firmwareAfter = "1.180";
    } cases[] = {
        {"the stored port",
         stored("YRK,VXM240,4711,1.180", a.Link()),
         {},
         nullptr,
         0,
         "4711",
         {&a},
         {}},
        {"the stored port, the firmware changed",
         stored("YRK,VXM240,4711,1.100", a.Link()),
         {},
         nullptr,
         1,
         "4711",
         {&a},
         {}},
        {"another instrument at the stored port",
         stored("YRK,VXM240,999,1.180", a.Link()),
         {},
         nullptr,
         2,
         "4711",
         {&a},
         {}},
        {"nothing at the stored port",
         stored("YRK,VXM240,4711,1.180", dead),
         {},
         nullptr,
         -1,
         nullptr,
         {},
         {}},
        {"found by the search at another port",
         stored("YRK,VXM240,4711,1.180", dead),
         {idB, idA},
         nullptr,
         0,
         "4711",
         {&a},
         {&otherSerial}},
        {"the search's exact entry does not answer: no more probing",
         stored("YRK,VXM240,4711,1.180", a.Link()),
         {stored("YRK,VXM240,4711,1.180", dead)},
         nullptr,
         -1,
         nullptr,
         {},
         {&a}},
        {"the connected instrument itself",
         stored("YRK,VXM240,4711,1.180", dead),
         {},
         &a,
         0,
         "4711",
         {},
         {&a}},
        {"another connected one when nothing else answers",
         stored("YRK,VXM240,4711,1.180", dead),
         {},
         &otherSerial,
         2,
         "815",
         {},
         {}},
        {"found by the search with another firmware",
         stored("YRK,VXM240,4711,1.180", dead),
         {idB, idC},
         nullptr,
         1,
         "4711",
         {&otherFirmware},
         {&otherSerial},
         "1.200"},
    };
    for (const auto& c : cases)
    {
        // Each case starts without a connection, whatever the one before has left.
        m_ctrl->DisconnectDevice();
        if (c.connectedFirst)
            m_ctrl->ConnectForTest(c.connectedFirst->Link());
        m_ctrl->SetSearchResults(c.results);
        // Taken after the first connection is made, so that its own identity query is not counted
        // as part of the search.
        const size_t beforeA = a.LoggedLines().size();
        const size_t beforeB = otherSerial.LoggedLines().size();
        const size_t beforeC = otherFirmware.LoggedLines().size();
        const auto idnQueries = [&](const SimProcess& sim)
        {
            // The simulators are told apart by address, which works because the cases hold
            // pointers to these same three objects.
            const size_t from = &sim == &a ? beforeA : (&sim == &otherSerial ? beforeB : beforeC);
            return Count(Since(sim, from), "*IDN?");
        };
        EXPECT_EQ(m_ctrl->ConnectProjectDevice(c.wanted), c.expected) << c.what;
        if (c.serialAfter)
        {
            // Stops the test here, as the lines below read through g_device.
            ASSERT_TRUE(m_ctrl->IsInstrumentConnected()) << c.what;
            // The identity the instrument gave, not the one the project stored.
            EXPECT_EQ(g_device->GetDeviceData().GetSerialNumber(), c.serialAfter) << c.what;
            EXPECT_EQ(g_device->GetDeviceData().GetFirmware(), c.firmwareAfter) << c.what;
        }
        else
            EXPECT_FALSE(m_ctrl->IsInstrumentConnected() && !c.connectedFirst) << c.what;
        for (const SimProcess* sim : c.probed)
            EXPECT_GE(idnQueries(*sim), 1u) << c.what;
        for (const SimProcess* sim : c.notProbed)
            EXPECT_EQ(idnQueries(*sim), 0u) << c.what;
    }
    // The window keeps no entries for the simulators that end with this test.
    m_ctrl->SetSearchResults({});
}

// Opening a project tells what was found: the instrument, the instrument with another firmware,
// nothing for another instrument of the model, and a box when none could be connected.
TEST_F(CtrlDevice, OpeningAProjectSaysWhichInstrumentItFound)
{
    SimProcess a(Sim("4711", "1.180"));
    Make(0);
    RecordedBoxesClear();
    const struct
    {
        const char* idn;
        std::string port;
        const char* logged; // nullptr: nothing is said
        bool box;
    } cases[] = {
        {"YRK,VXM240,4711,1.180", a.Link(), "The device <i>VXM240, Serial 4711 at ", false},
        {"YRK,VXM240,4711,1.100", a.Link(), "but the firmware version has changed", false},
        {"YRK,VXM240,815,1.180", a.Link(), nullptr, false},
        {"YRK,VXM240,4711,1.180", m_dir + "/ttyNone", nullptr, true},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        // A connection left by the previous case would otherwise count as the instrument found.
        m_ctrl->DisconnectDevice();
        JVProject project;
        // The project is saved and opened again by its path, so the stored identity takes the way
        // through the file as it does for the user. The counter gives each case a file of its own:
        // p1.jvp, p2.jvp and so on.
        project.SetDevice(DeviceData(c.idn, wxString::FromUTF8(c.port), 115200, INTERFACE_SERIAL));
        const std::string path = m_dir + "/p" + std::to_string(++n) + ".jvp";
        ASSERT_TRUE(project.Save(wxString::FromUTF8(path)));
        // The log grows over all cases, so only the entries from this index on belong to the
        // current one.
        const size_t logged = m_ctrl->GetLogWindow()->GetEntries().size();
        m_ctrl->OpenProject(wxString::FromUTF8(path));
        Pump();
        const auto& entries = m_ctrl->GetLogWindow()->GetEntries();
        std::vector<wxString> texts;
        for (size_t i = logged; i < entries.size(); ++i)
            texts.push_back(entries[i].text);
        // The null check comes first and keeps Contains() from being called without a text. The
        // match is on a part of the entry, as the rest holds the port.
        const bool said =
            c.logged && std::any_of(texts.begin(), texts.end(),
                                    [&](const wxString& t) { return t.Contains(c.logged); });
        EXPECT_EQ(said, c.logged != nullptr) << c.idn << " " << c.port;
        // For another instrument of the same model it is not enough that the known messages are
        // missing: nothing at all may have been logged. The case with the box is left out, as it
        // is judged by the box.
        if (!c.logged && !c.box)
        {
            EXPECT_TRUE(texts.empty()) << c.idn << ": silently on";
        }
        EXPECT_EQ(guitest::RecordedBoxes().shown.size(), c.box ? 1u : 0u) << c.idn;
        if (c.box)
        {
            EXPECT_TRUE(guitest::RecordedBoxes().shown[0].text.StartsWith(
                "Failed to open project.\nNeither the saved device\n'VXM240, Serial 4711"));
            EXPECT_EQ(m_ctrl->GetProject().GetPath(), "") << "an empty one instead";
            EXPECT_FALSE(m_ctrl->IsInstrumentConnected());
        }
        else
        {
            // The project is kept in the three cases with an instrument on the port, even if its
            // firmware or serial number is not the stored one.
            EXPECT_EQ(m_ctrl->GetProject().GetPath(), wxString::FromUTF8(path));
            EXPECT_TRUE(m_ctrl->IsInstrumentConnected());
        }
        // Emptied after each case, so that the expected number of boxes is 0 or 1 and not a
        // running total.
        RecordedBoxesClear();
    }
}

} // namespace
