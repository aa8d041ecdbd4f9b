/*
 * Shows the offered values in a list and narrows them while the user types. SetValues stores the
 * values with lower-case search texts at the same indexes; JVFilterValues turns the typed text
 * into such indexes, and ShowValues writes one row for each. A row carries its index as item data,
 * through which GetValueOfItem finds the value again. Item events are marked by OnItem and passed
 * on to the parent windows, which do the adding.
 */
#include "controller/app/gui/values/jvvxmcommandsearchbox.h"

#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "controller/app/gui/values/jvrqlistctrl.h"

namespace yrk
{

JVVXMCommandSearchBox::JVVXMCommandSearchBox(wxWindow* parent, int searchKind)
    : wxPanel(parent, wxID_ANY), m_kind(searchKind)
{
    // Without wxTE_PROCESS_ENTER the field would send no wxEVT_TEXT_ENTER and OnEnter would not
    // run.
    m_text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_SINGLE_SEL, wxDefaultValidator, "listCtrl");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_text, 0, wxEXPAND | wxBOTTOM, 4);
    sizer->Add(m_list, 1, wxEXPAND);
    SetSizer(sizer);

    m_text->Bind(wxEVT_TEXT, &JVVXMCommandSearchBox::OnTextChanged, this);
    m_text->Bind(wxEVT_TEXT_ENTER, &JVVXMCommandSearchBox::OnEnter, this);
    // Bound on the list itself, so the event still goes on to the dialog once it carries the
    // prefix.
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &JVVXMCommandSearchBox::OnItem, this);
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &JVVXMCommandSearchBox::OnItem, this);
}

// Takes a copy of the values and lists them all, whatever the field holds. m_search must be
// rebuilt along with m_values, because one index is used for both. Pointers given out by
// GetValueOfItem are stale afterwards.
void JVVXMCommandSearchBox::SetValues(const CatalogueValueList& values, bool detailed)
{
    m_values = values;
    m_detailed = detailed;
    m_search.clear();
    m_search.reserve(values.size());
    std::vector<size_t> all;
    for (const CatalogueValue& value : values)
    {
        all.push_back(m_search.size());
        m_search.push_back(JVLowerSearchTexts(value));
    }
    // ClearAll drops the columns as well as the rows, so the new ones can be of the other kind.
    m_list->ClearAll();
    MakeColumns();
    ShowValues(all);
}

void JVVXMCommandSearchBox::MakeColumns()
{
    if (m_detailed)
    {
        m_list->AppendColumn("Short");
        m_list->AppendColumn("Script");
        m_list->AppendColumn(_("Description"));
        m_list->AppendColumn("SCPI");
    }
    else
    {
        m_list->AppendColumn(_("YRK"));
        m_list->AppendColumn(_("Channel"));
        m_list->AppendColumn(_("List minimum"));
        m_list->AppendColumn(_("List maximum"));
    }
}

void JVVXMCommandSearchBox::ShowValues(const std::vector<size_t>& indexes)
{
    m_list->Freeze();
    m_list->DeleteAllItems();
    for (size_t index : indexes)
    {
        const CatalogueValue& value = m_values[index];
        const long row = m_list->InsertItem(m_list->GetItemCount(), value.GetShortName());
        if (m_detailed)
        {
            m_list->SetItem(row, 1, value.GetScriptName());
            m_list->SetItem(row, 2, value.GetDescription());
            m_list->SetItem(row, 3, value.GetScpiName());
        }
        else
        {
            // A channel of 0 leaves its cell empty, but a list bound of 0 is a real element and is
            // shown; only negative bounds stay blank.
            if (value.GetSuffix() > 0)
            {
                m_list->SetItem(row, 1, IntToString(value.GetSuffix()));
            }
            if (value.GetListMin() >= 0)
            {
                m_list->SetItem(row, 2, IntToString(value.GetListMin()));
            }
            if (value.GetListMax() >= 0)
            {
                m_list->SetItem(row, 3, IntToString(value.GetListMax()));
            }
        }
        // Rows and indexes differ once a search is on: if values 3 and 7 match, row 1 carries 7.
        m_list->SetItemData(row, static_cast<long>(index));
    }
    const int width = m_detailed ? wxLIST_AUTOSIZE : wxLIST_AUTOSIZE_USEHEADER;
    for (int column = 0; column < m_list->GetColumnCount(); ++column)
    {
        JVFitListColumn(*m_list, column, width);
    }
    m_list->Thaw();
}

const CatalogueValue* JVVXMCommandSearchBox::GetValueOfItem(long item) const
{
    if (item < 0 || item >= m_list->GetItemCount())
    {
        return nullptr;
    }
    const wxUIntPtr index = m_list->GetItemData(item);
    return index < m_values.size() ? &m_values[index] : nullptr;
}

void JVVXMCommandSearchBox::SelectItem(long item)
{
    m_list->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_list->EnsureVisible(item);
}

void JVVXMCommandSearchBox::SelectNext()
{
    // With nothing selected this is -1, so the next item is 0, the first one.
    const long selected = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    const long next = selected + 1;
    // The last item stays selected: there is nothing after it.
    if (next >= m_list->GetItemCount())
    {
        return;
    }
    if (selected >= 0)
    {
        // Deselected by hand so that the old row also gives up the focus before the next one takes
        // it.
        m_list->SetItemState(selected, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    SelectItem(next);
}

// The first match is selected at once, so that Enter or the Add button can follow the typing
// directly. That selection also sends the event that fills the dialog's parameter rows.
void JVVXMCommandSearchBox::OnTextChanged(wxCommandEvent&)
{
    ShowValues(JVFilterValues(m_search, m_kind, m_text->GetValue()));
    if (m_list->GetItemCount() > 0)
    {
        SelectItem(0);
    }
}

void JVVXMCommandSearchBox::OnEnter(wxCommandEvent&)
{
    // May be -1, for which GetValueOfItem gives null and the text stays as typed.
    const long selected = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (m_list->GetItemCount() == 0)
    {
        return;
    }
    if (const CatalogueValue* value = GetValueOfItem(selected))
    {
        // The search stays as it is: the selected value is what the user meant.
        m_text->ChangeValue(value->GetShortName());
    }
    m_list->SetFocus();
}

void JVVXMCommandSearchBox::OnItem(wxListEvent& event)
{
    if (const CatalogueValue* value = GetValueOfItem(event.GetIndex()))
    {
        event.SetString(AddPrefix + value->GetShortName());
    }
    // Without Skip the event would end at this handler and the dialog would never see it.
    event.Skip();
}

} // namespace yrk
