// The record-programming dialog as a user meets it: real windows under the test run's X server,
// controls found by their window names and used as the user would (a choice picked, a box
// checked, a text typed, a button pressed), the trigger list and the dialog's list read back.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dateevt.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <tinyxml2.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "controller/devicegui/time/timectrls.h"
#include "controller/recording/programming/digitalinputspanel.h"
#include "controller/recording/programming/measuringvaluespanel.h"
#include "controller/recording/programming/recordprogrammingdialog.h"
#include "controller/recording/programming/startstoppanel.h"
#include "controller/recording/recordingtriggerlist.h"
#include "tests/support/runprogram.h"
#include "tests/support/waitscale.h"
#include "tests/support/wxtestapp.h"

using namespace yrk;

namespace
{

[[maybe_unused]] ::testing::Environment* const g_wx = yrk::test::RegisterWxTestApp();

// One call of the replaced message box, kept so that a test can check its wording and buttons
// afterwards.
struct Box
{
    wxString text, caption;
    long style;
};

// The name doubles as the request string. The bounds are inclusive: 0 to 5 offers six indices,
// while -1 and -1 make a value without a list.
JVRq Request(const char* name, int channel, int first, int last)
{
    JVRq rq;
    rq.SetName(name);
    rq.SetRequestString(name);
    rq.SetChannel(channel);
    rq.SetList(first, last);
    rq.GetModes().Add(0);
    return rq;
}

// Handling one event can queue another, so a single round may leave work behind. Five rounds let
// such chains settle and still end if events keep coming.
void Pump()
{
    for (int i = 0; i < 5; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }
}

// The main window's side: where the clock request arrives.
class Owner : public wxFrame
{
public:
    Owner() : wxFrame(nullptr, wxID_ANY, "owner") {}
    // Holds copies, since the event object passed to the handler is gone once the handler returns.
    std::vector<wxDateEvent> dates;
};

// Gives each test a fresh trigger list, owner window and dialog. The dialog works on m_triggers
// itself, so tests can program it through the controls or directly through the list. The usual
// path is a gesture, which sends an event and pumps the loop, followed by a look at m_triggers and
// a comparison of the list box with its descriptions.
class ProgrammingDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both windows are plain pointers because wx top-level windows are given up with Destroy,
        // not delete.
        m_owner = new Owner;
        m_dialog = new RecordProgrammingDialog(m_triggers, m_owner, 4711, "Program recording",
                                               wxPoint(10, 120));
        // Stands in for the real message box, which would block the test. m_answer is read at the
        // time of the call, so a test can change the answer between two presses.
        m_dialog->SetMessageBox(
            [this](const wxString& text, const wxString& caption, long style, wxWindow*)
            {
                m_boxes.push_back({text, caption, style});
                return m_answer;
            });
        // Also read when called: a test fills m_requests first and then calls PrepareForShowing to
        // get the values offered.
        m_dialog->SetRequestSource([this] { return m_requests; });
        // Bound for the dialog's id only, so a date event from another window would not be counted
        // as a clock request.
        m_owner->Bind(
            wxEVT_DATE_CHANGED, [this](wxDateEvent& e) { m_owner->dates.push_back(e); },
            m_dialog->GetId());
        // Shown without a modal loop, so most tests can work the controls directly. Tests that
        // need the loop go through RunModal.
        m_dialog->Show();
        Pump();
    }
    void TearDown() override
    {
        // The dialog goes before its owner. Destroy on a top-level window postpones the deletion,
        // and the final Pump lets it happen while m_triggers and the other members used by the
        // callbacks still exist.
        m_dialog->Destroy();
        m_owner->Destroy();
        Pump();
    }

    // Searches below the dialog unless another parent is given. A wrong name and a wrong type are
    // reported separately; either way the result is null and the test goes on, because a function
    // with a return value cannot use ASSERT.
    template <typename T> T* Find(const wxString& name, wxWindow* under = nullptr)
    {
        wxWindow* w = wxWindow::FindWindowByName(name, under ? under : m_dialog);
        EXPECT_NE(w, nullptr) << name;
        T* t = dynamic_cast<T*>(w);
        EXPECT_NE(t, nullptr) << name;
        return t;
    }
    // The user's gestures.
    void Check(const wxString& name, bool on)
    {
        auto* box = Find<wxCheckBox>(name);
        // SetValue on a check box sends no event, so the dialog would not notice the change. The
        // event a click would cause is therefore built by hand, with the new state as its integer.
        box->SetValue(on);
        wxCommandEvent e(wxEVT_CHECKBOX, box->GetId());
        e.SetEventObject(box);
        e.SetInt(on ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(e);
        Pump();
    }
    void Pick(wxChoice* choice, int selection)
    {
        // A user cannot open a locked choice, so picking in one is a failure. This also makes each
        // sequence of picks prove that the earlier ones unlocked the next place.
        ASSERT_TRUE(choice->IsEnabled()) << choice->GetName();
        // As with the check box, setting the selection in code sends no event; the handler learns
        // of it from the event below.
        choice->SetSelection(selection);
        wxCommandEvent e(wxEVT_CHOICE, choice->GetId());
        e.SetEventObject(choice);
        e.SetInt(selection);
        choice->GetEventHandler()->ProcessEvent(e);
        Pump();
    }
    void Pick(const wxString& name, int selection) { Pick(Find<wxChoice>(name), selection); }
    void Type(const wxString& name, const wxString& text)
    {
        // Unlike the check box and the choice, a text control sends its own text event from
        // SetValue, so none is built here.
        Find<wxTextCtrl>(name)->SetValue(text);
        Pump();
    }
    // Hands the event straight to the button's handlers without looking at its enabled state.
    // Pressing a locked button therefore still reaches the dialog's code, which the removal test
    // relies on.
    void Press(wxWindow* button)
    {
        wxCommandEvent e(wxEVT_BUTTON, button->GetId());
        e.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(e);
        Pump();
    }
    void Press(const wxString& name) { Press(Find<wxWindow>(name)); }
    wxButton* ButtonWithId(int id)
    {
        // Null if no such window exists or it is not a wxButton.
        return dynamic_cast<wxButton*>(wxWindow::FindWindowById(id, m_dialog));
    }
    // The rows as the user sees them. Comparing them with Descriptions() checks content and order
    // together, so a stale, missing or misplaced row shows up.
    std::vector<wxString> ListEntries()
    {
        std::vector<wxString> out;
        for (const wxString& s : m_dialog->GetListBox()->GetStrings())
            out.push_back(s);
        return out;
    }
    std::vector<wxString> Descriptions()
    {
        std::vector<wxString> out;
        for (const wxString& s : m_triggers.GetDescriptions())
            out.push_back(s);
        return out;
    }
    // Runs the modal loop; `inside` acts in it. Bounded: the loop ends after 20 s in any case.
    int RunModal(const std::function<void()>& inside)
    {
        wxTimer guard;
        // -99 matches none of the results the tests expect, so a loop that hangs becomes a failed
        // check. EndModal may only be called on a modal dialog, hence the question first.
        guard.Bind(wxEVT_TIMER,
                   [this](wxTimerEvent&)
                   {
                       if (m_dialog->IsModal())
                           m_dialog->EndModal(-99);
                   });
        guard.StartOnce(yrk::test::ScaledMs(20000));
        // SetUp has already shown the dialog; it is hidden so that ShowModal opens it anew.
        m_dialog->Hide();
        // Must be queued before ShowModal, which returns only when the loop has ended. The
        // callable may refer to the test's local variables, since they outlive that call.
        m_dialog->CallAfter(inside);
        const int result = m_dialog->ShowModal();
        guard.Stop();
        return result;
    }

    RecordingTriggerList m_triggers;
    Owner* m_owner = nullptr;
    RecordProgrammingDialog* m_dialog = nullptr;
    std::vector<Box> m_boxes;
    // "No" unless a test says otherwise, so an unexpected question does not let the dialog close.
    int m_answer = wxID_NO;
    std::vector<JVRq> m_requests;
};

