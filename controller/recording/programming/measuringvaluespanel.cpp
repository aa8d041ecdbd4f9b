/*
 * Builds triggers that compare one measuring value with a limit. SetRequests supplies the
 * selectable values, and FillIndices offers the list indices of the chosen one. OnValueChoice and
 * OnLimitText colour unusable entries during input, while OnAdd checks both again before it hands
 * request, comparison, limit and action to the trigger list. Positions in the value choice equal
 * positions in m_requests, so the two must be filled together.
 */
#include "controller/recording/programming/measuringvaluespanel.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "controller/devicegui/time/timectrls.h"
#include "controller/recording/programming/programmingcolours.h"
#include "controller/recording/programming/programminglogic.h"
#include "controller/recording/recordingtriggerlist.h"

namespace yrk
{

// Ten sample letters give an average character width in whole pixels, so tenths is in effect a
// number of characters. A sample 83 pixels wide gives 8 per character, and a width of 16 becomes
// 128 pixels, not 132, because the division comes first.
int ProgrammingWidth(const wxWindow* page, int tenths)
{
    return page->GetTextExtent("ABCDEabcde").GetWidth() / 10 * tenths;
}

MeasuringValuesPanel::MeasuringValuesPanel(RecordingTriggerList& triggers, wxWindow* parent,
                                           wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
              "measuringvaluespanel"),
      m_triggers(triggers)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto add = [row](wxWindow* w) { row->Add(w, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3); };
    add(new wxStaticText(this, wxID_ANY, _("if"), wxDefaultPosition, wxDefaultSize, 0,
                         "staticText"));
    // Both choices have the same window name, so they are kept as members; the limit, action and
    // comparison controls have names of their own, by which OnAdd finds them.
    m_valueChoice =
        new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(ProgrammingWidth(this, 16), -1), 0,
                     nullptr, 0, wxDefaultValidator, "choice");
    add(m_valueChoice);
    m_indexChoice =
        new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(ProgrammingWidth(this, 16), -1), 0,
                     nullptr, 0, wxDefaultValidator, "choice");
    add(m_indexChoice);
    const wxString operators[5] = {"<", "<=", "=", ">=", ">"};
    auto* compop =
        new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(ProgrammingWidth(this, 6), -1), 5,
                     operators, 0, wxDefaultValidator, "comparisonoperator");
    compop->SetSelection(0);
    add(compop);
    auto* limit = new AutoSizeTextCtrl(8, this, wxID_ANY, wxString(), wxDefaultPosition,
                                       wxDefaultSize, 0, wxDefaultValidator, "triggervalue");
    add(limit);
    const wxString actions[2] = {_("start recording"), _("stop recording")};
    auto* action =
        new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(ProgrammingWidth(this, 23), -1), 2,
                     actions, 0, wxDefaultValidator, "measuringaction");
    action->SetSelection(0);
    add(action);
    auto* button = new wxButton(this, wxID_ANY, _("add trigger"), wxDefaultPosition, wxDefaultSize,
                                0, wxDefaultValidator, "addmeasuringvaluetrigger");
    add(button);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 0, wxALL, 5);
    SetSizer(top);

    m_valueChoice->Bind(wxEVT_CHOICE, &MeasuringValuesPanel::OnValueChoice, this);
    limit->Bind(wxEVT_TEXT, &MeasuringValuesPanel::OnLimitText, this);
    button->Bind(wxEVT_BUTTON, &MeasuringValuesPanel::OnAdd, this);
}

void MeasuringValuesPanel::SetRequests(const std::vector<JVRq>& requests)
{
    m_requests = requests;
    m_valueChoice->Clear();
    if (m_requests.empty())
        return;
    for (const JVRq& rq : m_requests)
        m_valueChoice->Append(rq.GetDisplayName());
    m_valueChoice->SetSelection(0);
    // Takes back the mark that an attempt to add without a value leaves.
    m_valueChoice->SetBackgroundColour(*wxWHITE);
    // Selecting from code sends no event, so OnValueChoice does not run and the indices must be
    // filled here.
    FillIndices();
}

