// The picker the sampling pages share: every value on the left, the chosen ones on the right,
// moved by a double-click. A change the user makes reaches the parent at once as a
// wxEVT_COMMAND_ENTER command event with the panel's identifier.
#pragma once

#include <wx/panel.h>

#include "controller/recording/sampling/valueselection.h"

#include <vector>

class wxListBox;

namespace yrk
{

class JVValueSelectionPanel : public wxPanel
{
public:
    JVValueSelectionPanel(wxWindow* parent, wxWindowID id = wxID_ANY,
                          const wxPoint& pos = wxDefaultPosition,
                          const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                          const wxString& name = "valueselectionpanel");

    // New names; what can be kept of the selection stays. Sends no change event.
    void SetValues(const wxArrayString& names, int maxPerValue = 1);
    // Adds every offered value of these names. Sends no change event.
    void SelectValues(const wxArrayString& names);
    const std::vector<unsigned>& GetSelectedIndices() const { return m_selection.GetSelected(); }
    // The entries of `offered` (in the order of the names given to SetValues) that are chosen,
    // in the order they were chosen.
    template <class T> std::vector<T> Chosen(const std::vector<T>& offered) const
    {
        std::vector<T> chosen;
        for (unsigned index : GetSelectedIndices())
        {
            if (index < offered.size())
            {
                chosen.push_back(offered[index]);
            }
        }
        return chosen;
    }

    wxListBox* GetAvailableList() const { return m_available; }
    wxListBox* GetSelectedList() const { return m_chosen; }

private:
    void OnAdd(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void ShowSelection();

    wxListBox* m_available;
    wxListBox* m_chosen;
    ValueSelection m_selection;
};

} // namespace yrk