TEST_F(ProgrammingDialogTest, ControlsStartAsTheUserFirstSeesThem)
{
    auto* tabs = Find<wxNotebook>("programmingtabs");
    ASSERT_EQ(tabs->GetPageCount(), 3u);
    EXPECT_EQ(tabs->GetSelection(), 0);
    EXPECT_EQ(tabs->GetPageText(0), "start/stop time");
    EXPECT_EQ(tabs->GetPageText(1), "measuring value triggers");
    EXPECT_EQ(tabs->GetPageText(2), "digital inputs triggers");

    struct Expect
    {
        const char* name;
        bool enabled;
        const char* label; // check box label or text field value; nullptr: not checked
    };
    // The locks mirror the rules the later tests exercise: date and duration fields wait for their
    // check box, and only the first place of the digital formula is open. The preset 01 second
    // makes the shortest duration a valid one.
    const Expect controls[] = {
        {"starttimecheck", true, "Start time:"},
        {"stoptimecheck", true, "Stop time:"},
        {"durationcheck", true, "Duration:"},
        {"startdatetimectrl", false, nullptr},
        {"stopdatetimectrl", false, nullptr},
        {"durationdays", false, "0"},
        {"durationhours", false, "00"},
        {"durationminutes", false, "00"},
        {"durationseconds", false, "01"},
        {"synctime", true, "Set VXM time to PC time"},
        {"removetrigger", false, "remove selected trigger"},
        {"digitalinput0", true, nullptr},
        {"digitalinput1", false, nullptr},
        {"digitalinput5", false, nullptr},
        {"logicoperator0", false, nullptr},
        {"logicoperator4", false, nullptr},
        {"addmeasuringvaluetrigger", true, "add trigger"},
        {"adddigitalinputtrigger", true, "add trigger"},
    };
    for (const Expect& c : controls)
    {
        wxWindow* w = Find<wxWindow>(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->IsEnabled(), c.enabled) << c.name;
        // The kind of control decides what is compared: a check box by state and label, a text
        // field by its value, anything else by its label. Rows for check boxes and text fields
        // need a text, because only the last branch allows for nullptr.
        if (auto* box = dynamic_cast<wxCheckBox*>(w))
        {
            EXPECT_FALSE(box->IsChecked()) << c.name;
            EXPECT_EQ(box->GetLabel(), c.label);
        }
        else if (auto* text = dynamic_cast<wxTextCtrl*>(w))
        {
            EXPECT_EQ(text->GetValue(), c.label) << c.name;
        }
        else if (c.label)
        {
            EXPECT_EQ(w->GetLabel(), c.label) << c.name;
        }
    }
    auto* source = Find<wxRadioBox>("timesource");
    EXPECT_EQ(source->GetSelection(), 0);
    EXPECT_EQ(source->GetString(0), "use VXM clock");
    EXPECT_EQ(source->GetString(1), "use PC clock");
    ASSERT_NE(ButtonWithId(wxID_OK), nullptr);
    ASSERT_NE(ButtonWithId(wxID_CANCEL), nullptr);
    EXPECT_EQ(ButtonWithId(wxID_OK)->GetName(), "button");
    EXPECT_EQ(ButtonWithId(wxID_OK)->GetToolTipText(), "Confirm your programmed settings");
    EXPECT_EQ(ButtonWithId(wxID_CANCEL)->GetLabel(), "Abort");

    // Every input choice: the empty entry, then D1=0 ... D6=1; nothing chosen.
    auto* input = Find<wxChoice>("digitalinput3");
    // One empty entry plus two for each of six inputs. Dn=v sits at 2n - 1 + v, so D1=0 is entry
    // 1, D2=1 is entry 4 and D6=1 is entry 12; the picks in the digital tests use these numbers.
    ASSERT_EQ(input->GetCount(), 13u);
    EXPECT_EQ(input->GetString(0), "");
    EXPECT_EQ(input->GetString(1), "D1=0");
    EXPECT_EQ(input->GetString(12), "D6=1");
    // Nothing chosen differs from the empty entry, which is selection 0. The formula has to cope
    // with both.
    EXPECT_EQ(input->GetSelection(), wxNOT_FOUND);
    auto* logic = Find<wxChoice>("logicoperator2");
    ASSERT_EQ(logic->GetCount(), 3u);
    EXPECT_EQ(logic->GetString(1), "AND");
    EXPECT_EQ(logic->GetString(2), "OR");

    // Widths follow the page's font: w/10 (truncated) times the tenths.
    wxWindow* page = m_dialog->GetMeasuringValuesPanel();
    // The division comes first, so its remainder is lost before multiplying: a sample 87 pixels
    // wide gives a tenth of 8 and a width of 184 for 23 tenths, not 200.
    const int tenth = page->GetTextExtent("ABCDEabcde").GetWidth() / 10;
    EXPECT_EQ(Find<wxChoice>("comparisonoperator")->GetMinSize().x, tenth * 6);
    EXPECT_EQ(Find<wxChoice>("measuringaction")->GetMinSize().x, tenth * 23);
    EXPECT_EQ(m_dialog->GetMeasuringValuesPanel()->GetValueChoice()->GetMinSize().x, tenth * 16);
    EXPECT_EQ(Find<wxChoice>("digitalinput0")->GetMinSize().x, tenth * 9);
    EXPECT_EQ(Find<wxChoice>("logicoperator0")->GetMinSize().x, tenth * 8);
}

