/*
 * Builds the page for start time, stop time or duration and turns the user's input into edits of
 * the shared trigger list through StartStopProgramming. The edit handlers bring the controls into
 * line, hand the new values to m_programming, and then let the event climb or queue one of their
 * own, so the dialog reads the list after the edit. Stop time and duration exclude each other. In
 * the other direction LoadFromTriggers fills the controls from the list, and MovePickersToNow
 * relies on the boxes it set. The clock choice is mirrored in an atomic for use from another
 * thread.
 */
#include "controller/recording/programming/startstoppanel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dateevt.h>
#include <wx/intl.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valtext.h>

#include "controller/devicegui/time/timectrls.h"
#include "controller/recording/recordingtriggerlist.h"

namespace yrk
{

namespace
{

// The fields are not members; they are found again by these names. The position counts: days,
// hours, minutes, seconds is also the order of the initial texts, the unit labels and the arrays
// that DurationFromFields and FieldsFromDuration work on.
const char* const kDurationNames[4] = {"durationdays", "durationhours", "durationminutes",
                                       "durationseconds"};

wxDateTime NowWholeSeconds()
{
    wxDateTime now = wxDateTime::Now();
    now.SetMillisecond(0);
    return now;
}

} // namespace

StartStopPanel::StartStopPanel(RecordingTriggerList& triggers, wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "startstoppanel"),
      m_triggers(triggers), m_programming(triggers)
{
    const wxDateTime created = wxDateTime::UNow();
    // One second after the start picker, so the two defaults do not name the same moment. The
    // initial duration of 0, 00, 00, 01 matches that distance.
    const wxDateTime later = created + wxTimeSpan::Seconds(1);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, wxSize(5, 5));

    m_startCheck = new wxCheckBox(this, wxID_ANY, _("Start time") + ":", wxDefaultPosition,
                                  wxDefaultSize, 0, wxDefaultValidator, "starttimecheck");
    m_startPicker =
        new DateTimeCtrl(this, wxID_ANY, created, created, wxInvalidDateTime, wxDefaultPosition,
                         wxDefaultSize, wxTAB_TRAVERSAL, "startdatetimectrl");
    m_startPicker->Disable();
    grid->Add(m_startCheck, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_startPicker, 0, wxALIGN_CENTER_VERTICAL);

    m_stopCheck = new wxCheckBox(this, wxID_ANY, _("Stop time") + ":", wxDefaultPosition,
                                 wxDefaultSize, 0, wxDefaultValidator, "stoptimecheck");
    m_stopPicker =
        new DateTimeCtrl(this, wxID_ANY, later, later, wxInvalidDateTime, wxDefaultPosition,
                         wxDefaultSize, wxTAB_TRAVERSAL, "stopdatetimectrl");
    m_stopPicker->Disable();
    grid->Add(m_stopCheck, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_stopPicker, 0, wxALIGN_CENTER_VERTICAL);

