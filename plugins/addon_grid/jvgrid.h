// The table plug-in's grid window: a plain grid that also hands a copy of every scroll event it
// receives (scroll bar, wheel, thumb) to its frame, right after scrolling as usual. The keys that
// move through a table (arrows, page up and down, Home, End) move its view as the scroll bar
// does, so the frame hears of them the same way.
#pragma once

#include <wx/grid.h>

#include <vector>

namespace yrk
{

// Every kind of scroll event a user's scrolling makes.
const std::vector<wxEventTypeTag<wxScrollWinEvent>>& JVGridScrollEvents();

// The scroll bar's step that a key without Shift or Alt makes (Ctrl alike): the arrows a line,
// page up and down a page, Home the first row, End the last; false for any other key, which
// the grid handles as usual (Shift with a key still extends the selection).
bool JVGridKeyScroll(int keyCode, bool shift, bool alt, wxEventType* type, int* orientation);

class JVGrid : public wxGrid
{
public:
    JVGrid(wxWindow* parent, wxWindowID id);

    // The vertical position is at its end: the last row is in view as far as the grid can
    // scroll (a grid that needs no scrolling is always at its end).
    bool IsAtEnd() const;
    // The first and last rows that the grid window shows, wholly or in part; -1 when none.
    void GetVisibleRows(int* first, int* last) const;

private:
    void OnScroll(wxScrollWinEvent& event);
    void OnKeyDown(wxKeyEvent& event);
};

} // namespace yrk
