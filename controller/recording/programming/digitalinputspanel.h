// The third page: a formula over the instrument's digital inputs, filled from the left.
#pragma once

#include <wx/panel.h>

#include "controller/recording/programming/programminglogic.h"

class wxChoice;

namespace yrk
{

class RecordingTriggerList;

class DigitalInputsPanel : public wxPanel
{
public:
    DigitalInputsPanel(RecordingTriggerList& triggers, wxWindow* parent, wxWindowID id = wxID_ANY);

    void SetMessageBox(const ProgrammingMessageBox& box) { m_messageBox = box; }

private:
    void OnChoice(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    wxChoice* Input(int n) const;
    wxChoice* Operator(int n) const;
    DigitalChoices ReadChoices() const;
    void ShowChoices(const DigitalChoices& choices);

    RecordingTriggerList& m_triggers;
    ProgrammingMessageBox m_messageBox;
};

} // namespace yrk
