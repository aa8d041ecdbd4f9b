// The record-programming dialog in the real main window against the simulated instrument: the
// clock set through the dialog's button (and a firmware that cannot take it), and a programming
// that survives a project file and a fresh main window.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <filesystem>

#include "controller/device/models/jvvxmbase.h"
#include "controller/devicegui/time/timectrls.h"
#include "controller/recording/programming/recordprogrammingdialog.h"
#include "controller/recording/recordingtriggerlist.h"
#include "tests/controller/app/mainwindow/ctrlsimfixture.h"
#include "tests/tools/vxmsim/link/ttyclient.h"

using namespace yrk;
using guitest::Pump;
using guitest::PumpUntil;
using yrk::test::SimOptions;
using yrk::test::SimProcess;

// Each test starts a simulator process, connects a controller window to its link and works the
// dialog's controls, found by name, with hand-made wx events. Results are then read back from the
// simulator's log, from the controller's messages through Logged, and from the controls and the
// trigger list. Connect has to come before Dialog, Find, Press or Check, because it creates the
// window they work on. What may finish after a call returns is awaited with PumpUntil, which keeps
// the event loop running. GoogleTest sets up the environment registered here once, before the
// first test, and owns it.
static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

// The extra arguments follow "--deterministic" in the given order, so {"--hide", "DATE"} makes
// three arguments in all.
SimOptions Deterministic240(std::vector<std::string> extra = {})
{
    SimOptions options;
    options.model = "VXM240";
    options.args = {"--deterministic"};
    options.args.insert(options.args.end(), extra.begin(), extra.end());
    return options;
}

// Sets the simulator's clock an hour behind the PC before anyone connects.
void PutClockAnHourBehind(const SimProcess& sim)
{
    // The hour comes off the full date and time, so at 00:30 the date goes back a day as well, to
    // 23:30. That is why DATE is sent along with TIME.
    const wxDateTime behind = wxDateTime::Now() - wxTimeSpan::Hours(1);
    yrk::test::TtyClient tty(sim.Link());
    tty.Write(behind.Format("DATE %Y,%m,%d\nTIME %H,%M,%S\n").ToStdString());
    // Waiting for the log entry makes sure this DATE line is already there when a test counts the
    // DATE lines before pressing the button.
    ASSERT_TRUE(sim.WaitForLogged(behind.Format("DATE %Y,%m,%d").ToStdString()));
}

