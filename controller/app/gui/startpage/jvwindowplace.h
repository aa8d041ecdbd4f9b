// Where the main window stands on the screen as its contents need more room and as a project
// gives it a place: always within the screen's work area, so that its status bar with the mode
// and the clock stays in sight.
#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;
class wxWindow;

namespace yrk
{

// The work area (the screen without the desktop's panels) of the display the window is on, or
// of the first display when it is on none yet.
wxRect JVWorkAreaOf(const wxWindow& window);

// After the window's contents changed what they need: its minimum size becomes what its sizer
// needs (at most the work area), and a window now smaller than that grows to it, moved as far
// as it takes to stay within the work area. A window large enough keeps its size and place.
void JVFitToContents(wxTopLevelWindow& window);

// The position and size the window is to take (a project's), within the work area and never
// below what its contents need.
void JVPlaceWindow(wxTopLevelWindow& window, const wxRect& wanted);

} // namespace yrk