// For a look at the pages: JUVANO_SCREENSHOT_DIR names the folder for their pictures.
TEST_F(ProgrammingDialogTest, PicturesOfThePagesWhenAsked)
{
    const char* dir = std::getenv("JUVANO_SCREENSHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "no JUVANO_SCREENSHOT_DIR";
    // The requests must be in place before PrepareForShowing, which fetches them for the value
    // choice.
    m_requests = {Request("UH", 1, 0, 5)};
    m_dialog->PrepareForShowing();
    Check("starttimecheck", true);
    Check("durationcheck", true);
    auto* tabs = Find<wxNotebook>("programmingtabs");
    for (size_t page = 0; page < tabs->GetPageCount(); ++page)
    {
        tabs->SetSelection(page);
        // The picture is cut out of the root window, so anything lying over the dialog would be in
        // it.
        m_dialog->Raise();
        // GTK draws from its frame clock, which only a full turn of its main loop runs.
        for (int i = 0; i < 50; ++i)
        {
            // With the pause below, the 50 rounds give each page at least half a second to be
            // drawn.
            wxTheApp->Yield(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const wxRect r = m_dialog->GetScreenRect();
        // The crop has the form width x height + x + y: a dialog of 600 by 400 at (10, 120) gives
        // 600x400+10+120. Pages count from 0 and pictures from 1, so the first is
        // programming1.png.
        const auto run = yrk::test::RunProgram(
            {"/usr/bin/import", "-window", "root", "-crop",
             std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
                 "+" + std::to_string(r.y),
             std::string(dir) + "/programming" + std::to_string(page + 1) + ".png"});
        EXPECT_EQ(run.exitCode, 0) << run.All();
    }
}

TEST_F(ProgrammingDialogTest, StopTimeAndDurationExcludeEachOther)
{
    Check("starttimecheck", true);
    EXPECT_TRUE(Find<wxWindow>("startdatetimectrl")->IsEnabled());
    Check("stoptimecheck", true);
    // Each checked box programs its trigger at once, with the time its picker shows; no
    // confirmation is needed.
    ASSERT_EQ(m_triggers.GetTimeDescriptions().size(), 2u);
    ASSERT_TRUE(m_triggers.GetStartTimeTrigger());
    ASSERT_TRUE(m_triggers.GetStopTimeTrigger());
    EXPECT_TRUE(m_triggers.GetTimeDescriptions()[0].EndsWith("start recording"));
    EXPECT_EQ(ListEntries(), Descriptions());

    // Checking the duration has to undo the stop time completely: its box, its picker's lock and
    // its trigger.
    Check("durationcheck", true);
    EXPECT_FALSE(Find<wxCheckBox>("stoptimecheck")->IsChecked());
    EXPECT_FALSE(Find<wxWindow>("stopdatetimectrl")->IsEnabled());
    EXPECT_TRUE(Find<wxWindow>("durationminutes")->IsEnabled());
    EXPECT_FALSE(m_triggers.GetStopTimeTrigger());
    ASSERT_TRUE(m_triggers.GetDurationTrigger());
    // Comes from the untouched fields 0, 00, 00 and 01.
    EXPECT_EQ(m_triggers.GetDurationTrigger()->GetDuration(), wxTimeSpan::Seconds(1));
    EXPECT_EQ(m_triggers.GetDurationTrigger()->GetAction(), TRIGGER_RECORD_STOP);

    // The fields then hold 0, 00, 2 and 01: one stop duration of 2 minutes and 1 second.
    Type("durationminutes", "2");
    // The new duration takes the place of the one-second trigger. Were it added instead, there
    // would be two stop durations here.
    ASSERT_EQ(m_triggers.GetDurationDescriptions().size(), 1u);
    EXPECT_EQ(m_triggers.GetDurationTrigger()->GetDuration(),
              wxTimeSpan::Minutes(2) + wxTimeSpan::Seconds(1));
    EXPECT_EQ(ListEntries(), Descriptions());

    // Back to a stop time: the duration the fields describe goes.
    Check("stoptimecheck", true);
    EXPECT_FALSE(Find<wxCheckBox>("durationcheck")->IsChecked());
    EXPECT_FALSE(Find<wxWindow>("durationminutes")->IsEnabled());
    EXPECT_FALSE(m_triggers.GetDurationTrigger());
    EXPECT_TRUE(m_triggers.GetStopTimeTrigger());

    // Unchecking removes the trigger as well as locking the picker, so the list box must lose its
    // row too.
    Check("starttimecheck", false);
    EXPECT_FALSE(m_triggers.GetStartTimeTrigger());
    EXPECT_FALSE(Find<wxWindow>("startdatetimectrl")->IsEnabled());
    EXPECT_EQ(ListEntries(), Descriptions());
}

TEST_F(ProgrammingDialogTest, PickedTimeReplacesTheCheckedKindsTrigger)
{
    Check("starttimecheck", true);
    auto* picker = Find<DateTimeCtrl>("startdatetimectrl");
    const wxDateTime later = wxDateTime::Now() + wxTimeSpan::Hours(2);
    // SetDateTime answers 0 when it has accepted the time.
    ASSERT_EQ(picker->SetDateTime(later), 0);
    Pump();
    ASSERT_TRUE(m_triggers.GetStartTimeTrigger());
    // Compared in whole seconds, because Now() carries milliseconds.
    EXPECT_EQ(m_triggers.GetStartTimeTrigger()->GetTime().GetTicks(), later.GetTicks());
    // Still one entry: the picked time replaced the one programmed when the box was checked.
    EXPECT_EQ(m_triggers.GetTimeDescriptions().size(), 1u);
    EXPECT_EQ(ListEntries(), Descriptions());
}

TEST_F(ProgrammingDialogTest, ShowingAgainKeepsProgrammedTimesAndMovesOnlyUncheckedPickers)
{
    // Milliseconds are dropped because only whole seconds are compared later.
    const wxDateTime tomorrow = wxDateTime::Now().SetMillisecond(0) + wxTimeSpan::Days(1);
    const wxDateTime earlier = wxDateTime::Now().SetMillisecond(0) - wxTimeSpan::Hours(3);
    m_triggers.SetTimeTrigger(tomorrow, TRIGGER_RECORD_START);
    // 26 hours and 3 minutes must be split across the fields as 1 day, 02 hours, 03 minutes and 00
    // seconds.
    m_triggers.SetDurationTrigger(wxTimeSpan::Hours(26) + wxTimeSpan::Minutes(3),
                                  TRIGGER_RECORD_STOP);
    // The triggers were set behind the dialog's back. This call brings boxes, pickers and fields
    // in line with them, and must not write the pickers' old values back over them.
    m_dialog->PrepareForShowing();
    Pump();
    EXPECT_TRUE(Find<wxCheckBox>("starttimecheck")->IsChecked());
    EXPECT_TRUE(Find<wxWindow>("startdatetimectrl")->IsEnabled());
    EXPECT_EQ(Find<DateTimeCtrl>("startdatetimectrl")->GetDateTime().GetTicks(),
              tomorrow.GetTicks());
    ASSERT_TRUE(m_triggers.GetStartTimeTrigger());
    EXPECT_EQ(m_triggers.GetStartTimeTrigger()->GetTime().GetTicks(), tomorrow.GetTicks());
    EXPECT_EQ(m_triggers.GetTimeDescriptions().size(), 1u);
    // The unchecked stop picker moved to about now + 1 s.
    EXPECT_FALSE(Find<wxCheckBox>("stoptimecheck")->IsChecked());
    // The distance is checked in both directions and allows a minute, so a slow run does not fail
    // while a picker hours away still does.
    const wxTimeSpan ahead =
        Find<DateTimeCtrl>("stopdatetimectrl")->GetDateTime() - wxDateTime::Now();
    EXPECT_LT(std::abs(ahead.GetMilliseconds().ToLong()), 60000);
    // The duration shows in its fields and stays the one stop duration.
    EXPECT_TRUE(Find<wxCheckBox>("durationcheck")->IsChecked());
    EXPECT_EQ(Find<wxTextCtrl>("durationdays")->GetValue(), "1");
    EXPECT_EQ(Find<wxTextCtrl>("durationhours")->GetValue(), "02");
    EXPECT_EQ(Find<wxTextCtrl>("durationminutes")->GetValue(), "03");
    EXPECT_EQ(Find<wxTextCtrl>("durationseconds")->GetValue(), "00");
    // Filling the four fields must not program further durations along the way.
    EXPECT_EQ(m_triggers.GetDurationDescriptions().size(), 1u);
    EXPECT_EQ(ListEntries(), Descriptions());

    // A time programmed in an earlier session lies before the picker's limit: it stays too.
    m_triggers.Clear();
    // Only a stop time is left after Clear, so the start and duration boxes ticked by the first
    // showing have to be unticked again.
    m_triggers.SetTimeTrigger(earlier, TRIGGER_RECORD_STOP);
    m_dialog->PrepareForShowing();
    Pump();
    ASSERT_TRUE(m_triggers.GetStopTimeTrigger());
    EXPECT_EQ(m_triggers.GetStopTimeTrigger()->GetTime().GetTicks(), earlier.GetTicks());
    EXPECT_EQ(Find<DateTimeCtrl>("stopdatetimectrl")->GetDateTime().GetTicks(), earlier.GetTicks());
    EXPECT_FALSE(Find<wxCheckBox>("starttimecheck")->IsChecked());
    EXPECT_FALSE(Find<wxCheckBox>("durationcheck")->IsChecked());
}

TEST_F(ProgrammingDialogTest, OkAsksBeforeAnIncompleteProgrammingAndBothAnswersCount)
{
    m_answer = wxID_NO;
    bool stillOpen = false;
    // Both presses happen in one modal loop. The first is answered "No" and must leave it running;
    // the second is answered "Yes" and ends it. The state is noted in between, because after
    // RunModal the dialog is closed in any case.
    const int result = RunModal(
        [&]
        {
            Press(ButtonWithId(wxID_OK));
            stillOpen = m_dialog->IsModal();
            m_answer = wxID_YES;
            Press(ButtonWithId(wxID_OK));
        });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, wxID_OK);
    // One question for each press: an earlier "No" is not remembered.
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].caption, "Warning");
    EXPECT_EQ(m_boxes[0].text, "No start trigger defined\nNo stop trigger defined\n\n"
                               "Do you really want to continue?\n");
    // The style is a set of flags, so each is tested on its own. wxNO_DEFAULT makes "No" the
    // answer to a hasty Enter.
    EXPECT_TRUE(m_boxes[0].style & wxYES_NO);
    EXPECT_TRUE(m_boxes[0].style & wxNO_DEFAULT);
    EXPECT_TRUE(m_boxes[0].style & wxICON_QUESTION);

    // Complete: no question at all. Abort ends with cancel.
    m_boxes.clear();
    // Set directly in the list without ticking a box; having one start and one stop trigger is
    // enough to avoid the question.
    m_triggers.SetTimeTrigger(wxDateTime::Now() + wxTimeSpan::Hours(1), TRIGGER_RECORD_START);
    m_triggers.SetDurationTrigger(wxTimeSpan::Minutes(5), TRIGGER_RECORD_STOP);
    EXPECT_EQ(RunModal([&] { Press(ButtonWithId(wxID_OK)); }), wxID_OK);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(RunModal([&] { Press(ButtonWithId(wxID_CANCEL)); }), wxID_CANCEL);
    // Closing the window is an abort too.
    EXPECT_EQ(RunModal([&] { m_dialog->Close(); }), wxID_CANCEL);
}

