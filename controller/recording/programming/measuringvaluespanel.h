// The second page: a trigger on one measuring value against a limit, filled from left to right.
#pragma once

#include <wx/panel.h>

#include <vector>

#include "src/common/jvcommon.h"

class wxChoice;

namespace yrk
{

class AutoSizeTextCtrl;
class RecordingTriggerList;

class MeasuringValuesPanel : public wxPanel
{
public:
    MeasuringValuesPanel(RecordingTriggerList& triggers, wxWindow* parent,
                         wxWindowID id = wxID_ANY);

    // The values the controller asks the instrument for; the first is chosen.
    void SetRequests(const std::vector<JVRq>& requests);
    const std::vector<JVRq>& GetRequests() const { return m_requests; }
    wxChoice* GetValueChoice() const { return m_valueChoice; }
    wxChoice* GetIndexChoice() const { return m_indexChoice; }

private:
    void OnValueChoice(wxCommandEvent& event);
    void OnLimitText(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void FillIndices();

    RecordingTriggerList& m_triggers;
    std::vector<JVRq> m_requests;
    wxChoice* m_valueChoice;
    wxChoice* m_indexChoice;
};

} // namespace yrk
