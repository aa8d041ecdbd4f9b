// A plug-in program asks the real controller, connected to the simulator, to let the user choose
// its values: the controller's value selection opens for it, real double-clicks on its list add
// values, its OK button closes it, the plug-in receives what was chosen, and its window is back
// in front of the controller's. On an X server of the test's own, once with a window manager
// (the active window and the manager's stacking order, as a desktop has them) and once without
// (the server's own stacking order, which then nobody but the programs changes). After "Search for
// devices" the selection offers the variables of the instrument's script.
#include "tests/controller/app/road/road.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/runprogram.h"
#include "tests/support/xwindows/xwindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

using namespace apptest;

extern char** environ;

namespace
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

private:
    yrk::test::XDisplay m_x;
    Display* m_display;
};

// "where <what>: x y w h text" from the controller's notes: the rectangle (x -1 when the
// controller has no such control shown) and the text.
struct Spot
{
    int x = -1, y = -1, width = 0, height = 0;
    std::string text;
    // A point `into` pixels from the left edge (at most halfway), at half the height.
    std::vector<std::string> Point(int into) const
    {
        return {std::to_string(x + std::min(into, width / 2)), std::to_string(y + height / 2)};
    }
};

// send: writes a line for the controller's door.
Spot WhereIn(AppProcess& app, const std::function<void(const std::string&)>& send,
             const std::string& what)
{
    const std::string head = "where " + what + ": ";
    const size_t before = Occurrences(app.Messages(), head);
    send("where " + what);
    Spot spot;
    WaitUntil(
        [&]
        {
            const std::string all = app.Messages();
            if (Occurrences(all, head) <= before)
                return false;
            const size_t at = all.rfind(head);
            if (at == std::string::npos)
                return false;
            std::istringstream in(
                all.substr(at + head.size(), all.find('\n', at) - at - head.size()));
            Spot read;
            if (!(in >> read.x >> read.y >> read.width >> read.height))
                return true; // "none"
            spot = read;
            in >> std::ws;
            std::getline(in, spot.text);
            return true;
        },
        30);
    return spot;
}

Spot Where(Road& road, const std::string& what)
{
    return WhereIn(
        road.App(), [&road](const std::string& line) { road.Command(line); }, what);
}

// The names of the values the plug-in holds after the last change it was told of.
std::set<std::string> HeldNames(const TestPlugin& plugin)
{
    std::set<std::string> names;
    for (const RoadColumn& column : ColumnsOf(plugin.Lines()))
        names.insert(column.name);
    return names;
}

bool Visible(const std::string& pattern)
{
    return !yrk::test::XDisplay().Find(pattern).empty();
}

struct SelectionCase
{
    const char* name;
    bool windowManager;
};

void PrintTo(const SelectionCase& c, std::ostream* out)
{
    *out << c.name;
}

// The screen into JUVANO_SCREENSHOT_DIR, when that is set (ImageMagick's import).
void Screenshot(const std::string& name)
{
    if (const char* dir = std::getenv("JUVANO_SCREENSHOT_DIR"))
        yrk::test::RunProgram(
            {"/usr/bin/import", "-window", "root", std::string(dir) + "/" + name + ".png"});
}

class PluginValueSelection : public ::testing::TestWithParam<SelectionCase>
{
};

} // namespace

