/*
 * Looks up windows by walking an X server's tree over a connection of its own. Children and Tree
 * set the error trap and then let Walk collect the windows; Find filters Tree by title, and
 * WaitForXWindow repeats Find until a window matches or the limit passes. Xlib has one error
 * handler for the whole process, so the trap holds a mutex for as long as its handler is
 * installed.
 */
#include "tests/support/xwindows/xwindows.h"

#include "platform/desktop/windowtitle.h"
#include "tests/support/waitscale.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <regex.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace yrk::test
{

namespace
{

// While a lookup runs, an error about a window that went, or about one that cannot answer that
// request any more (BadMatch, BadDrawable for a window being unmapped), only fails that request;
// every other error, and every error of another connection (the toolkit's own), still goes to
// the handler that was there before.
class VanishedWindowTrap
{
public:
    explicit VanishedWindowTrap(Display* display) : m_lock(Mutex()), m_display(display)
    {
        // Errors of requests sent before the trap are flushed out here and still reach the earlier
        // handler.
        XSync(display, False);
        s_display = display;
        s_previous = XSetErrorHandler(&Handler);
    }
    ~VanishedWindowTrap()
    {
        // Errors still on their way belong to the lookup.
        XSync(m_display, False);
        // The handler is put back before the two statics are cleared, as Handler reads both of
        // them.
        XSetErrorHandler(s_previous);
        s_display = nullptr;
        s_previous = nullptr;
    }
    VanishedWindowTrap(const VanishedWindowTrap&) = delete;
    VanishedWindowTrap& operator=(const VanishedWindowTrap&) = delete;

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static int Handler(Display* display, XErrorEvent* error)
    {
        if (display == s_display &&
            (error->error_code == BadWindow || error->error_code == BadMatch ||
             error->error_code == BadDrawable))
            return 0;
        return s_previous ? s_previous(display, error) : 0;
    }

    // Declared first, so it is locked before the constructor's body touches the statics and
    // released after the destructor's body has restored the handler.
    std::lock_guard<std::mutex> m_lock;
    Display* m_display;
    static inline Display* s_display = nullptr;
    static inline XErrorHandler s_previous = nullptr;
};

} // namespace

XDisplay::XDisplay(const std::string& name)
    : m_display(XOpenDisplay(name.empty() ? nullptr : name.c_str()))
{
}

XDisplay::~XDisplay()
{
    if (m_display)
        XCloseDisplay(m_display);
}

// Sets no trap itself and relies on the caller's. It calls itself, and a second trap on the same
// thread would wait for a mutex that thread already holds.
void XDisplay::Walk(unsigned long parent, std::vector<XWindowInfo>& out, bool deep,
                    bool onlyViewable) const
{
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, parent, &root, &up, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes{};
        // The window may have gone since XQueryTree listed it; it is skipped and the walk goes on
        // with its siblings.
        if (!XGetWindowAttributes(m_display, children[i], &attributes))
            continue;
        // A window that is not viewable has no viewable child: neither its title nor its
        // subtree is read (GTK keeps many such windows).
        if (onlyViewable && attributes.map_state != IsViewable)
            continue;
        XWindowInfo info;
        info.id = children[i];
        info.parent = parent;
        info.title = XWindowTitle(m_display, children[i]);
        info.viewable = attributes.map_state == IsViewable;
        info.overrideRedirect = attributes.override_redirect;
        // Added before the descent, which is what puts each window ahead of its children.
        out.push_back(info);
        if (deep)
            Walk(children[i], out, true, onlyViewable);
    }
    // The list belongs to Xlib and is null for a window without children.
    if (children)
        XFree(children);
}

std::vector<XWindowInfo> XDisplay::Children(unsigned long parent) const
{
    std::vector<XWindowInfo> out;
    if (!m_display)
        return out;
    VanishedWindowTrap trap(m_display);
    Walk(parent ? parent : DefaultRootWindow(m_display), out, false, false);
    return out;
}

std::vector<XWindowInfo> XDisplay::Tree(bool onlyViewable) const
{
    std::vector<XWindowInfo> out;
    if (!m_display)
        return out;
    VanishedWindowTrap trap(m_display);
    Walk(DefaultRootWindow(m_display), out, true, onlyViewable);
    return out;
}

std::vector<XWindowInfo> XDisplay::Find(const std::string& pattern, bool onlyViewable) const
{
    std::vector<XWindowInfo> found;
    regex_t expression;
    // A pattern that does not compile gives an empty result, the same as one that matches nothing.
    // The early return needs no regfree, since there is no compiled expression to free.
    if (regcomp(&expression, pattern.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB) != 0)
        return found;
    for (const XWindowInfo& window : Tree(onlyViewable))
        if ((window.viewable || !onlyViewable) && !window.title.empty() &&
            regexec(&expression, window.title.c_str(), 0, nullptr, 0) == 0)
            found.push_back(window);
    regfree(&expression);
    return found;
}

std::vector<unsigned long> UntitledWindows(const XDisplay& x)
{
    std::vector<unsigned long> found;
    // Only direct children of the root are looked at, so untitled windows inside other windows do
    // not count.
    for (const XWindowInfo& window : x.Children())
        if (window.viewable && !window.overrideRedirect && window.title.empty())
            found.push_back(window.id);
    return found;
}

std::string WaitForXWindow(const std::string& pattern, int timeoutMs, bool onlyViewable,
                           const std::string& display)
{
    // One connection serves all the looks; it is closed on return.
    const XDisplay connection(display);
    if (!connection.Ok())
        return "";
    const auto end = DeadlineIn(std::chrono::milliseconds(timeoutMs));
    for (;;)
    {
        const std::vector<XWindowInfo> found = connection.Find(pattern, onlyViewable);
        // The first match in walk order: among top-level windows the lowest in the stack, not the
        // one on top.
        if (!found.empty())
            return std::to_string(found.front().id);
        // Checked after the lookup, so even a limit of 0 gets one look.
        if (std::chrono::steady_clock::now() >= end)
            return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace yrk::test
