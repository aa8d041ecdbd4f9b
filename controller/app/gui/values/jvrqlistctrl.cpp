#include "controller/app/gui/values/jvrqlistctrl.h"

#include <wx/intl.h>

#include <algorithm>

namespace yrk
{

namespace
{

int CountOf(const std::vector<JVRq>* requests)
{
    return requests ? static_cast<int>(requests->size()) : 0;
}

// The header draws its text 5 pixels in from either edge (the renderer's label margin) and puts
// an ellipsis in place of what does not fit; a few pixels more for a heavier header font.
constexpr int kHeadingMargin = 2 * 5 + 6;

// A cell's text stands 4 pixels in from either edge, and the toolkit's own sizing by contents
// adds a little slack to that.
constexpr int kCellMargin = 10;

} // namespace

void JVFitListColumn(wxListCtrl& list, int column, int autosize)
{
    list.SetColumnWidth(column, autosize);
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    if (!list.GetColumn(column, heading))
    {
        return;
    }
    const int needed = list.GetTextExtent(heading.GetText()).GetWidth() + kHeadingMargin;
    if (list.GetColumnWidth(column) < needed)
    {
        list.SetColumnWidth(column, needed);
    }
}

JVRqListCtrl::JVRqListCtrl(wxWindow* parent, wxWindowID id, const std::vector<JVRq>* requests)
    : wxListCtrl(parent, id, wxDefaultPosition, wxSize(200, 240),
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SORT_DESCENDING, wxDefaultValidator, "listCtrl"),
      m_requests(requests), m_count(CountOf(requests))
{
    SetItemCount(m_count);
    AppendColumn(_("Value"));
    AppendColumn(_("Channel"));
    AppendColumn(_("List"));
    AppendColumn(_("Unit"));
    SizeColumns();
}

void JVRqListCtrl::SizeColumns()
{
    // Measured here from the rows' own texts: the toolkit's sizing by contents does not see the
    // rows of a virtual list, and "UTRMS" was left at the heading's width as "UTR...".
    for (int column = ValueColumn; column < ColumnCount; ++column)
    {
        int widest = 0;
        for (long row = 0; row < m_count; ++row)
        {
            widest = std::max(widest, GetTextExtent(OnGetItemText(row, column)).GetWidth());
        }
        JVFitListColumn(*this, column, widest + kCellMargin);
    }
}

void JVRqListCtrl::SetRequests(const std::vector<JVRq>* requests)
{
    Freeze();
    m_requests = requests;
    m_count = CountOf(requests);
    SetItemCount(m_count);
    if (m_count > 0)
    {
        RefreshItems(0, m_count - 1);
    }
    SizeColumns();
    Refresh();
    Thaw();
}

wxString JVRqListCtrl::OnGetItemText(long item, long column) const
{
    const long index = item + m_firstIndex;
    // A repaint may still ask for a row of the previous, longer set of requests.
    if (!m_requests || index < 0 || index >= static_cast<long>(m_requests->size()))
    {
        return wxString();
    }
    const JVRq& request = (*m_requests)[static_cast<size_t>(index)];
    switch (column)
    {
    case ValueColumn:
        return request.GetName();
    case ChannelColumn:
        return request.GetChannel() >= 1 ? IntToString(request.GetChannel()) : wxString();
    case ListColumn:
        return request.GetMinList() >= 0
                   ? wxString(FormatC("%i:%i", request.GetMinList(), request.GetMaxList()))
                   : wxString();
    case UnitColumn:
        return request.GetUnit();
    default:
        return "Error!";
    }
}

} // namespace yrk
