// Date and time entry for the recording dialogs: a text entry as wide as its longest text, a
// time entry typed over in place (hours, minutes, seconds, milliseconds by precision), the time
// entry with a spin button and limits, and a date picker beside it. Each reports a change to its
// parent as the library's date-changed event.
#pragma once

#include <wx/datetime.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

class wxDateEvent;
class wxDatePickerCtrl;
class wxSpinButton;
class wxSpinEvent;

namespace yrk
{

class AutoSizeTextCtrl : public wxTextCtrl
{
public:
    AutoSizeTextCtrl(int length, wxWindow* parent, wxWindowID id,
                     const wxString& value = wxString(), const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = 0,
                     const wxValidator& validator = wxDefaultValidator,
                     const wxString& name = wxTextCtrlNameStr);

    // The limit, and a minimum width of n + 1 average characters of the control's font.
    void SetMaxLength(unsigned long n) override;
};

class TimeTextCtrl : public AutoSizeTextCtrl
{
public:
    TimeTextCtrl(wxWindow* parent, wxWindowID id, const wxDateTime& time, int precision,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = 0, const wxValidator& validator = wxDefaultValidator,
                 const wxString& name = "timetextctrl");

    using AutoSizeTextCtrl::SetValue;
    // Stores and shows the time; with notify the parent gets a date-changed event at once.
    void SetValue(const wxDateTime& time, bool notify);
    const wxDateTime& GetTime() const { return m_value; }
    int GetPrecision() const { return m_precision; }
    // Reads the text with the control's format into the stored value, then SetValue with
    // notify; a text that is no such time shows the stored value again.
    void SetText(const wxString& text);
    // Whether the entry shows a time. An edit of the toolkit's own (a paste, a cut, its menu's
    // "Delete") can leave it empty or with what is no time; the stored value then stays the
    // last time it showed, and typing a digit fills the entry from it again.
    bool HoldsTime() const;
    void SelectField(long caret);
    wxTimeSpan GetFieldStep(long caret) const;

private:
    void TypeDigit(wxChar digit);
    void OnKeyDown(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnTextEdited(wxCommandEvent& event);

    int m_precision;
    wxDateTime m_value;
};

class TimeCtrl : public wxPanel
{
public:
    // A limit may be wxInvalidDateTime: not set.
    TimeCtrl(wxWindow* parent, wxWindowID id, const wxDateTime& value,
             const wxDateTime& lower = wxInvalidDateTime,
             const wxDateTime& upper = wxInvalidDateTime, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
             const wxValidator& validator = wxDefaultValidator, const wxString& name = "timectrl",
             int precision = 1);

    // Stores the time, clamped into the limits, and shows it; with notify the parent gets a
    // date-changed event at once.
    void SetValue(const wxDateTime& time, bool notify);
    const wxDateTime& GetValue() const { return m_value; }
    // The value is clamped at once; the text shows it from the next SetValue.
    void SetRange(const wxDateTime& lower, const wxDateTime& upper);
    TimeTextCtrl* GetTextCtrl() const { return m_text; }
    wxSpinButton* GetSpinButton() const { return m_spin; }
    bool HoldsTime() const { return m_text->HoldsTime(); }

private:
    void OnTextChanged(wxDateEvent& event);
    void OnSpin(wxSpinEvent& event, int direction);

    wxDateTime m_value;
    wxDateTime m_lower;
    wxDateTime m_upper;
    TimeTextCtrl* m_text;
    wxSpinButton* m_spin;
    int m_precision;
};

class DateTimeCtrl : public wxPanel
{
public:
    DateTimeCtrl(wxWindow* parent, wxWindowID id, const wxDateTime& value,
                 const wxDateTime& lower = wxInvalidDateTime,
                 const wxDateTime& upper = wxInvalidDateTime,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxTAB_TRAVERSAL, const wxString& name = "datetimectrl",
                 int precision = 1);

    const wxDateTime& GetDateTime() const { return m_value; }
    const wxDateTime& GetMinDateTime() const { return m_lower; }
    const wxDateTime& GetMaxDateTime() const { return m_upper; }
    // -1 (nothing changes) for a value before a set lower or after a set upper limit; else shows
    // it in both children and gives 0.
    int SetDateTime(const wxDateTime& value);
    void SetRange(const wxDateTime& lower, const wxDateTime& upper);
    wxDatePickerCtrl* GetDatePicker() const { return m_date; }
    TimeCtrl* GetTimeCtrl() const { return m_time; }
    // Whether its time entry shows a time (TimeTextCtrl::HoldsTime); a dialog refuses to go on
    // with one that does not (NoTimeText).
    bool HoldsTime() const { return m_time->HoldsTime(); }

private:
    void OnChildChanged(wxDateEvent& event);

    wxDateTime m_value;
    wxDateTime m_lower;
    wxDateTime m_upper;
    wxDatePickerCtrl* m_date;
    TimeCtrl* m_time;
};

// What a dialog tells when the time field of that label holds no time.
wxString NoTimeText(const wxString& field);

// The value clamped into the limits that are set.
wxDateTime ClampDateTime(const wxDateTime& value, const wxDateTime& lower, const wxDateTime& upper);

} // namespace yrk