class RecordProgramming : public guitest::CtrlSim
{
protected:
    void Connect(const SimProcess& sim)
    {
        Make(0);
        m_ctrl->ConnectForTest(sim.Link());
        ASSERT_TRUE(m_ctrl->IsInstrumentConnected());
    }
    // Asks m_ctrl on each call instead of keeping a pointer, so once a test has replaced the
    // window this gives the new window's dialog.
    RecordProgrammingDialog& Dialog()
    {
        RecordProgrammingDialog* dialog = m_ctrl->GetProgrammingDialog();
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    // Searches only below the dialog, so a control of the same name in the main window is not
    // picked up. The cast also gives null for a control of another class, so the failure naming it
    // covers both a missing and a mistyped control.
    template <typename T> T* Find(const wxString& name)
    {
        T* t = dynamic_cast<T*>(wxWindow::FindWindowByName(name, &Dialog()));
        EXPECT_NE(t, nullptr) << name;
        return t;
    }
    // ProcessEvent runs the handlers before it returns; Pump then deals with the events they
    // queued.
    void Press(wxWindow* button)
    {
        wxCommandEvent e(wxEVT_BUTTON, button->GetId());
        e.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(e);
        Pump();
    }
    void Check(const wxString& name)
    {
        auto* box = Find<wxCheckBox>(name);
        box->SetValue(true);
        // SetValue changes the box without sending an event, so the handlers would not notice. The
        // event is sent by hand, and its integer 1 is what IsChecked() of the event reports.
        wxCommandEvent e(wxEVT_CHECKBOX, box->GetId());
        e.SetEventObject(box);
        e.SetInt(1);
        box->GetEventHandler()->ProcessEvent(e);
        Pump();
    }
    // The simulator's lines that start with the text.
    static std::vector<std::string> LoggedStarting(const SimProcess& sim, const std::string& start)
    {
        std::vector<std::string> out;
        for (const auto& line : sim.LoggedLines())
            if (line.rfind(start, 0) == 0)
                out.push_back(line);
        return out;
    }
};

TEST_F(RecordProgramming, SetVxmTimeSendsThePCsDateAndTime)
{
    SimProcess sim(Deterministic240());
    PutClockAnHourBehind(sim);
    Connect(sim);
    ASSERT_EQ(m_ctrl->GetProgrammingDialog()->GetParent(), m_ctrl);
    EXPECT_EQ(Dialog().GetTitle(), "Program recording");
    Dialog().PrepareForShowing();
    Dialog().Show();
    Pump();
    // The blank after the command keeps queries such as "DATE?" out of the count.
    const size_t dates = LoggedStarting(sim, "DATE ").size();
    // Cutting the milliseconds makes the loop below start on a whole second. With a press between
    // 12:00:05.7 and 12:00:06.1 it tries 12:00:05 and 12:00:06, and one of them has to match both
    // lines.
    const wxDateTime before = wxDateTime::Now().SetMillisecond(0);
    Press(Find<wxButton>("synctime"));
    const wxDateTime after = wxDateTime::Now();
    // The first TIME line is the one from PutClockAnHourBehind, so the second one is the dialog's.
    ASSERT_TRUE(PumpUntil([&] { return LoggedStarting(sim, "TIME ").size() >= 2; }, 20));
    const auto dateLines = LoggedStarting(sim, "DATE ");
    const auto timeLines = LoggedStarting(sim, "TIME ");
    ASSERT_EQ(dateLines.size(), dates + 1);
    // The PC's time of the press, to the second.
    bool matches = false;
    for (wxDateTime t = before; !t.IsLaterThan(after); t += wxTimeSpan::Seconds(1))
        matches = matches || (dateLines.back() == t.Format("DATE %Y,%m,%d").ToStdString() &&
                              timeLines.back() == t.Format("TIME %H,%M,%S").ToStdString());
    EXPECT_TRUE(matches) << dateLines.back() << " " << timeLines.back();
    EXPECT_FALSE(Logged("Could not set VXM date and time."));
    // The instrument now keeps the PC's time, not an hour behind.
    wxString time;
    ASSERT_TRUE(g_device->QueryText("TIME?", time));
    long h = -1;
    // ToLong succeeds only if the whole piece before the comma is a number, so an answer with a
    // header in front of the hour fails here.
    ASSERT_TRUE(time.BeforeFirst(',').ToLong(&h));
    const int pcHour = wxDateTime::Now().GetHour();
    EXPECT_TRUE(h == pcHour || (h + 1) % 24 == pcHour) << time;
    Dialog().Hide();
}

TEST_F(RecordProgramming, AFirmwareWithoutDateCannotSetTheClock)
{
    SimProcess sim(Deterministic240({"--hide", "DATE"}));
    Connect(sim);
    Dialog().PrepareForShowing();
    Dialog().Show();
    Pump();
    Press(Find<wxButton>("synctime"));
    EXPECT_TRUE(PumpUntil([&] { return Logged("Could not set VXM date and time."); }, 20));
    Dialog().Hide();
}

TEST_F(RecordProgramming, TheProgrammingComesBackFromTheProjectInAFreshWindow)
{
    SimProcess sim(Deterministic240());
    Connect(sim);
    Dialog().PrepareForShowing();
    Dialog().Show();
    Pump();
    // Start tomorrow at a whole second, stop after 1 day, 2 hours, 3 minutes and 4 seconds.
    Check("starttimecheck");
    // Days(1) is exactly 24 hours, so across a clock change the time of day shifts by an hour. The
    // later comparisons use ticks and are not affected.
    const wxDateTime tomorrow = wxDateTime::Now().SetMillisecond(0) + wxTimeSpan::Days(1);
    ASSERT_EQ(Find<DateTimeCtrl>("startdatetimectrl")->SetDateTime(tomorrow), 0);
    Pump();
    Check("durationcheck");
    // Unlike a check box, a text control sends its change event from SetValue, so no hand-made
    // event is needed.
    Find<wxTextCtrl>("durationdays")->SetValue("1");
    Find<wxTextCtrl>("durationhours")->SetValue("2");
    Find<wxTextCtrl>("durationminutes")->SetValue("3");
    Find<wxTextCtrl>("durationseconds")->SetValue("4");
    Pump();
    // Kept as the reference for the reloaded window: one description for the start time and one
    // for the duration.
    const wxArrayString programmed = m_ctrl->GetTriggerList().GetDescriptions();
    ASSERT_EQ(programmed.size(), 2u);
    EXPECT_EQ(Find<wxListBox>("listBox")->GetStrings(), programmed);
    Dialog().Hide();
    const std::string path = m_dir + "/programmed.jvp";
    m_ctrl->SaveProjectTo(wxString::FromUTF8(path));
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(path); }, 20));
    Pump();

    delete m_ctrl;
    m_ctrl = nullptr;
    Pump();
    Make(0);
    // An empty list here shows that the two triggers found later come from the project file and
    // not from state left in the process.
    EXPECT_EQ(m_ctrl->GetTriggerList().GetCount(), 0u);
    m_ctrl->OpenProject(wxString::FromUTF8(path));
    ASSERT_TRUE(PumpUntil([&] { return m_ctrl->GetTriggerList().GetCount() == 2u; }, 20));
    Dialog().PrepareForShowing();
    Dialog().Show();
    Pump();
    EXPECT_EQ(Find<wxListBox>("listBox")->GetStrings(), programmed);
    EXPECT_TRUE(Find<wxCheckBox>("starttimecheck")->IsChecked());
    EXPECT_EQ(Find<DateTimeCtrl>("startdatetimectrl")->GetDateTime().GetTicks(),
              tomorrow.GetTicks());
    ASSERT_TRUE(m_ctrl->GetTriggerList().GetStartTimeTrigger());
    EXPECT_EQ(m_ctrl->GetTriggerList().GetStartTimeTrigger()->GetTime().GetTicks(),
              tomorrow.GetTicks());
    EXPECT_TRUE(Find<wxCheckBox>("durationcheck")->IsChecked());
    EXPECT_EQ(Find<wxTextCtrl>("durationdays")->GetValue(), "1");
    // Typed as "4", the seconds come back padded to two digits, while the days stay "1".
    EXPECT_EQ(Find<wxTextCtrl>("durationseconds")->GetValue(), "04");
    EXPECT_EQ(m_ctrl->GetTriggerList().GetDescriptions(), programmed);
    Dialog().Hide();
}

} // namespace
