#include "controller/devicegui/time/timectrls.h"

#include "controller/devicegui/time/timetyping.h"

#include <algorithm>

#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>

namespace yrk
{

namespace
{

// A spin button stops at its ends; it is put back to the middle after every click, so that it
// never runs out of steps.
constexpr int kSpinMiddle = 0;
constexpr int kSpinReach = 1000000;

void SendDateChanged(wxWindow* source, const wxDateTime& value)
{
    wxWindow* parent = source->GetParent();
    if (parent == nullptr)
        return;
    wxDateEvent event(source, value, wxEVT_DATE_CHANGED);
    parent->GetEventHandler()->ProcessEvent(event);
}

} // namespace

wxString NoTimeText(const wxString& field)
{
    return wxString::Format(_("\"%s\" holds no time.\nPlease type the time into the field."),
                            field);
}

wxDateTime ClampDateTime(const wxDateTime& value, const wxDateTime& lower, const wxDateTime& upper)
{
    if (!value.IsValid())
        return value;
    if (lower.IsValid() && value.IsEarlierThan(lower))
        return lower;
    if (upper.IsValid() && value.IsLaterThan(upper))
        return upper;
    return value;
}

AutoSizeTextCtrl::AutoSizeTextCtrl(int length, wxWindow* parent, wxWindowID id,
                                   const wxString& value, const wxPoint& pos, const wxSize& size,
                                   long style, const wxValidator& validator, const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style, validator, name)
{
    AutoSizeTextCtrl::SetMaxLength(static_cast<unsigned long>(length));
}

void AutoSizeTextCtrl::SetMaxLength(unsigned long n)
{
    wxTextCtrl::SetMaxLength(n);
    const int average = GetTextExtent("ABCDEabcde").GetWidth() / 10;
    // The characters' room inside the field; GTK's entry adds its own padding and frame around
    // it, which the toolkit tells for a text of that width.
    SetMinSize(wxSize(GetSizeFromTextSize(average * int(n + 1)).GetWidth(), -1));
}

TimeTextCtrl::TimeTextCtrl(wxWindow* parent, wxWindowID id, const wxDateTime& time, int precision,
                           const wxPoint& pos, const wxSize& size, long style,
                           const wxValidator& validator, const wxString& name)
    : AutoSizeTextCtrl(TimeTextLength(precision), parent, id,
                       time.IsValid() ? time.Format(TimeFormat(precision)) : wxString(), pos, size,
                       style | wxTE_PROCESS_TAB, validator, name),
      m_precision(precision), m_value(time)
{
    // Digits are taken at the key press: the entry is always full, and GTK drops a printable
    // key that a full entry cannot insert before it would become a character event.
    Bind(wxEVT_KEY_DOWN, &TimeTextCtrl::OnKeyDown, this);
    Bind(wxEVT_CHAR, &TimeTextCtrl::OnChar, this);
    Bind(wxEVT_TEXT, &TimeTextCtrl::OnTextEdited, this);
}

void TimeTextCtrl::SetValue(const wxDateTime& time, bool notify)
{
    m_value = time;
    ChangeValue(time.IsValid() ? time.Format(TimeFormat(m_precision)) : wxString());
    if (notify)
        SendDateChanged(this, m_value);
}

void TimeTextCtrl::SetText(const wxString& text)
{
    wxDateTime parsed;
    if (!ParseTimeText(text, m_precision, m_value, parsed))
    {
        SetValue(m_value, false);
        return;
    }
    SetValue(parsed, true);
}

bool TimeTextCtrl::HoldsTime() const
{
    wxDateTime parsed;
    return ParseTimeText(GetValue(), m_precision, m_value, parsed);
}

void TimeTextCtrl::OnTextEdited(wxCommandEvent& event)
{
    // Only the toolkit's own edits come here (the control shows its times with ChangeValue): a
    // time pasted over the text is taken as if typed; anything else leaves the entry without a
    // time, and the value as it was. Taken once GTK has finished its edit: the parent shows the
    // time again, which must not change the entry's text while GTK still inserts.
    event.Skip();
    CallAfter(
        [this]
        {
            wxDateTime parsed;
            if (ParseTimeText(GetValue(), m_precision, m_value, parsed))
                SetValue(parsed, true);
        });
}

void TimeTextCtrl::SelectField(long caret)
{
    long from = 0, to = 0;
    TimeFieldSelection(caret, from, to);
    SetSelection(from, to);
}

wxTimeSpan TimeTextCtrl::GetFieldStep(long caret) const
{
    return TimeFieldStep(caret);
}

void TimeTextCtrl::TypeDigit(wxChar digit)
{
    // A digit typed over a selection goes where the selection begins, as in any text field.
    long from = 0, to = 0;
    GetSelection(&from, &to);
    long caret = from < to ? from : GetInsertionPoint();
    // An entry without a time is typed over from the time it showed last.
    wxString text =
        HoldsTime() || !m_value.IsValid() ? GetValue() : m_value.Format(TimeFormat(m_precision));
    if (TypeTimeDigit(text, caret, digit))
    {
        SetText(text);
        SetInsertionPoint(std::min(caret, GetLastPosition()));
    }
}

void TimeTextCtrl::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const wxChar typed = event.GetUnicodeKey();
    const bool printable = typed != WXK_NONE && typed >= ' ' && typed != WXK_DELETE;
    // The entry's own shortcuts (Ctrl+A selects all, Ctrl+C copies, Ctrl+V pastes, Ctrl+X cuts,
    // and GTK's Shift+Insert, Ctrl+Insert and Shift+Delete) work as in any text field; what they
    // leave is read as an edit of the toolkit's (OnTextEdited).
    const bool control = event.GetModifiers() == wxMOD_CONTROL;
    const bool shift = event.GetModifiers() == wxMOD_SHIFT;
    if ((control && (key == 'A' || key == 'C' || key == 'V' || key == 'X' || key == WXK_INSERT)) ||
        (shift && (key == WXK_INSERT || key == WXK_DELETE)))
    {
        event.Skip();
        return;
    }
    if (event.HasModifiers() || event.MetaDown())
    {
        // No character typed with Control or Alt reaches the entry; the keys that move the
        // caret (Ctrl+Left, Ctrl+Home) go on.
        if (!printable)
            event.Skip();
        return;
    }
    if (event.ShiftDown())
    {
        // Taken here too: by its character event the entry's input method has already removed
        // the selection it would type over. Which character the key types is its symbol (GDK's
        // keysym, as the raw key code): ":" for Shift+; on one layout, a digit for Shift+& on
        // another, while the key code reads the key unshifted.
        const long symbol = static_cast<long>(event.GetRawKeyCode());
        if (!printable)
            event.Skip();
        else if (symbol >= '0' && symbol <= '9')
            TypeDigit(wxChar(symbol));
        return;
    }
    wxChar digit = 0;
    if (key >= WXK_NUMPAD0 && key <= WXK_NUMPAD9)
        digit = wxChar('0' + (key - WXK_NUMPAD0));
    else if (typed >= '0' && typed <= '9')
        digit = typed;
    if (digit == 0)
    {
        // Any other character would reach the entry's input method, which puts it in place of
        // the selection (a ":" typed over a selected time left no time); it is swallowed here,
        // the keys that move the caret go on to OnChar.
        if (!printable)
            event.Skip();
        return;
    }
    TypeDigit(digit);
}

