// The table plug-in's grid window: a plain grid that also hands a copy of every scroll event it
// receives (scroll bar, wheel, thumb) to its frame, right after scrolling as usual.
#pragma once

#include <wx/grid.h>

#include <vector>

namespace yrk
{

// Every kind of scroll event a user's scrolling makes.
const std::vector<wxEventTypeTag<wxScrollWinEvent>>& JVGridScrollEvents();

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
};

} // namespace yrk
