// A desktop of the test's own around the real programs: a program started beside them (the
// window manager evilwm), and a connection to the X server that reads what the manager and the
// server say about the windows (the active one, the stacking order, where a window stands), and
// a picture of the screen when the run asks for one.
#pragma once

// Before Xlib: its macros (None, Bool, Status) clash with names of the test framework and the
// toolkit.
#include "tests/controller/app/road/road.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/runprogram.h"
#include "tests/support/xwindows/xwindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace apptest
{

constexpr const char* kWindowManager = "/usr/bin/evilwm";

// A program of the test's own, on the test's display; killed and collected at the end.
class Spawned
{
public:
    explicit Spawned(const std::vector<std::string>& args)
    {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
    }
    ~Spawned()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;
    bool Started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

// A window's rectangle on the screen (root coordinates), without the manager's frame.
struct ScreenRect
{
    int x = 0, y = 0, width = 0, height = 0;
    bool Within(int screenWidth, int screenHeight) const
    {
        return x >= 0 && y >= 0 && x + width <= screenWidth && y + height <= screenHeight;
    }
};

inline std::ostream& operator<<(std::ostream& out, const ScreenRect& r)
{
    return out << r.width << "x" << r.height << " at " << r.x << "," << r.y;
}

class XConnection
{
public:
    explicit XConnection(const std::string& name) : m_x(name), m_display(m_x.Get()) {}
    Display* Get() const { return m_display; }

    // The windows a root property lists (32-bit items); empty when it is not set.
    std::vector<Window> RootWindows(const char* property) const
    {
        std::vector<Window> windows;
        const Atom atom = XInternAtom(m_display, property, False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), atom, 0, 4096, False,
                               XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
            data && format == 32)
        {
            const auto* ids = reinterpret_cast<const unsigned long*>(data);
            windows.assign(ids, ids + count);
        }
        if (data)
            XFree(data);
        return windows;
    }
    Window ActiveWindow() const
    {
        const auto active = RootWindows("_NET_ACTIVE_WINDOW");
        return active.empty() ? None : active.front();
    }
    // Bottom to top: the manager's stacking list when one runs, else the root's mapped
    // children that are top-level windows (menus and tips pass the stacking by, as
    // override-redirect windows).
    std::vector<Window> Stacking(bool managed) const
    {
        if (managed)
            return RootWindows("_NET_CLIENT_LIST_STACKING");
        // A tip or the dialog may go while the root's children are read.
        std::vector<Window> shown;
        for (const yrk::test::XWindowInfo& w : m_x.Children())
            if (w.viewable && !w.overrideRedirect)
                shown.push_back(w.id);
        return shown;
    }
    // Where the window stands on the screen as the server has it now; all 0 when it is gone.
    ScreenRect Rect(Window window) const
    {
        ScreenRect rect;
        XWindowAttributes attributes;
        Window child = None;
        if (XGetWindowAttributes(m_display, window, &attributes) &&
            XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &rect.x,
                                  &rect.y, &child))
        {
            rect.width = attributes.width;
            rect.height = attributes.height;
        }
        return rect;
    }
    // Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
    void RequestClose(Window window) const
    {
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = window;
        close.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &close);
        XFlush(m_display);
    }
    // The screen's size.
    int ScreenWidth() const { return DisplayWidth(m_display, DefaultScreen(m_display)); }
    int ScreenHeight() const { return DisplayHeight(m_display, DefaultScreen(m_display)); }

    // Starts the window manager on this display; true once it announced itself on the root.
    bool StartWindowManager(std::unique_ptr<Spawned>& manager) const
    {
        // The server has only its built-in core fonts; the manager draws nothing but borders.
        manager =
            std::make_unique<Spawned>(std::vector<std::string>{kWindowManager, "-fn", "fixed"});
        return manager->Started() &&
               WaitUntil([&] { return !RootWindows("_NET_SUPPORTING_WM_CHECK").empty(); }, 30);
    }

private:
    yrk::test::XDisplay m_x;
    Display* m_display;
};

// A desktop of the test's own: a private X server made this process's display, a connection
// that reads it and, when asked for, the window manager on it.
struct OwnDesktop
{
    std::unique_ptr<yrk::test::PrivateDisplay> display;
    std::unique_ptr<XConnection> x;
    std::unique_ptr<Spawned> manager;

    // False when the test cannot go on: skipped (xdotool, or the manager asked for, is not
    // installed) or failed.
    bool Start(bool managed = true)
    {
        const auto skip = [](const std::string& program)
        { GTEST_SKIP() << program << " is not installed (scripts/setup installs it)"; };
        if (!std::filesystem::exists("/usr/bin/xdotool"))
        {
            skip("xdotool");
            return false;
        }
        if (managed && !std::filesystem::exists(kWindowManager))
        {
            skip(kWindowManager);
            return false;
        }
        display = std::make_unique<yrk::test::PrivateDisplay>();
        display->UseInThisProcess();
        x = std::make_unique<XConnection>(display->Name());
        EXPECT_NE(x->Get(), nullptr);
        if (!x->Get())
            return false;
        const bool started = !managed || x->StartWindowManager(manager);
        EXPECT_TRUE(started) << kWindowManager;
        return started;
    }
};

// The screen into JUVANO_SCREENSHOT_DIR, when that is set (ImageMagick's import).
inline void Screenshot(const std::string& name)
{
    if (const char* dir = std::getenv("JUVANO_SCREENSHOT_DIR"))
        yrk::test::RunProgram(
            {"/usr/bin/import", "-window", "root", std::string(dir) + "/" + name + ".png"});
}

} // namespace apptest
