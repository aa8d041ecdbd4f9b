// One page of the value selection: a search field over a list of the values on offer. Kind 0
// finds values by the beginning of their name, kind 1 by any part of their name, script name,
// description or SCPI name.
#pragma once

#include <wx/panel.h>

#include <vector>

#include "controller/app/gui/values/jvvalueselection.h"
#include "controller/device/commands/valuecatalogue.h"

class wxListCtrl;
class wxListEvent;
class wxTextCtrl;

namespace yrk
{

class JVVXMCommandSearchBox : public wxPanel
{
public:
    // The text the box gives every item event before it goes on to the dialog, followed by the
    // value's name; it tells the dialog the event comes from a search list.
    static constexpr const char* AddPrefix = "add_";

    JVVXMCommandSearchBox(wxWindow* parent, int searchKind);

    // detailed: the values come from the instrument (name, script name, description and SCPI
    // columns); otherwise from a recording (name, channel and list columns).
    void SetValues(const CatalogueValueList& values, bool detailed);
    // Moves the selection to the item after the selected one.
    void SelectNext();

    // The value an item of the list shows; null for an item that is not there.
    const CatalogueValue* GetValueOfItem(long item) const;
    const CatalogueValueList& GetValues() const { return m_values; }
    int GetSearchKind() const { return m_kind; }
    bool IsDetailed() const { return m_detailed; }
    wxTextCtrl* GetSearchField() const { return m_text; }
    wxListCtrl* GetList() const { return m_list; }

protected:
    wxSize DoGetBestSize() const override { return wxSize(600, 500); }

private:
    void MakeColumns();
    void ShowValues(const std::vector<size_t>& indexes);
    void SelectItem(long item);
    void OnTextChanged(wxCommandEvent& event);
    void OnEnter(wxCommandEvent& event);
    void OnItem(wxListEvent& event);

    wxTextCtrl* m_text;
    wxListCtrl* m_list;
    const int m_kind;
    bool m_detailed = true;
    CatalogueValueList m_values;
    std::vector<JVValueSearchTexts> m_search;
};

} // namespace yrk
