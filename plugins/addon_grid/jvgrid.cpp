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

bool JVGridKeyScroll(int keyCode, bool shift, bool alt, wxEventType* type, int* orientation)
{
    static const struct
    {
        int key;
        wxEventType type;
        int orientation;
    } keys[] = {{WXK_UP, wxEVT_SCROLLWIN_LINEUP, wxVERTICAL},
                {WXK_NUMPAD_UP, wxEVT_SCROLLWIN_LINEUP, wxVERTICAL},
                {WXK_DOWN, wxEVT_SCROLLWIN_LINEDOWN, wxVERTICAL},
                {WXK_NUMPAD_DOWN, wxEVT_SCROLLWIN_LINEDOWN, wxVERTICAL},
                {WXK_PAGEUP, wxEVT_SCROLLWIN_PAGEUP, wxVERTICAL},
                {WXK_NUMPAD_PAGEUP, wxEVT_SCROLLWIN_PAGEUP, wxVERTICAL},
                {WXK_PAGEDOWN, wxEVT_SCROLLWIN_PAGEDOWN, wxVERTICAL},
                {WXK_NUMPAD_PAGEDOWN, wxEVT_SCROLLWIN_PAGEDOWN, wxVERTICAL},
                {WXK_HOME, wxEVT_SCROLLWIN_TOP, wxVERTICAL},
                {WXK_NUMPAD_HOME, wxEVT_SCROLLWIN_TOP, wxVERTICAL},
                {WXK_END, wxEVT_SCROLLWIN_BOTTOM, wxVERTICAL},
                {WXK_NUMPAD_END, wxEVT_SCROLLWIN_BOTTOM, wxVERTICAL},
                {WXK_LEFT, wxEVT_SCROLLWIN_LINEUP, wxHORIZONTAL},
                {WXK_NUMPAD_LEFT, wxEVT_SCROLLWIN_LINEUP, wxHORIZONTAL},
                {WXK_RIGHT, wxEVT_SCROLLWIN_LINEDOWN, wxHORIZONTAL},
                {WXK_NUMPAD_RIGHT, wxEVT_SCROLLWIN_LINEDOWN, wxHORIZONTAL}};
    if (shift || alt)
        return false;
    for (const auto& k : keys)
        if (k.key == keyCode)
        {
            *type = k.type;
            *orientation = k.orientation;
            return true;
        }
    return false;
}

JVGrid::JVGrid(wxWindow* parent, wxWindowID id)
    : wxGrid(parent, id, wxDefaultPosition, wxDefaultSize)
{
    for (const auto& type : JVGridScrollEvents())
        Bind(type, &JVGrid::OnScroll, this);
    // A line of the scroll bar, the wheel and the arrow keys is a row (no row can be resized):
    // the view then always begins with a whole row.
    SetScrollLineY(GetDefaultRowSize());
    // Before the grid's own key handling, which moves the cell cursor and brings it into view:
    // in a live table the cursor stays on an early row while the view follows the newest, so
    // End (the cursor's row, last column) jumped to the top and Page Up on row 0 did nothing.
    Bind(wxEVT_KEY_DOWN, &JVGrid::OnKeyDown, this);
}

void JVGrid::OnKeyDown(wxKeyEvent& event)
{
    wxEventType type = wxEVT_NULL;
    int orientation = wxVERTICAL;
    if (!JVGridKeyScroll(event.GetKeyCode(), event.ShiftDown(), event.AltDown(), &type,
                         &orientation))
    {
        event.Skip();
        return;
    }
    wxScrollWinEvent scroll(type, 0, orientation);
    scroll.SetEventObject(this);
    GetEventHandler()->ProcessEvent(scroll);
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