// A ticked start time whose field was emptied (as GTK's cut or its menu's "Delete" empty it)
// holds no time: OK refuses with a message and the dialog stays; the trigger keeps the time the
// field showed last. A time pasted into it is taken.
TEST_F(ProgrammingDialogTest, OkRefusesATickedTimeFieldWithoutATime)
{
    // With a stop trigger present, the question about incomplete programming cannot appear, so the
    // only box expected is the one about the empty field.
    m_triggers.SetDurationTrigger(wxTimeSpan::Minutes(5), TRIGGER_RECORD_STOP);
    Check("starttimecheck", true);
    auto* picker = Find<DateTimeCtrl>("startdatetimectrl");
    const wxDateTime later = wxDateTime::Now().SetMillisecond(0) + wxTimeSpan::Hours(2);
    ASSERT_EQ(picker->SetDateTime(later), 0);
    Pump();
    // The text control inside the picker is changed directly, because SetDateTime could not leave
    // it empty.
    TimeTextCtrl* text = picker->GetTimeCtrl()->GetTextCtrl();
    bool stillOpen = false;
    const int result = RunModal(
        [&]
        {
            text->SetValue(wxString());
            Pump();
            Press(ButtonWithId(wxID_OK));
            stillOpen = m_dialog->IsModal();
            // The refused OK leaves the loop running, so the test has to end it by cancelling.
            Press(ButtonWithId(wxID_CANCEL));
        });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, wxID_CANCEL);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, "Error");
    EXPECT_EQ(m_boxes[0].text,
              "\"Start time\" holds no time.\nPlease type the time into the field.");
    // The emptied field must neither delete the start trigger nor change its time.
    ASSERT_TRUE(m_triggers.GetStartTimeTrigger());
    EXPECT_EQ(m_triggers.GetStartTimeTrigger()->GetTime().GetTicks(), later.GetTicks());

    // Another second of the same day.
    wxDateTime pasted = later;
    // The remainder keeps the second in range: 58 becomes 59, and 59 becomes 0 of the same minute.
    // Minute, hour and day stay as they are, which matters because the pasted text carries no
    // date.
    pasted.SetSecond(static_cast<wxDateTime::wxDateTime_t>((later.GetSecond() + 1) % 60));
    m_boxes.clear();
    EXPECT_EQ(RunModal(
                  [&]
                  {
                      text->SetValue(pasted.Format("%H:%M:%S"));
                      Pump();
                      Press(ButtonWithId(wxID_OK));
                  }),
              wxID_OK);
    EXPECT_TRUE(m_boxes.empty());
    ASSERT_TRUE(m_triggers.GetStartTimeTrigger());
    EXPECT_EQ(m_triggers.GetStartTimeTrigger()->GetTime().GetTicks(), pasted.GetTicks());
}

