// A list of measuring-value requests, one row each: name, channel, list range and unit. The rows
// are read from a vector the list does not own, so a new set of requests costs no copy.
#pragma once

#include <wx/listctrl.h>

#include <vector>

#include "src/common/jvcommon.h"

namespace yrk
{

// Sizes a report list's column as asked (wxLIST_AUTOSIZE by its contents,
// wxLIST_AUTOSIZE_USEHEADER by its heading, or a width in pixels), and then never narrower than
// its heading: an empty list sized by its contents cut "Value" to "Va".
void JVFitListColumn(wxListCtrl& list, int column, int autosize);

class JVRqListCtrl : public wxListCtrl
{
public:
    enum Column
    {
        ValueColumn,
        ChannelColumn,
        ListColumn,
        UnitColumn,
        ColumnCount
    };

    // The vector must outlive the list or be replaced with SetRequests.
    JVRqListCtrl(wxWindow* parent, wxWindowID id, const std::vector<JVRq>* requests);

    void SetRequests(const std::vector<JVRq>* requests);
    const std::vector<JVRq>* GetRequests() const { return m_requests; }

    // Added to the row number when a row's request is looked up.
    void SetFirstIndex(int first) { m_firstIndex = first; }
    int GetFirstIndex() const { return m_firstIndex; }

    wxString OnGetItemText(long item, long column) const override;

private:
    void SizeColumns();

    const std::vector<JVRq>* m_requests;
    int m_firstIndex = 0;
    int m_count = 0;
};

} // namespace yrk
