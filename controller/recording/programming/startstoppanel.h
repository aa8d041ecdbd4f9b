// The first page of the record-programming dialog: start time, stop time or duration, where
// trigger time stamps come from, and setting the instrument's clock to the PC's time.
#pragma once

#include <wx/panel.h>

#include <atomic>

#include "controller/recording/programming/programminglogic.h"

class wxCheckBox;
class wxDateEvent;
class wxRadioBox;

namespace yrk
{

class DateTimeCtrl;
class RecordingTriggerList;

class StartStopPanel : public wxPanel
{
public:
    StartStopPanel(RecordingTriggerList& triggers, wxWindow* parent, wxWindowID id = wxID_ANY);

    // The page shows what the list holds; setting the boxes raises no event.
    void LoadFromTriggers();
    // Only the pickers whose box is unchecked move: a programmed start or stop time stays.
    void MovePickersToNow();
    // Read by the fetch thread for every row: kept apart from the radio box, which only the GUI
    // thread may touch.
    bool UsesPCClock() const { return m_usePCClock.load(); }
    wxTimeSpan GetDuration() const;
    // Why the programming cannot be taken as the page shows it (a ticked start or stop time
    // whose field holds no time); empty when it can.
    wxString GetTimeFieldError() const;

    DateTimeCtrl* GetStartPicker() const { return m_startPicker; }
    DateTimeCtrl* GetStopPicker() const { return m_stopPicker; }

private:
    void OnStartCheck(wxCommandEvent& event);
    void OnStopCheck(wxCommandEvent& event);
    void OnDurationCheck(wxCommandEvent& event);
    void OnStartPicker(wxDateEvent& event);
    void OnStopPicker(wxDateEvent& event);
    void OnDurationText(wxCommandEvent& event);
    void OnTimeSource(wxCommandEvent& event);
    void OnSyncTime(wxCommandEvent& event);
    void EnableDurationFields(bool enable);
    void SetDurationFields(const std::array<wxString, 4>& fields);
    // Lets the dialog refresh its list.
    void TellParent();

    RecordingTriggerList& m_triggers;
    StartStopProgramming m_programming;
    wxCheckBox* m_startCheck;
    wxCheckBox* m_stopCheck;
    DateTimeCtrl* m_startPicker;
    DateTimeCtrl* m_stopPicker;
    wxRadioBox* m_timeSource;
    std::atomic<bool> m_usePCClock{false};
};

} // namespace yrk