TEST_F(ProgrammingDialogTest, RemovesOnlyTheSelectedTrigger)
{
    Check("starttimecheck", true);
    Check("durationcheck", true);
    ASSERT_EQ(m_triggers.GetCount(), 2u);
    auto* remove = Find<wxButton>("removetrigger");
    // Nothing is selected yet. The event reaches the handler all the same, and the handler must
    // remove nothing.
    Press(remove);
    EXPECT_EQ(m_triggers.GetCount(), 2u);

    auto* list = m_dialog->GetListBox();
    // Row 1 is the duration, since the start time is listed first. Selecting in code sends no
    // event, so the dialog is told by the one built below.
    list->SetSelection(1);
    wxCommandEvent selected(wxEVT_LISTBOX, list->GetId());
    selected.SetEventObject(list);
    selected.SetInt(1);
    list->GetEventHandler()->ProcessEvent(selected);
    EXPECT_TRUE(remove->IsEnabled());
    Press(remove);
    // The removal takes the selection with it, so the button locks again until another row is
    // chosen.
    EXPECT_FALSE(remove->IsEnabled());
    EXPECT_EQ(m_triggers.GetCount(), 1u);
    EXPECT_TRUE(m_triggers.GetStartTimeTrigger());
    EXPECT_FALSE(m_triggers.GetDurationTrigger());
    EXPECT_EQ(ListEntries(), Descriptions());
}

TEST_F(ProgrammingDialogTest, TimeSourceAndClockRequest)
{
    auto* source = Find<wxRadioBox>("timesource");
    // Selects the entry and sends the event, as a click would. Entry 0 is the VXM clock and entry
    // 1 the PC clock.
    auto choose = [&](int n)
    {
        source->SetSelection(n);
        wxCommandEvent e(wxEVT_RADIOBOX, source->GetId());
        e.SetEventObject(source);
        e.SetInt(n);
        source->GetEventHandler()->ProcessEvent(e);
    };
    EXPECT_FALSE(m_dialog->UsesPCClock());
    choose(1);
    EXPECT_TRUE(m_dialog->UsesPCClock());
    choose(0);
    EXPECT_FALSE(m_dialog->UsesPCClock());

    // The sent time has no milliseconds, so the lower bound must have none either. At 12:00:05.700
    // the dialog sends 12:00:05.000, which would count as earlier than an untrimmed bound.
    const wxDateTime before = wxDateTime::Now().SetMillisecond(0);
    Press("synctime");
    const wxDateTime after = wxDateTime::Now();
    ASSERT_EQ(m_owner->dates.size(), 1u);
    const wxDateTime sent = m_owner->dates[0].GetDate();
    // The event carries the dialog's own id, not the button's; the owner's binding depends on it.
    EXPECT_EQ(m_owner->dates[0].GetId(), m_dialog->GetId());
    EXPECT_EQ(sent.GetMillisecond(), 0);
    EXPECT_FALSE(sent.IsEarlierThan(before));
    EXPECT_FALSE(sent.IsLaterThan(after));
}

