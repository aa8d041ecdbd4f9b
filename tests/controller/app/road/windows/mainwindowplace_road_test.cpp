// Where the real controller's main window stands on a desktop of the test's own (Xvfb 1280 by
// 1024, the window manager evilwm), read from the X server: it stays on the screen with its
// status bar (the mode and the clock) when the device search's results make it taller, it takes
// a project's place and size both when the project is named on the command line and when it is
// opened from the menu (and grows within the screen when the project's collapsed plug-in panel
// is expanded), and at its default size, in English and in German, its tool bar is as wide as
// its tools side by side, so that none (the last are Start and Stop) hides behind the bar's
// overflow arrow.
#include "tests/controller/app/road/desktop.h"

#include "controller/app/core/project/jvproject.h"
#include "tests/support/privatedisplay.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

using namespace apptest;

namespace
{

// A rectangle the controller noted for a door line ("where statusBar: x y w h text"), the
// answer to this question and not an earlier one; width 0 when none came.
ScreenRect Noted(ControlledApp& run, const std::string& line, const std::string& head)
{
    const size_t earlier = Occurrences(run.app->Messages(), head);
    run.Command(line);
    ScreenRect rect;
    WaitUntil(
        [&]
        {
            const std::string all = run.app->Messages();
            if (Occurrences(all, head) <= earlier)
                return false;
            std::istringstream in(all.substr(all.rfind(head) + head.size()));
            in >> rect.x >> rect.y >> rect.width >> rect.height;
            return true;
        },
        30);
    return rect;
}

class MainWindowPlace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (m_desktop.Start())
            m_x = m_desktop.x.get();
    }

    // The controller's main window (its X id), once it is on the screen.
    Window MainWindow() const
    {
        const std::string id = yrk::test::WaitForXWindow("^Juvano 1\\.");
        return id.empty() ? None : std::stoul(id);
    }
    bool OnScreen(const ScreenRect& r) const
    {
        return r.width > 0 && r.Within(m_x->ScreenWidth(), m_x->ScreenHeight());
    }
    // The window's place once it holds the condition and has stopped moving: the toolkit sizes
    // the window again when the manager's frame extents arrive, which on a busy machine can be
    // well after the first placing. Unchanged for a second counts as settled.
    ScreenRect Settled(Window window, const std::function<bool(const ScreenRect&)>& condition,
                       int seconds) const
    {
        ScreenRect last = m_x->Rect(window);
        auto since = std::chrono::steady_clock::now();
        WaitUntil(
            [&]
            {
                const ScreenRect now = m_x->Rect(window);
                if (!SameRect(now, last) || !condition(now))
                {
                    last = now;
                    since = std::chrono::steady_clock::now();
                    return false;
                }
                return std::chrono::steady_clock::now() - since >= std::chrono::seconds(1);
            },
            seconds);
        return last;
    }
    static bool SameRect(const ScreenRect& a, const ScreenRect& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }

    OwnDesktop m_desktop;
    XConnection* m_x = nullptr;
    EmptyPluginFolder m_noPlugins;
};

} // namespace

TEST_F(MainWindowPlace, StaysOnTheScreenWhenTheDeviceSearchShowsItsResults)
{
    yrk::test::SimProcess sim(yrk::test::SimOptions{});
    ControlledApp run("placesearch", {},
                      m_noPlugins.Settings() + "[device]\nports=" + sim.Link() + "\n");
    ASSERT_TRUE(run.app->WaitForMessage("started")) << run.app->Messages();
    const Window main = MainWindow();
    ASSERT_NE(main, Window(None));
    ASSERT_TRUE(WaitUntil([&] { return OnScreen(m_x->Rect(main)); }, 30)) << m_x->Rect(main);
    const ScreenRect before = m_x->Rect(main);

    // "Search for devices": the results list opens below the device view, and the simulator
    // is found and connected.
    run.Command("menu 1021");
    ASSERT_TRUE(run.app->WaitForMessage("connected VXM240", 120)) << run.app->Messages();
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            const ScreenRect now = m_x->Rect(main);
            return now.height > before.height && OnScreen(now);
        },
        20))
        << "before the search " << before << ", after it " << m_x->Rect(main);
    const ScreenRect bar = Noted(run, "where statusBar", "where statusBar: ");
    EXPECT_TRUE(OnScreen(bar)) << "the status bar " << bar;
    Screenshot("mainwindow_after_search");
}

