#include "platform/desktop/raisewindow.h"

#include "platform/desktop/windowtitle.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <vector>

namespace yrk
{

namespace
{

class Display_
{
public:
    Display_() : m_display(XOpenDisplay(nullptr)) {}
    ~Display_()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Display_(const Display_&) = delete;
    Display_& operator=(const Display_&) = delete;
    Display* Get() const { return m_display; }

private:
    Display* m_display;
};

// The managed windows a window manager lists, empty without one.
std::vector<Window> ClientList(Display* display)
{
    std::vector<Window> windows;
    const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", True);
    if (list == None)
        return windows;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 65536, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 32)
    {
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        windows.assign(ids, ids + count);
    }
    if (data)
        XFree(data);
    return windows;
}

// Without a window manager the toolkit's top-level windows are the root's children (and, for
// toolkits that wrap them, their children).
void Children(Display* display, Window parent, int depth, std::vector<Window>& out)
{
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
    {
        out.push_back(children[i]);
        if (depth > 1)
            Children(display, children[i], depth - 1, out);
    }
    if (children)
        XFree(children);
}

bool IsMapped(Display* display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// A plug-in's frame adds its number to its name: "Test plug-in (ID: 1001)".
bool TitleMatches(const std::string& shown, const std::string& wanted)
{
    return shown == wanted ||
           (shown.size() > wanted.size() + 2 && shown.compare(0, wanted.size(), wanted) == 0 &&
            shown.compare(wanted.size(), 2, " (") == 0);
}

} // namespace

bool RaiseWindowByTitle(const std::string& title)
{
    Display_ connection;
    Display* display = connection.Get();
    if (display == nullptr || title.empty())
        return false;
    const std::vector<Window> managed = ClientList(display);
    if (!managed.empty())
    {
        for (Window window : managed)
        {
            if (!TitleMatches(XWindowTitle(display, window), title))
                continue;
            // The manager decides about the focus: ask it as a pager would (source 2), so that
            // focus-stealing prevention lets the request through.
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, DefaultRootWindow(display), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &event);
            XRaiseWindow(display, window);
            XSync(display, False);
            return true;
        }
    }
    std::vector<Window> windows;
    Children(display, DefaultRootWindow(display), 2, windows);
    for (Window window : windows)
    {
        if (!IsMapped(display, window) || !TitleMatches(XWindowTitle(display, window), title))
            continue;
        // Without a manager the stacking is ours to change; the keyboard focus follows the
        // pointer's next click, as the toolkit expects (taking it here would leave the
        // toolkit's idea of the focused window behind).
        XRaiseWindow(display, window);
        XSync(display, False);
        return true;
    }
    return false;
}

} // namespace yrk
