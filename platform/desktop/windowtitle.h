// The title of an X window as a desktop shows it, for the raise of another program's window and
// for the tests that look windows up.
#pragma once

#include <string>

struct _XDisplay;

namespace yrk
{

// The EWMH name in UTF-8 first, the old WM_NAME as the fallback; empty when the window has
// neither (or has gone: the caller's error handler decides what a vanished window does).
std::string XWindowTitle(_XDisplay* display, unsigned long window);

} // namespace yrk
