// The modal dialog in which the user programs an event-driven recording: three pages that edit
// the main window's trigger list directly, the list of what is programmed, and OK's check.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <vector>

#include "controller/recording/programming/programminglogic.h"
#include "src/common/jvcommon.h"

class wxDateEvent;
class wxListBox;
class wxNotebook;

namespace yrk
{

class DigitalInputsPanel;
class MeasuringValuesPanel;
class RecordingTriggerList;
class StartStopPanel;

class RecordProgrammingDialog : public wxDialog
{
public:
    // The values the measuring-value page offers: what the main window asks the instrument for.
    using RequestSource = std::function<std::vector<JVRq>()>;

    RecordProgrammingDialog(RecordingTriggerList& triggers, wxWindow* parent, wxWindowID id,
                            const wxString& title, const wxPoint& pos = wxDefaultPosition,
                            const wxSize& size = wxDefaultSize,
                            long style = wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER);

    void SetRequestSource(const RequestSource& source) { m_requests = source; }
    void SetMessageBox(const ProgrammingMessageBox& box);

    // Loads the pages from the list, moves the unchecked pickers to now, offers the requested
    // values and resets the list's fired marks; ShowModal does this before its loop.
    void PrepareForShowing();
    int ShowModal() override;

    // True when trigger time stamps come from the PC; safe from any thread.
    bool UsesPCClock() const;
    void RefreshList();

    StartStopPanel* GetStartStopPanel() const { return m_startStop; }
    MeasuringValuesPanel* GetMeasuringValuesPanel() const { return m_measuring; }
    DigitalInputsPanel* GetDigitalInputsPanel() const { return m_digital; }
    wxListBox* GetListBox() const { return m_list; }

private:
    void OnButton(wxCommandEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    void OnListSelected(wxCommandEvent& event);
    void OnPageDate(wxDateEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnOK();
    // A box through the message box handed in, else the library's; the button pressed.
    int ShowBox(const wxString& text, const wxString& caption, long style);

    RecordingTriggerList& m_triggers;
    wxNotebook* m_notebook;
    StartStopPanel* m_startStop;
    MeasuringValuesPanel* m_measuring;
    DigitalInputsPanel* m_digital;
    wxListBox* m_list;
    wxWindow* m_remove;
    RequestSource m_requests;
    ProgrammingMessageBox m_messageBox;
};

} // namespace yrk