// The fetch thread asks for every row while the user may change the choice: the answer comes
// from a flag of the page's own, never from the radio box (the sanitizer run watches this).
TEST_F(ProgrammingDialogTest, TheClockChoiceIsReadFromAnotherThread)
{
    auto* source = Find<wxRadioBox>("timesource");
    // Both variables are shared with the thread, so they are atomic; otherwise the test itself
    // would be a data race.
    std::atomic<bool> stop{false};
    std::atomic<int> pcRows{0};
    std::thread fetch(
        [&]
        {
            // Asks without any pause, so that its reads overlap the changes made below.
            while (!stop)
                if (m_dialog->UsesPCClock())
                    ++pcRows;
        });
    // The last round has n = 39, which is odd, so the choice rests on entry 1 when the loop ends.
    for (int n = 0; n < 40; ++n)
    {
        source->SetSelection(n % 2);
        wxCommandEvent e(wxEVT_RADIOBOX, source->GetId());
        e.SetEventObject(source);
        e.SetInt(n % 2);
        source->GetEventHandler()->ProcessEvent(e);
        wxYield();
    }
    // Ends on "use PC clock": the thread must see it.
    const auto end = yrk::test::DeadlineIn(std::chrono::seconds(10));
    // The counter may already have grown during the loop. Only growth beyond this snapshot shows
    // that the thread sees the final choice.
    const int seen = pcRows;
    // The deadline bounds the wait, so a thread that never sees the choice leads to a failed check
    // below and not to an endless loop.
    while (pcRows == seen && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    // The flag must be set before join, or the thread would never leave its loop.
    stop = true;
    fetch.join();
    EXPECT_GT(pcRows.load(), seen);
    EXPECT_TRUE(m_dialog->UsesPCClock());
}

// ---- measuring-value page ----

struct LimitCase
{
    const char* typed;
    bool added;
    // Unused when the text is to be refused; those cases carry 0.
    double limit;
};

// GoogleTest finds this by argument type and shows the typed text for a case instead of its raw
// bytes.
void PrintTo(const LimitCase& c, std::ostream* out)
{
    *out << '"' << c.typed << '"';
}

// Each case runs through the fixture's SetUp, so it starts with an empty trigger list and an
// untouched field.
class MeasuringLimits : public ProgrammingDialogTest,
                        public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(MeasuringLimits, TypedLimitGivesTheTriggerOrYellow)
{
    const LimitCase& c = GetParam();
    m_requests = {Request("P", 1, -1, -1)};
    m_dialog->PrepareForShowing();
    Pump();
    // Entry 4 is ">" and entry 1 of the actions is the stop; both are confirmed below in the saved
    // attributes.
    Pick("comparisonoperator", 4);
    Pick("measuringaction", 1);
    Type("triggervalue", c.typed);
    // Taken before the button is pressed: a bad text must be marked while typing, not only when it
    // is to be added.
    const wxColour shown = Find<wxTextCtrl>("triggervalue")->GetBackgroundColour();
    Press("addmeasuringvaluetrigger");
    const auto values = m_triggers.GetValueRequests();
    if (!c.added)
    {
        EXPECT_TRUE(values.empty());
        EXPECT_EQ(shown, wxColour(255, 255, 128));
        // The press must not clear the mark, as the text is still wrong.
        EXPECT_EQ(Find<wxTextCtrl>("triggervalue")->GetBackgroundColour(), wxColour(255, 255, 128));
        return;
    }
    EXPECT_EQ(shown, *wxWHITE);
    ASSERT_EQ(m_triggers.GetMeasuringValueDescriptions().size(), 1u);
    EXPECT_EQ(ListEntries(), Descriptions());
    // Read back through the project form: what the evaluation will compare with.
    tinyxml2::XMLDocument doc;
    // The element belongs to the document, which frees it at the end of the test.
    auto* element = doc.NewElement("recordingtriggerlist");
    doc.InsertEndChild(element);
    m_triggers.SaveXml(element);
    const auto* trigger = element->FirstChildElement("measuringvaluetrigger");
    ASSERT_NE(trigger, nullptr);
    // An exact comparison of doubles, so neither parsing nor the way through the text attribute
    // may lose a digit.
    EXPECT_EQ(trigger->DoubleAttribute("triggervalue"), c.limit);
    EXPECT_STREQ(trigger->Attribute("compop"), ">");
    EXPECT_STREQ(trigger->Attribute("action"), "RecordStop");
}

// A comma counts as the decimal sign and blanks are dropped, so "2 5" is 25. A trailing letter
// scales: 0.04k is 40. 470n is written as a product because the comparison is exact and a plain
// 4.7e-7 might differ in the last bit. Negative, unreadable and empty texts are refused.
INSTANTIATE_TEST_SUITE_P(Texts, MeasuringLimits,
                         ::testing::Values(LimitCase{"1,5", true, 1.5},
                                           LimitCase{"1k", true, 1000.0},
                                           LimitCase{"0.04k", true, 40.0},
                                           LimitCase{"470n", true, 470.0 * 1e-9},
                                           LimitCase{"2 5", true, 25.0}, LimitCase{"-3", false, 0},
                                           LimitCase{"abc", false, 0}, LimitCase{"", false, 0}));

TEST_F(ProgrammingDialogTest, ChosenIndexNarrowsTheWatchedValue)
{
    // One value without a list and one with six indices, to see the index choice both locked and
    // filled.
    m_requests = {Request("U", 1, -1, -1), Request("UH", 2, 0, 5)};
    m_dialog->PrepareForShowing();
    Pump();
    MeasuringValuesPanel* page = m_dialog->GetMeasuringValuesPanel();
    auto* values = page->GetValueChoice();
    auto* index = page->GetIndexChoice();
    ASSERT_EQ(values->GetCount(), 2u);
    // The first offered value is preselected. As it has no list, the index choice starts empty and
    // locked.
    EXPECT_EQ(values->GetSelection(), 0);
    EXPECT_FALSE(index->IsEnabled());
    EXPECT_EQ(index->GetCount(), 0u);

    Pick(values, 1);
    ASSERT_TRUE(index->IsEnabled());
    ASSERT_EQ(index->GetCount(), 6u);
    EXPECT_EQ(index->GetString(0), "0");
    EXPECT_EQ(index->GetString(5), "5");
    EXPECT_EQ(index->GetSelection(), 0);
    // The list starts at 0, so entry 3 is index 3.
    Pick(index, 3);
    Type("triggervalue", "2");
    Press("addmeasuringvaluetrigger");
    const std::vector<JVRq> watched = m_triggers.GetValueRequests();
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].GetName(), "UH");
    EXPECT_EQ(watched[0].GetChannel(), 2);
    // Lower and upper bound are both 3: one element is watched, not the whole offered range from 0
    // to 5.
    EXPECT_EQ(watched[0].GetMinList(), 3);
    EXPECT_EQ(watched[0].GetMaxList(), 3);

    // A value without a list is watched as offered.
    Pick(values, 0);
    EXPECT_FALSE(index->IsEnabled());
    Press("addmeasuringvaluetrigger");
    ASSERT_EQ(m_triggers.GetValueRequests().size(), 2u);
    // The index picked for "UH" must not carry over; this value keeps the bound -1 it was offered
    // with.
    EXPECT_EQ(m_triggers.GetValueRequests()[1].GetMinList(), -1);
}