TEST_F(MainWindowPlace, TakesTheProjectsPlaceFromTheCommandLineAsFromTheMenu)
{
    // A project without instrument or plug-ins whose window stood at 40,30, 720 by 420, with
    // the plug-in panel collapsed (it needs less room then).
    const std::string project = m_noPlugins.path + "/placed.jvp";
    {
        yrk::JVProject placed;
        placed.SetGeometry(wxRect(40, 30, 720, 420));
        placed.SetPluginsExpanded(false);
        ASSERT_TRUE(placed.Save(wxString::FromUTF8(project)));
    }
    // Within the window manager's frame (evilwm's border) of the place and size saved.
    auto atProjectsPlace = [](const ScreenRect& r)
    {
        return std::abs(r.x - 40) <= 4 && std::abs(r.y - 30) <= 4 && std::abs(r.width - 720) <= 8 &&
               std::abs(r.height - 420) <= 8;
    };

    ScreenRect fromCommandLine, fromMenu;
    {
        ControlledApp run("placeline", {}, m_noPlugins.Settings(), {project});
        ASSERT_TRUE(run.app->WaitForMessage("open project " + project)) << run.app->Messages();
        const Window main = MainWindow();
        ASSERT_NE(main, Window(None));
        fromCommandLine = Settled(main, atProjectsPlace, 20);
        EXPECT_TRUE(atProjectsPlace(fromCommandLine))
            << "named on the command line: " << fromCommandLine;
        Screenshot("mainwindow_project_command_line");
    }
    {
        ControlledApp run("placemenu", {}, m_noPlugins.Settings());
        ASSERT_TRUE(run.app->WaitForMessage("started")) << run.app->Messages();
        const Window main = MainWindow();
        ASSERT_NE(main, Window(None));
        // At its default size, with the plug-in panel expanded.
        ASSERT_TRUE(WaitUntil([&] { return OnScreen(m_x->Rect(main)); }, 30)) << m_x->Rect(main);
        const ScreenRect atStart = m_x->Rect(main);
        // "Open project", the file dialog answered with the project.
        run.Command("file " + project);
        run.Command("menu 1004");
        ASSERT_TRUE(run.app->WaitForMessage("open project " + project)) << run.app->Messages();
        fromMenu = Settled(main, atProjectsPlace, 20);
        EXPECT_TRUE(atProjectsPlace(fromMenu)) << "opened from the menu: " << fromMenu;

        // The plug-in panel expanded by a click on its header: the window grows to the height
        // an expanded panel needs, so that the panel is not squeezed into the project's height,
        // and stays on the screen.
        const std::string head = "pluginpanel expanded=0 header=";
        const size_t earlier = Occurrences(run.app->Messages(), head);
        run.Command("pluginpanel");
        ASSERT_TRUE(WaitUntil([&] { return Occurrences(run.app->Messages(), head) > earlier; }, 30))
            << run.app->Messages();
        const std::string all = run.app->Messages();
        ScreenRect header;
        std::istringstream(all.substr(all.rfind(head) + head.size())) >> header.x >> header.y >>
            header.width >> header.height;
        Xdotool({"mousemove", std::to_string(header.x + 40),
                 std::to_string(header.y + header.height / 2), "click", "1"});
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                const ScreenRect now = m_x->Rect(main);
                return now.height >= atStart.height && OnScreen(now);
            },
            20))
            << "at the start " << atStart << ", after the panel was expanded " << m_x->Rect(main);
        Screenshot("mainwindow_project_expanded");
    }
    EXPECT_EQ(fromCommandLine.x, fromMenu.x);
    EXPECT_EQ(fromCommandLine.y, fromMenu.y);
    EXPECT_EQ(fromCommandLine.width, fromMenu.width);
    EXPECT_EQ(fromCommandLine.height, fromMenu.height);
}

TEST_F(MainWindowPlace, ShowsEveryToolOfTheToolBarAtItsDefaultSize)
{
    for (const char* language : {"en", "de"})
    {
        SCOPED_TRACE(language);
        ControlledApp run("placetools", {}, m_noPlugins.Settings(), {"-l", language});
        ASSERT_TRUE(run.app->WaitForMessage("started")) << run.app->Messages();
        const Window main = MainWindow();
        ASSERT_NE(main, Window(None));
        ASSERT_TRUE(WaitUntil([&] { return OnScreen(m_x->Rect(main)); }, 30)) << m_x->Rect(main);
        // Quit, New, Open, Save, the four recording tools, Start and Stop, and three separators.
        const std::string head = "toolbar width=";
        std::string noted;
        const size_t earlier = Occurrences(run.app->Messages(), head);
        run.Command("toolbar");
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                const std::string all = run.app->Messages();
                if (Occurrences(all, head) <= earlier)
                    return false;
                const size_t at = all.rfind(head);
                noted = all.substr(at, all.find('\n', at) - at);
                return true;
            },
            30));
        int width = 0, needed = 0, tools = 0;
        ASSERT_EQ(std::sscanf(noted.c_str(), "toolbar width=%d needed=%d tools=%d", &width, &needed,
                              &tools),
                  3)
            << noted;
        EXPECT_EQ(tools, 13) << noted;
        EXPECT_GE(width, needed) << noted << "\nthe window " << m_x->Rect(main);
        Screenshot(std::string("mainwindow_default_") + language);
    }
}