TEST_P(PluginValueSelection, ChosenByDoubleClicksReachThePluginWhoseWindowComesBackOnTop)
{
    const bool managed = GetParam().windowManager;
    if (!std::filesystem::exists("/usr/bin/xdotool"))
        GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
    if (managed && !std::filesystem::exists(kWindowManager))
        GTEST_SKIP() << kWindowManager << " is not installed (scripts/setup installs evilwm)";
    yrk::test::PrivateDisplay display;
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    XConnection x(display.Name());
    ASSERT_NE(x.Get(), nullptr);
    std::unique_ptr<Spawned> manager;
    if (managed)
    {
        // The server has only its built-in core fonts; the manager draws nothing but borders.
        manager =
            std::make_unique<Spawned>(std::vector<std::string>{kWindowManager, "-fn", "fixed"});
        ASSERT_TRUE(manager->Started());
        // A manager that runs announces itself on the root window.
        ASSERT_TRUE(
            WaitUntil([&] { return !x.RootWindows("_NET_SUPPORTING_WM_CHECK").empty(); }, 30));
    }

    Road road("valsel", {"JUVANO_TEST_VALUE_SELECTION=show"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin::Options options;
    options.select = true;
    TestPlugin& plugin = road.AddPlugin(options);
    ASSERT_TRUE(plugin.WaitFor("event registered ")) << road.Report();
    const std::string text = plugin.Text();
    const size_t at = text.find("event registered ") + 17;
    const std::string serial = text.substr(at, text.find(' ', at) - at);
    ASSERT_TRUE(road.App().WaitForMessage("select values " + serial + " max=0")) << road.Report();

    const std::string dialog = yrk::test::WaitForXWindow("^Select values for plugin ");
    EXPECT_EQ(Xdotool({"getwindowname", dialog}),
              "Select values for plugin Test plug-in (ID: " + serial + ")");
    const std::string own = yrk::test::WaitForXWindow("^Test plug-in \\(ID: ");
    const std::string controller = yrk::test::WaitForXWindow("^Juvano ");
    ASSERT_FALSE(own.empty());
    ASSERT_FALSE(controller.empty());
    // The user had the controller in front of the plug-in before the selection came up: only
    // the raise after it brings the plug-in forward again.
    Xdotool({"windowraise", controller});
    Xdotool({"windowraise", dialog});

    // Two values chosen by double-clicks on the first two rows of the list shown.
    std::set<std::string> chosen;
    for (int row = 0; row < 2; ++row)
    {
        const Spot spot = Where(road, "listCtrl " + std::to_string(row));
        ASSERT_GE(spot.x, 0) << road.Report();
        ASSERT_FALSE(spot.text.empty());
        chosen.insert(spot.text);
        // The server carries out the move before the clicks sent after it on the same
        // connection; waiting for the move (--sync) would wait long when the pointer is there.
        // Each double-click aims at another point: two at one point in quick succession are
        // one double-click and a triple-click's rest to the toolkit.
        const auto point = spot.Point(30 + 80 * row);
        Xdotool({"mousemove", point[0], point[1], "click", "--repeat", "2", "--delay", "80", "1"});
        ASSERT_TRUE(WaitUntil([&] { return HeldNames(plugin).count(spot.text) == 1; }, 30))
            << spot.text << " not received\n"
            << road.Report();
    }
    EXPECT_EQ(HeldNames(plugin), chosen);
    Screenshot(std::string("valueselection_chosen_") + GetParam().name);

    const Spot ok = Where(road, "ok");
    ASSERT_GE(ok.x, 0) << road.Report();
    const auto okPoint = ok.Point(ok.width / 2);
    Xdotool({"mousemove", okPoint[0], okPoint[1], "click", "1"});
    ASSERT_TRUE(WaitUntil([] { return !Visible("^Select values for plugin "); }, 30));
    ASSERT_TRUE(road.App().WaitForMessage("raised Test plug-in (ID: " + serial + ") 1"))
        << road.Report();

    const Window pluginWindow = std::stoul(own);
    auto onTop = [&]
    {
        const auto stacking = x.Stacking(managed);
        return !stacking.empty() && stacking.back() == pluginWindow &&
               (!managed || x.ActiveWindow() == pluginWindow);
    };
    EXPECT_TRUE(WaitUntil(onTop, 30))
        << "top " << (x.Stacking(managed).empty() ? 0 : x.Stacking(managed).back()) << ", active "
        << x.ActiveWindow() << ", plug-in " << pluginWindow << ", controller " << controller;
    Screenshot(std::string("valueselection_closed_") + GetParam().name);
    EXPECT_EQ(HeldNames(plugin), chosen) << "closing the selection keeps what was chosen";
}

INSTANTIATE_TEST_SUITE_P(Desktops, PluginValueSelection,
                         ::testing::Values(SelectionCase{"WindowManager", true},
                                           SelectionCase{"NoWindowManager", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// "Search for devices" finds the simulator on the port the settings name and connects it; a
// plug-in's "Request value" then offers the variables of the instrument's own script (its
// factory script's EFF and PLOSS), right after the date and time values.
TEST(PluginValueSelectionAfterSearch, OffersTheScriptsVariables)
{
    yrk::test::PrivateDisplay display;
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    yrk::test::SimOptions options;
    options.args = {"--deterministic"};
    yrk::test::SimProcess sim(options);
    ControlledApp run("valsearch",
                      {"JUVANO_TEST_VALUE_SELECTION=show", "JUVANO_TEST_CHOICE=cancel"},
                      "[device]\nports=" + sim.Link() + "\n");
    AppProcess& app = *run.app;
    const uint16_t port = ServerPort(app);
    ASSERT_NE(port, 0) << app.Messages();
    run.Command("menu 1021");
    ASSERT_TRUE(app.WaitForMessage("connected VXM240", 120)) << app.Messages();

    TestPlugin::Options asking;
    asking.select = true;
    TestPlugin plugin(port, run.home, run.shm, run.home + "/journal.txt", asking);
    ASSERT_TRUE(plugin.WaitFor("event registered ")) << plugin.Text() << app.Messages();
    ASSERT_TRUE(app.WaitForMessage("select values ")) << app.Messages();
    ASSERT_FALSE(yrk::test::WaitForXWindow("^Select values for plugin ").empty());

    std::vector<std::string> rows;
    for (int row = 0; row < 6; ++row)
    {
        const Spot spot = WhereIn(
            app, [&run](const std::string& line) { run.Command(line); },
            "listCtrl " + std::to_string(row));
        if (spot.x < 0)
            break;
        rows.push_back(spot.text);
    }
    const std::vector<std::string> first = {"DATE_MS", "TIME_MS", "EFF", "PLOSS"};
    ASSERT_GE(rows.size(), first.size()) << app.Messages();
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + long(first.size())), first)
        << ::testing::PrintToString(rows) << "\n"
        << app.Messages();

    const Spot ok = WhereIn(
        app, [&run](const std::string& line) { run.Command(line); }, "ok");
    ASSERT_GE(ok.x, 0) << app.Messages();
    const auto okPoint = ok.Point(ok.width / 2);
    Xdotool({"mousemove", okPoint[0], okPoint[1], "click", "1"});
    ASSERT_TRUE(WaitUntil([] { return !Visible("^Select values for plugin "); }, 30));
    run.Command("quit");
    EXPECT_EQ(app.Wait(60), 0) << app.Messages();
    RemoveSemaphoresOf(run.shm);
}
