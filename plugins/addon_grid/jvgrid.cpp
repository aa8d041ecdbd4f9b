#include "plugins/addon_grid/jvgrid.h"

namespace yrk
{

const std::vector<wxEventTypeTag<wxScrollWinEvent>>& JVGridScrollEvents()
{
    static const std::vector<wxEventTypeTag<wxScrollWinEvent>> types = {
        wxEVT_SCROLLWIN_TOP,        wxEVT_SCROLLWIN_BOTTOM,      wxEVT_SCROLLWIN_LINEUP,
        wxEVT_SCROLLWIN_LINEDOWN,   wxEVT_SCROLLWIN_PAGEUP,      wxEVT_SCROLLWIN_PAGEDOWN,
        wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE};
    return types;
}

JVGrid::JVGrid(wxWindow* parent, wxWindowID id)
    : wxGrid(parent, id, wxDefaultPosition, wxDefaultSize)
{
    for (const auto& type : JVGridScrollEvents())
        Bind(type, &JVGrid::OnScroll, this);
}

void JVGrid::OnScroll(wxScrollWinEvent& event)
{
    // Scrolled here, as the grid would scroll, and the frame told at once: it then finds the
    // position this event gave, before any refresh tick appends rows or follows the end.
    HandleOnScroll(event);
    event.Skip(false);
    if (wxWindow* parent = GetParent())
    {
        wxScrollWinEvent copy(event);
        parent->GetEventHandler()->ProcessEvent(copy);
    }
}

bool JVGrid::IsAtEnd() const
{
    const int range = GetScrollRange(wxVERTICAL);
    if (range <= 0)
        return true;
    return GetScrollPos(wxVERTICAL) + GetScrollThumb(wxVERTICAL) >= range;
}

void JVGrid::GetVisibleRows(int* first, int* last) const
{
    *first = *last = -1;
    const int rows = GetNumberRows();
    const wxWindow* window = GetGridWindow();
    if (rows <= 0 || !window)
        return;
    const wxSize size = window->GetClientSize();
    if (size.y <= 0)
        return;
    int x = 0, top = 0, bottom = 0;
    CalcUnscrolledPosition(0, 0, &x, &top);
    CalcUnscrolledPosition(0, size.y - 1, &x, &bottom);
    *first = YToRow(top, true);
    *last = YToRow(bottom, true);
    if (*first < 0)
        *first = -1, *last = -1;
    else if (*last < 0)
        *last = rows - 1;
}

} // namespace yrk
