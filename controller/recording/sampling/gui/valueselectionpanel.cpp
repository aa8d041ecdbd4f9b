/*
 * Keeps two list boxes in step with a ValueSelection, which decides what may be added or removed.
 * A double-click goes to the selection first, and only an accepted change reaches the list and
 * then the parent. Calls from the program rebuild the chosen list from the selection and report
 * nothing.
 */
#include "controller/recording/sampling/gui/valueselectionpanel.h"

#include "controller/recording/sampling/gui/samplingentries.h"

#include <wx/listbox.h>
#include <wx/sizer.h>

namespace yrk
{

namespace
{

wxListBox* MakeList(wxWindow* parent)
{
    return new wxListBox(parent, wxID_ANY, wxDefaultPosition, wxSize(100, 400), 0, nullptr,
                         wxLB_SINGLE | wxLB_NEEDED_SB, wxDefaultValidator, "listBox");
}

} // namespace

JVValueSelectionPanel::JVValueSelectionPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                             const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name)
{
    m_available = MakeList(this);
    m_chosen = MakeList(this);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(5, 5);
    sizer->Add(m_available, 0, wxEXPAND | wxALL, 5);
    sizer->Add(m_chosen, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    m_available->Bind(wxEVT_LISTBOX_DCLICK, &JVValueSelectionPanel::OnAdd, this);
    m_chosen->Bind(wxEVT_LISTBOX_DCLICK, &JVValueSelectionPanel::OnRemove, this);
}

void JVValueSelectionPanel::SetValues(const wxArrayString& names, int maxPerValue)
{
    m_selection.SetValues(names, maxPerValue);
    ShowSelection();
    // The rows follow the order of the names given to the selection, which lets OnAdd use a row
    // number directly as a value index.
    m_available->Set(names);
}

void JVValueSelectionPanel::SelectValues(const wxArrayString& names)
{
    m_selection.SelectValues(names);
    ShowSelection();
}

void JVValueSelectionPanel::ShowSelection()
{
    m_chosen->Set(m_selection.SelectedNames());
}

// A refused value, such as one already chosen as often as allowed, changes neither list and sends
// no event.
void JVValueSelectionPanel::OnAdd(wxCommandEvent&)
{
    const int index = m_available->GetSelection();
    if (index == wxNOT_FOUND || !m_selection.Add(index))
        return;
    m_chosen->Append(m_selection.GetNames()[static_cast<size_t>(index)]);
    TellParent(this, wxEVT_COMMAND_ENTER);
}

// Here the row is a position among the chosen values, not a value index: with A, B, C offered and
// C, A chosen, row 0 is C, whose value index is 2.
void JVValueSelectionPanel::OnRemove(wxCommandEvent&)
{
    const int position = m_chosen->GetSelection();
    if (position == wxNOT_FOUND || !m_selection.Remove(position))
        return;
    m_chosen->Delete(static_cast<unsigned>(position));
    // Sent after both the selection and the list have changed, so a parent that asks for the
    // selected indices in its handler sees the new state.
    TellParent(this, wxEVT_COMMAND_ENTER);
}

} // namespace yrk