TEST_F(ProgrammingDialogTest, NoOfferedValueTurnsTheChoiceYellowAndAddsNothing)
{
    // m_requests is still empty, so no value is offered. The limit typed below is valid, which
    // leaves the missing value as the only reason for a refusal.
    m_dialog->PrepareForShowing();
    Pump();
    Type("triggervalue", "5");
    Press("addmeasuringvaluetrigger");
    EXPECT_EQ(m_triggers.GetCount(), 0u);
    EXPECT_EQ(m_dialog->GetMeasuringValuesPanel()->GetValueChoice()->GetBackgroundColour(),
              wxColour(255, 255, 128));
}

// ---- digital-inputs page ----

struct DigitalCase
{
    const char* what;
    // (name, selection) in the order the user picks them.
    std::vector<std::pair<const char*, int>> picks;
    // Inputs are numbered from 1 and values[i] belongs to inputs[i]. Operators stand between
    // inputs, so there is one fewer of them.
    std::vector<int> inputs;
    std::vector<bool> values;
    std::vector<int> operators;
    const char* description;
};

// Names a failing case by its description in the test output.
void PrintTo(const DigitalCase& c, std::ostream* out)
{
    *out << c.what;
}

class DigitalFormulas : public ProgrammingDialogTest,
                        public ::testing::WithParamInterface<DigitalCase>
{
};

TEST_P(DigitalFormulas, ChoicesBecomeTheFormula)
{
    const DigitalCase& c = GetParam();
    // The order of the picks matters: each place opens only after the one to its left is filled,
    // and Pick fails on a locked one.
    for (const auto& [name, selection] : c.picks)
        Pick(name, selection);
    Press("adddigitalinputtrigger");
    tinyxml2::XMLDocument doc;
    auto* element = doc.NewElement("recordingtriggerlist");
    doc.InsertEndChild(element);
    m_triggers.SaveXml(element);
    const auto* trigger = element->FirstChildElement("digitalinputstrigger");
    ASSERT_NE(trigger, nullptr) << c.what;
    // Loading the saved element into a new trigger tests saving and loading together and gives
    // access to the parts of the formula.
    DigitalInputsTrigger read;
    ASSERT_TRUE(read.LoadXml(trigger));
    EXPECT_EQ(read.GetInputs(), c.inputs) << c.what;
    EXPECT_EQ(read.GetValues(), c.values) << c.what;
    EXPECT_EQ(read.GetOperators(), c.operators) << c.what;
    EXPECT_EQ(read.GetDescription(), c.description) << c.what;
    EXPECT_EQ(ListEntries(), Descriptions());
    EXPECT_TRUE(m_boxes.empty());
}

// Selections follow the order of the entries: 4 is D2=1 and 9 is D5=0. For the operators 1 is AND
// and 2 is OR. An operator with no input after it is dropped, so the second case is D1=0 alone.
// The last case fills all six places and spells the operators as plain numbers.
INSTANTIATE_TEST_SUITE_P(
    Formulas, DigitalFormulas,
    ::testing::Values(
        DigitalCase{"D2=1 OR D5=0",
                    {{"digitalinput0", 4}, {"logicoperator0", 2}, {"digitalinput1", 9}},
                    {2, 5},
                    {true, false},
                    {TRIGGER_LOGIC_OR},
                    "if digital inputs satisfy formula D2=1 OR D5=0 start recording"},
        DigitalCase{"operator without its input",
                    {{"digitalinput0", 1}, {"logicoperator0", 1}},
                    {1},
                    {false},
                    {},
                    "if digital inputs satisfy formula D1=0 start recording"},
        DigitalCase{"D4=1 AND D6=1, a stop",
                    {{"digitalinput0", 8},
                     {"logicoperator0", 1},
                     {"digitalinput1", 12},
                     {"digitalaction", 1}},
                    {4, 6},
                    {true, true},
                    {TRIGGER_LOGIC_AND},
                    "if digital inputs satisfy formula D4=1 AND D6=1 stop recording"},
        DigitalCase{"all six",
                    {{"digitalinput0", 2},
                     {"logicoperator0", 1},
                     {"digitalinput1", 3},
                     {"logicoperator1", 2},
                     {"digitalinput2", 6},
                     {"logicoperator2", 1},
                     {"digitalinput3", 7},
                     {"logicoperator3", 1},
                     {"digitalinput4", 10},
                     {"logicoperator4", 2},
                     {"digitalinput5", 11}},
                    {1, 2, 3, 4, 5, 6},
                    {true, false, true, false, true, false},
                    {1, 2, 1, 1, 2},
                    "if digital inputs satisfy formula D1=1 AND D2=0 OR D3=1 AND D4=0 AND "
                    "D5=1 OR D6=0 start recording"}));

