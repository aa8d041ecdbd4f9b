#pragma once
// The X windows of a display as a test looks them up: walked over a connection of the test's
// own, where a window that goes while it is read (another test's dialog closing on a shared
// server, a tip, a menu) is left out instead of ending the program. Xlib's default error
// handler ends a program at the first BadWindow, as it ended xdotool's searches and with them
// the tests that waited for a window. Xlib is not included here: its macros (None, Bool,
// Status, Window) clash with the toolkit's and the test framework's names.
#include <string>
#include <vector>

struct _XDisplay;

namespace yrk::test
{

// One window as read when the tree was walked.
struct XWindowInfo
{
    unsigned long id = 0;
    unsigned long parent = 0;
    // The EWMH name in UTF-8, else WM_NAME; empty when it has neither.
    std::string title;
    // Mapped, and every window above it too.
    bool viewable = false;
    // Menus, tips and the like, which pass the window manager by.
    bool overrideRedirect = false;
};

// A connection of the test's own to an X server, closed when it goes.
class XDisplay
{
public:
    // name: ":N"; empty for DISPLAY.
    explicit XDisplay(const std::string& name = "");
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool Ok() const { return m_display != nullptr; }
    _XDisplay* Get() const { return m_display; }

    // The children of a window (0: the root), bottom to top as the server stacks them; windows
    // that go while they are read are left out, and a parent that has gone has none.
    std::vector<XWindowInfo> Children(unsigned long parent = 0) const;
    // Every window below the root, each before its children; with onlyViewable none that is not
    // viewable, nor anything below one (its children cannot be viewable).
    std::vector<XWindowInfo> Tree(bool onlyViewable = false) const;
    // The windows of the tree whose title the pattern finds (an extended regular expression,
    // letter case ignored, as xdotool's "search --name" takes it), viewable ones only when asked.
    std::vector<XWindowInfo> Find(const std::string& pattern, bool onlyViewable = true) const;

private:
    void Walk(unsigned long parent, std::vector<XWindowInfo>& out, bool deep,
              bool onlyViewable) const;

    _XDisplay* m_display = nullptr;
};

// The first window that Find gives, waited for up to timeoutMs: its id in decimal, as xdotool
// and ImageMagick's import take it; empty when none came (or the display cannot be opened).
std::string WaitForXWindow(const std::string& pattern, int timeoutMs = 30000,
                           bool onlyViewable = true, const std::string& display = "");

// The top-level windows without a title of its own that are shown (no menu or tip): GTK's
// question before a file chooser replaces a file is one.
std::vector<unsigned long> UntitledWindows(const XDisplay& x);

// The program that does the same for a shell line (tests/support/xwindows/findwindow.cpp):
//   jvfindwindow [--all] [--timeout MS] PATTERN   prints the id; exit code 1 when none came.
inline const char* FindWindowProgram()
{
    return JUVANO_FIND_WINDOW;
}

} // namespace yrk::test