void TimeTextCtrl::OnChar(wxKeyEvent& event)
{
    // Only what the key press let through comes here with a modifier: the entry's shortcuts
    // and the keys that move the caret or extend the selection, which work as in any text
    // field (what a shortcut leaves is read as an edit of the toolkit's, OnTextEdited).
    if (event.HasAnyModifiers())
    {
        event.Skip();
        return;
    }
    const long p = GetInsertionPoint();
    const int key = event.GetKeyCode();
    const wxChar typed = event.GetUnicodeKey();
    if (typed >= '0' && typed <= '9')
    {
        TypeDigit(typed);
        return;
    }
    if (key == WXK_UP || key == WXK_DOWN || key == WXK_NUMPAD_UP || key == WXK_NUMPAD_DOWN)
    {
        const wxTimeSpan step = GetFieldStep(p);
        const bool up = key == WXK_UP || key == WXK_NUMPAD_UP;
        const wxDateTime shown = TimeAsShown(m_value, m_precision);
        SetValue(up ? shown + step : shown - step, true);
        SetInsertionPoint(std::min(p, GetLastPosition()));
        return;
    }
    const long caret = TimeCaretAfterKey(key, p, m_precision, GetLastPosition());
    if (caret >= 0)
        SetInsertionPoint(std::min(caret, GetLastPosition()));
    // Every other key is swallowed: the time is only ever typed over.
}

TimeCtrl::TimeCtrl(wxWindow* parent, wxWindowID id, const wxDateTime& value,
                   const wxDateTime& lower, const wxDateTime& upper, const wxPoint& pos,
                   const wxSize& size, long style, const wxValidator& validator,
                   const wxString& name, int precision)
    : wxPanel(parent, id, pos, size, style, name), m_value(value), m_lower(lower), m_upper(upper),
      m_precision(precision)
{
    SetValidator(validator);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_text = new TimeTextCtrl(this, wxID_ANY, value, precision, wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "timetextctrl");
    row->Add(m_text, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 1);
    m_spin = new wxSpinButton(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxSP_VERTICAL | wxSP_ARROW_KEYS, "timespinbutton");
    m_spin->SetRange(-kSpinReach, kSpinReach);
    m_spin->SetValue(kSpinMiddle);
    // As high as each other: GTK's spin button cannot be made lower than its own minimum (it
    // warns at every layout that tries), so the text field grows to it where it is higher.
    const int height =
        std::max(m_text->GetBestSize().GetHeight(), m_spin->GetBestSize().GetHeight());
    m_text->SetMinSize(wxSize(m_text->GetMinSize().GetWidth(), height));
    m_spin->SetMinSize(wxSize(m_spin->GetBestSize().GetWidth(), height));
    row->Add(m_spin, 0, wxALIGN_CENTER_VERTICAL);
    SetSizerAndFit(row);
    // The text entry sends its changes to this panel, its parent.
    Bind(wxEVT_DATE_CHANGED, &TimeCtrl::OnTextChanged, this);
    m_spin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) { OnSpin(e, 1); });
    m_spin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& e) { OnSpin(e, -1); });
    m_value = ClampDateTime(m_value, m_lower, m_upper);
    m_text->SetValue(m_value, false);
}

