// Bringing another program's window to the front: the desktop's part of the controller
// (a plug-in's window after the value selection closes). Over X11: through the window
// manager's active-window request when one runs (EWMH), else by raising the window and giving
// it the keyboard focus ourselves.
#pragma once

#include <string>

namespace yrk
{

// The first top-level window whose title is `title` (UTF-8), or `title` followed by " (" and
// more (a plug-in's frame adds its number), is raised and made the active window; false when
// there is no display or no such window.
bool RaiseWindowByTitle(const std::string& title);

} // namespace yrk