    auto* durationCheck = new wxCheckBox(this, wxID_ANY, _("Duration") + ":", wxDefaultPosition,
                                         wxDefaultSize, 0, wxDefaultValidator, "durationcheck");
    grid->Add(durationCheck, 0, wxALIGN_CENTER_VERTICAL);
    auto* fields = new wxBoxSizer(wxHORIZONTAL);
    const char* const initial[4] = {"0", "00", "00", "01"};
    const wxString units[4] = {_("days"), _("hours"), _("minutes"), _("seconds")};
    for (int i = 0; i < 4; ++i)
    {
        // The filter keeps other characters from being typed, but a field can still be emptied; it
        // then counts as 0 in DurationFromFields.
        wxTextValidator digits(wxFILTER_DIGITS);
        auto* field = new AutoSizeTextCtrl(4, this, wxID_ANY, initial[i], wxDefaultPosition,
                                           wxDefaultSize, wxTE_RIGHT, digits, kDurationNames[i]);
        field->Disable();
        field->Bind(wxEVT_TEXT, &StartStopPanel::OnDurationText, this);
        fields->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
        fields->Add(new wxStaticText(this, wxID_ANY, units[i]), 0,
                    wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    }
    grid->Add(fields, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(grid, 0, wxALL, 5);
    top->AddSpacer(10);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const wxString sources[2] = {_("use VXM clock"), _("use PC clock")};
    m_timeSource =
        new wxRadioBox(this, wxID_ANY, _("Choose time source"), wxDefaultPosition, wxDefaultSize, 2,
                       sources, 2, wxRA_SPECIFY_ROWS, wxDefaultValidator, "timesource");
    m_timeSource->SetSelection(0);
    row->Add(m_timeSource, 0, wxALIGN_CENTER_VERTICAL);
    row->AddSpacer(100);
    auto* sync = new wxButton(this, wxID_ANY, _("Set VXM time to PC time"), wxDefaultPosition,
                              wxDefaultSize, 0, wxDefaultValidator, "synctime");
    row->Add(sync, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(row, 0, wxALL, 5);
    SetSizer(top);

    m_startCheck->Bind(wxEVT_CHECKBOX, &StartStopPanel::OnStartCheck, this);
    m_stopCheck->Bind(wxEVT_CHECKBOX, &StartStopPanel::OnStopCheck, this);
    durationCheck->Bind(wxEVT_CHECKBOX, &StartStopPanel::OnDurationCheck, this);
    // Both pickers raise the same event type, so their ids decide which handler runs.
    Bind(wxEVT_DATE_CHANGED, &StartStopPanel::OnStartPicker, this, m_startPicker->GetId());
    Bind(wxEVT_DATE_CHANGED, &StartStopPanel::OnStopPicker, this, m_stopPicker->GetId());
    m_timeSource->Bind(wxEVT_RADIOBOX, &StartStopPanel::OnTimeSource, this);
    sync->Bind(wxEVT_BUTTON, &StartStopPanel::OnSyncTime, this);
}

// A field that is not found leaves its text empty and so counts as 0. The texts 1, 02, 00 and 30
// mean one day, two hours and 30 seconds, which is 93630 seconds.
wxTimeSpan StartStopPanel::GetDuration() const
{
    std::array<wxString, 4> fields;
    for (int i = 0; i < 4; ++i)
        if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindowByName(kDurationNames[i], this)))
            fields[i] = field->GetValue();
    return DurationFromFields(fields);
}

// The field of an unticked box does not matter. When both ticked fields hold no time, the start is
// named first and the stop at the next try.
wxString StartStopPanel::GetTimeFieldError() const
{
    if (m_startCheck->IsChecked() && !m_startPicker->HoldsTime())
        return NoTimeText(_("Start time"));
    if (m_stopCheck->IsChecked() && !m_stopPicker->HoldsTime())
        return NoTimeText(_("Stop time"));
    return wxString();
}

void StartStopPanel::EnableDurationFields(bool enable)
{
    for (const char* name : kDurationNames)
        if (wxWindow* field = FindWindowByName(name, this))
            field->Enable(enable);
}

// ChangeValue, unlike SetValue, sends no text event. With SetValue each field would run
// OnDurationText while later fields still hold their old text, and half-filled durations would
// reach the trigger list.
void StartStopPanel::SetDurationFields(const std::array<wxString, 4>& fields)
{
    for (int i = 0; i < 4; ++i)
        if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindowByName(kDurationNames[i], this)))
            field->ChangeValue(fields[i]);
}

// Sends a button event under the page's own id: in the dialog's OnButton it passes the OK, Cancel
// and remove branches and ends in RefreshList. wxQueueEvent takes ownership of the event and
// delivers it from the event loop, after the calling handler has returned.
void StartStopPanel::TellParent()
{
    wxCommandEvent* event = new wxCommandEvent(wxEVT_BUTTON, GetId());
    event->SetEventObject(this);
    wxQueueEvent(GetEventHandler(), event);
}

void StartStopPanel::OnStartCheck(wxCommandEvent& event)
{
    const bool checked = m_startCheck->IsChecked();
    m_startPicker->Enable(checked);
    m_programming.StartChecked(checked, m_startPicker->GetDateTime());
    event.Skip();
}

void StartStopPanel::OnStopCheck(wxCommandEvent& event)
{
    const bool checked = m_stopCheck->IsChecked();
    m_stopPicker->Enable(checked);
    if (checked)
    {
        // SetValue raises no check box event, so OnDurationCheck does not run and the fields have
        // to be locked here.
        if (auto* box = dynamic_cast<wxCheckBox*>(FindWindowByName("durationcheck", this)))
            box->SetValue(false);
        EnableDurationFields(false);
    }
    // The fields' duration goes along although they are locked by now: it names the duration that
    // gives way to the stop time.
    m_programming.StopChecked(checked, m_stopPicker->GetDateTime(), GetDuration());
    event.Skip();
}