void MeasuringValuesPanel::FillIndices()
{
    m_indexChoice->Clear();
    const int chosen = m_valueChoice->GetSelection();
    if (chosen == wxNOT_FOUND || m_valueChoice->GetStringSelection().empty() ||
        chosen >= static_cast<int>(m_requests.size()))
    {
        m_indexChoice->Disable();
        return;
    }
    const JVRq& rq = m_requests[static_cast<size_t>(chosen)];
    // A negative lower bound is treated as having no list to pick from; OnAdd then passes the
    // request on whole.
    if (rq.GetMinList() < 0)
    {
        m_indexChoice->Disable();
        return;
    }
    // Both bounds are included: 1 to 3 gives the entries 1, 2 and 3, with 1 preselected.
    for (int32_t k = rq.GetMinList(); k <= rq.GetMaxList(); ++k)
        m_indexChoice->Append(wxString::Format("%d", k));
    m_indexChoice->SetSelection(0);
    m_indexChoice->Enable();
}

void MeasuringValuesPanel::OnValueChoice(wxCommandEvent& event)
{
    const bool empty = m_valueChoice->GetStringSelection().empty();
    m_valueChoice->SetBackgroundColour(empty ? BadEntryColour() : *wxWHITE);
    FillIndices();
    m_valueChoice->Refresh();
    event.Skip();
}

void MeasuringValuesPanel::OnLimitText(wxCommandEvent& event)
{
    auto* field = dynamic_cast<wxTextCtrl*>(event.GetEventObject());
    if (!field)
        return;
    // The same test as in OnAdd, so the colour agrees with what the button accepts.
    field->SetBackgroundColour(LimitFromTyped(field->GetValue()) ? *wxWHITE : BadEntryColour());
    field->Refresh();
}

void MeasuringValuesPanel::OnAdd(wxCommandEvent& event)
{
    // A bad value does not return at once, so one click marks both the value and the limit when
    // both are unusable.
    bool valueOk = true;
    const int chosen = m_valueChoice->GetSelection();
    if (chosen == wxNOT_FOUND || m_valueChoice->GetStringSelection().empty() ||
        chosen >= static_cast<int>(m_requests.size()))
    {
        m_valueChoice->SetBackgroundColour(BadEntryColour());
        m_valueChoice->Refresh();
        valueOk = false;
    }
    auto* field = dynamic_cast<wxTextCtrl*>(FindWindowByName("triggervalue", this));
    const std::optional<wxString> limit =
        field ? LimitFromTyped(field->GetValue()) : std::optional<wxString>();
    if (!limit)
    {
        if (field)
        {
            field->SetBackgroundColour(BadEntryColour());
            field->Refresh();
        }
        return;
    }
    if (!valueOk)
        return;
    auto* action = dynamic_cast<wxChoice*>(FindWindowByName("measuringaction", this));
    auto* compop = dynamic_cast<wxChoice*>(FindWindowByName("comparisonoperator", this));
    const int act =
        action && action->GetSelection() == 1 ? TRIGGER_RECORD_STOP : TRIGGER_RECORD_START;
    const int op = CompopFromChoice(compop ? compop->GetSelection() : 0);
    // A copy: narrowing it to one index must leave the entry in m_requests with its full range for
    // the next trigger.
    JVRq request = m_requests[static_cast<size_t>(chosen)];
    long index = 0;
    // Reads the label, not the position: in a list from 3 to 8 the first entry is at position 0
    // but means index 3.
    if (m_indexChoice->IsEnabled() && m_indexChoice->GetStringSelection().ToLong(&index))
        request = RequestForIndex(request, index);
    m_triggers.AddMeasuringValueTrigger(request, op, *limit, act);
    event.Skip();
}

} // namespace yrk