void TimeCtrl::SetValue(const wxDateTime& time, bool notify)
{
    m_value = ClampDateTime(time, m_lower, m_upper);
    m_text->SetValue(m_value, false);
    if (notify)
        SendDateChanged(this, m_value);
}

void TimeCtrl::SetRange(const wxDateTime& lower, const wxDateTime& upper)
{
    m_lower = lower;
    m_upper = upper;
    m_value = ClampDateTime(m_value, m_lower, m_upper);
}

void TimeCtrl::OnTextChanged(wxDateEvent& event)
{
    // Only the text entry's own changes: this control's events go to its parent.
    if (event.GetEventObject() != m_text)
    {
        event.Skip();
        return;
    }
    SetValue(event.GetDate(), true);
}

void TimeCtrl::OnSpin(wxSpinEvent& event, int direction)
{
    const long caret = m_text->GetInsertionPoint();
    const wxTimeSpan step = m_text->GetFieldStep(caret);
    const wxDateTime shown = TimeAsShown(m_value, m_precision);
    SetValue(direction > 0 ? shown + step : shown - step, true);
    m_text->SelectField(caret);
    m_spin->SetValue(kSpinMiddle);
    event.Veto();
}

DateTimeCtrl::DateTimeCtrl(wxWindow* parent, wxWindowID id, const wxDateTime& value,
                           const wxDateTime& lower, const wxDateTime& upper, const wxPoint& pos,
                           const wxSize& size, long style, const wxString& name, int precision)
    : wxPanel(parent, id, pos, size, style, name), m_value(value), m_lower(lower), m_upper(upper)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_date = new wxDatePickerCtrl(this, wxID_ANY, value, wxDefaultPosition, wxDefaultSize,
                                  wxDP_DEFAULT | wxDP_SHOWCENTURY, wxDefaultValidator, "datectrl");
    m_date->SetRange(lower, wxInvalidDateTime);
    row->Add(m_date, 0, wxALL | wxALIGN_CENTER_VERTICAL | wxFIXED_MINSIZE, 5);
    m_time = new TimeCtrl(this, wxID_ANY, value, lower, upper, wxDefaultPosition, wxDefaultSize,
                          wxTAB_TRAVERSAL, wxDefaultValidator, "timectrl", precision);
    row->Add(m_time, 0, wxALIGN_CENTER_VERTICAL);
    SetSizerAndFit(row);
    Bind(wxEVT_DATE_CHANGED, &DateTimeCtrl::OnChildChanged, this);
}

int DateTimeCtrl::SetDateTime(const wxDateTime& value)
{
    if (!value.IsValid())
        return -1;
    if ((m_lower.IsValid() && value.IsEarlierThan(m_lower)) ||
        (m_upper.IsValid() && value.IsLaterThan(m_upper)))
        return -1;
    m_value = value;
    m_date->SetValue(value);
    m_time->SetValue(value, true);
    return 0;
}

void DateTimeCtrl::SetRange(const wxDateTime& lower, const wxDateTime& upper)
{
    m_lower = lower;
    m_upper = upper;
    m_value = ClampDateTime(m_value, m_lower, m_upper);
    m_date->SetRange(lower, upper);
    m_date->SetValue(m_value);
    m_time->SetRange(lower, upper);
    m_time->SetValue(m_value, false);
}

void DateTimeCtrl::OnChildChanged(wxDateEvent& event)
{
    wxObject* source = event.GetEventObject();
    if (source != m_date && source != m_time)
    {
        event.Skip();
        return;
    }
    m_value = event.GetDate();
    if (source == m_date)
    {
        const wxDateTime& time = m_time->GetValue();
        if (m_value.IsValid() && time.IsValid())
            m_value.SetHour(time.GetHour())
                .SetMinute(time.GetMinute())
                .SetSecond(time.GetSecond())
                .SetMillisecond(time.GetMillisecond());
        m_value = ClampDateTime(m_value, m_lower, m_upper);
        m_time->SetValue(m_value, false);
    }
    else if (m_value.IsValid())
        m_date->SetValue(m_value);
    wxDateEvent* changed = new wxDateEvent(this, m_value, wxEVT_DATE_CHANGED);
    if (GetParent())
        wxQueueEvent(GetParent()->GetEventHandler(), changed);
    else
        delete changed;
}

} // namespace yrk