void StartStopPanel::OnDurationCheck(wxCommandEvent& event)
{
    // The duration box is a local of the constructor, so its state is taken from the event. The
    // rest mirrors OnStopCheck: the stop box is cleared silently and its picker locked by hand.
    const bool checked = event.IsChecked();
    EnableDurationFields(checked);
    if (checked)
    {
        m_stopCheck->SetValue(false);
        m_stopPicker->Disable();
    }
    m_programming.DurationChecked(checked, GetDuration());
    event.Skip();
}

// The picker's event is not skipped and ends at this page; TellParent is what gets the dialog's
// list redrawn.
void StartStopPanel::OnStartPicker(wxDateEvent& event)
{
    m_programming.StartTimeChanged(m_startCheck->IsChecked(), m_startPicker->GetDateTime());
    TellParent();
    (void)event;
}

void StartStopPanel::OnStopPicker(wxDateEvent& event)
{
    m_programming.StopTimeChanged(m_stopCheck->IsChecked(), m_stopPicker->GetDateTime());
    TellParent();
    (void)event;
}

// Runs at each change of a text: typing 15 into an empty seconds field hands on a duration with 1
// second, then one with 15.
void StartStopPanel::OnDurationText(wxCommandEvent&)
{
    m_programming.DurationFieldsChanged(GetDuration());
    TellParent();
}

void StartStopPanel::OnTimeSource(wxCommandEvent& event)
{
    // Row 1 is the PC clock, as in the constructor's sources array; reordering that array means
    // changing this test.
    m_usePCClock.store(m_timeSource->GetSelection() == 1);
    event.Skip();
}

// The date event carries the page itself as sender, which is what the dialog's OnPageDate tests
// before it passes the request on. ProcessEvent handles it at once, before the click climbs
// further.
void StartStopPanel::OnSyncTime(wxCommandEvent& event)
{
    wxDateEvent changed(this, NowWholeSeconds(), wxEVT_DATE_CHANGED);
    changed.SetId(GetId());
    GetEventHandler()->ProcessEvent(changed);
    event.Skip();
}

void StartStopPanel::LoadFromTriggers()
{
    auto load = [](wxCheckBox* box, DateTimeCtrl* picker, const std::optional<TimeTrigger>& t)
    {
        box->SetValue(t.has_value());
        picker->Enable(t.has_value());
        // A trigger may exist without a valid time: its box is then ticked while the picker keeps
        // what it showed.
        if (t && t->GetTime().IsValid())
        {
            // A programmed time from an earlier session lies before the picker's lower limit:
            // the limit gives way, not the programming.
            if (picker->GetMinDateTime().IsValid() &&
                t->GetTime().IsEarlierThan(picker->GetMinDateTime()))
                picker->SetRange(t->GetTime(), picker->GetMaxDateTime());
            picker->SetDateTime(t->GetTime());
        }
    };
    load(m_startCheck, m_startPicker, m_triggers.GetStartTimeTrigger());
    load(m_stopCheck, m_stopPicker, m_triggers.GetStopTimeTrigger());
    auto* durationCheck = dynamic_cast<wxCheckBox*>(FindWindowByName("durationcheck", this));
    const std::optional<DurationTrigger> duration = m_triggers.GetDurationTrigger();
    if (durationCheck)
        durationCheck->SetValue(duration.has_value());
    EnableDurationFields(duration.has_value());
    if (duration)
    {
        SetDurationFields(FieldsFromDuration(duration->GetDuration()));
        // Without this, the next edit of the fields would look for the trigger by an older
        // duration and miss the loaded one.
        m_programming.SetLastDuration(duration->GetDuration());
    }
}

void StartStopPanel::MovePickersToNow()
{
    // One reading of the clock serves both pickers, so with both boxes unticked they end up
    // exactly one second apart.
    const wxDateTime now = wxDateTime::UNow();
    if (!m_startCheck->IsChecked())
        m_startPicker->SetDateTime(now);
    if (!m_stopCheck->IsChecked())
        m_stopPicker->SetDateTime(now + wxTimeSpan::Seconds(1));
}

} // namespace yrk