TEST_F(ProgrammingDialogTest, ClearingAPlaceClearsAndLocksEverythingRightOfIt)
{
    // All eleven places from left to right, inputs and operators alternating, so fill[i + 1] is
    // the place that fill[i] unlocks.
    const std::pair<const char*, int> fill[] = {
        {"digitalinput0", 2},  {"logicoperator0", 1}, {"digitalinput1", 4}, {"logicoperator1", 1},
        {"digitalinput2", 6},  {"logicoperator2", 2}, {"digitalinput3", 8}, {"logicoperator3", 1},
        {"digitalinput4", 10}, {"logicoperator4", 1}, {"digitalinput5", 12}};
    // Each pick unlocks the next place, and only that one.
    for (size_t i = 0; i < std::size(fill); ++i)
    {
        if (i + 1 < std::size(fill))
        {
            EXPECT_FALSE(Find<wxChoice>(fill[i + 1].first)->IsEnabled()) << fill[i + 1].first;
        }
        Pick(fill[i].first, fill[i].second);
        if (i + 1 < std::size(fill))
        {
            EXPECT_TRUE(Find<wxChoice>(fill[i + 1].first)->IsEnabled()) << fill[i + 1].first;
        }
    }
    // The cleared place itself stays open, as do the input and the operator to its left; the eight
    // places to its right are reset.
    Pick("digitalinput1", 0);
    EXPECT_TRUE(Find<wxChoice>("digitalinput1")->IsEnabled());
    EXPECT_EQ(Find<wxChoice>("digitalinput0")->GetSelection(), 2);
    EXPECT_TRUE(Find<wxChoice>("logicoperator0")->IsEnabled());
    for (const char* name : {"logicoperator1", "logicoperator2", "logicoperator3", "logicoperator4",
                             "digitalinput2", "digitalinput3", "digitalinput4", "digitalinput5"})
    {
        EXPECT_FALSE(Find<wxChoice>(name)->IsEnabled()) << name;
        // Reset places show the empty entry, selection 0, not the state without a selection they
        // had at the start.
        EXPECT_EQ(Find<wxChoice>(name)->GetSelection(), 0) << name;
    }
    // Clearing the last input changes nothing else.
    Pick("digitalinput1", 4);
    // Refilled from left to right again, because the reset has locked each of these places until
    // its left neighbour is chosen.
    Pick("logicoperator1", 1);
    Pick("digitalinput2", 5);
    Pick("logicoperator2", 2);
    Pick("digitalinput3", 3);
    Pick("logicoperator3", 1);
    Pick("digitalinput4", 1);
    Pick("logicoperator4", 1);
    Pick("digitalinput5", 7);
    Pick("digitalinput5", 0);
    EXPECT_TRUE(Find<wxChoice>("digitalinput5")->IsEnabled());
    EXPECT_TRUE(Find<wxChoice>("logicoperator4")->IsEnabled());
    // Nothing lies to the right of the last input, so the operator before it keeps its AND even
    // though no input follows.
    EXPECT_EQ(Find<wxChoice>("logicoperator4")->GetSelection(), 1);
    // Clearing an operator locks the input right of it as well.
    Pick("logicoperator3", 0);
    EXPECT_TRUE(Find<wxChoice>("logicoperator3")->IsEnabled());
    EXPECT_FALSE(Find<wxChoice>("digitalinput4")->IsEnabled());
    EXPECT_FALSE(Find<wxChoice>("logicoperator4")->IsEnabled());
    EXPECT_FALSE(Find<wxChoice>("digitalinput5")->IsEnabled());
    EXPECT_TRUE(Find<wxChoice>("digitalinput3")->IsEnabled());
    // The choices keep their selections after an addition.
    Press("adddigitalinputtrigger");
    // Adding does not reset the page, so a similar formula can be built from the last one.
    EXPECT_EQ(Find<wxChoice>("digitalinput3")->GetSelection(), 3);
    ASSERT_EQ(m_triggers.GetDigitalInputsDescriptions().size(), 1u);
    // The formula ends before the cleared operator: selections 2, 4, 5 and 3 give D1=1, D2=1, D3=0
    // and D2=0. The same input may occur twice.
    EXPECT_EQ(m_triggers.GetDigitalInputsDescriptions()[0],
              "if digital inputs satisfy formula D1=1 AND D2=1 AND D3=0 OR D2=0 start "
              "recording");
}

TEST_F(ProgrammingDialogTest, NoFirstInputIsNoFormula)
{
    // Nothing chosen, then the empty entry chosen: neither gives a trigger (the empty entry
    // would read a bit no input has).
    for (int selection : {wxNOT_FOUND, 0})
    {
        m_boxes.clear();
        // The untouched state has to come first in the loop, because this pick replaces it with
        // the empty entry.
        if (selection == 0)
            Pick("digitalinput0", 0);
        Press("adddigitalinputtrigger");
        EXPECT_EQ(m_triggers.GetCount(), 0u);
        // Exactly one message for each press; the boxes are cleared at the start of each round so
        // that the count holds for both.
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].caption, "Message");
        EXPECT_EQ(m_boxes[0].text, "invalid expression, no inputs selected");
        EXPECT_TRUE(m_boxes[0].style & wxOK);
    }
}

} // namespace
