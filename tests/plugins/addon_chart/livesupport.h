// The plot programs on the whole road: the simulator with its formula, the real controller and
// the program started as the controller starts it ("-p PORT", in the application folder), each
// test on an X server of its own, so that the keys and the mouse that xdotool gives (a value
// picked in the controller's selection, the mouse over the plot) reach its windows and no
// other test's.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/controller/app/road/road.h"
#include "tests/plugins/addon_chart/charttest_support.h"
#include "tests/support/runprogram.h"
#include "tests/support/waitscale.h"
#include "tests/support/xwindows/xwindows.h"

namespace charttest
{

// An Xvfb of the test's own; DISPLAY names it while it lives.
class OwnDisplay
{
public:
    OwnDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0)
        {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        const auto end = yrk::test::DeadlineIn(std::chrono::seconds(30));
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end)
        {
            if (poll(&p, 1, 200) <= 0)
                continue;
            char c[16];
            const ssize_t n = read(fds[0], c, sizeof c);
            if (n <= 0)
                break;
            number.append(c, size_t(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos)
            return;
        const char* old = std::getenv("DISPLAY");
        m_old = old ? old : "";
        m_display = ":" + number.substr(0, number.find('\n'));
        setenv("DISPLAY", m_display.c_str(), 1);
    }
    ~OwnDisplay()
    {
        if (!m_display.empty())
            setenv("DISPLAY", m_old.c_str(), 1);
        yrk::test::EndChild(m_pid);
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;
    bool Ok() const { return !m_display.empty(); }

private:
    pid_t m_pid = -1;
    std::string m_display, m_old;
};

inline int Xdo(const std::string& arguments)
{
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str());
}

// The first window shown whose title contains the text; 0 after 60 s without one.
inline long FindWindow(const std::string& title)
{
    return std::atol(yrk::test::WaitForXWindow(title, 60000).c_str());
}

// What the user does in the controller's value selection: types the value's name into the
// search field, takes the first value found with Return (the list gets the focus) and adds it
// with Return; `then` keys before the dialog is closed with Escape (e.g. a list range), if
// given, replace the second Return.
inline bool PickValue(const std::string& name, const std::string& then = "Return")
{
    const long dialog = FindWindow("Select values for plugin");
    if (!dialog)
        return false;
    const std::string id = std::to_string(dialog);
    Xdo("mousemove --window " + id + " 400 250");
    Xdo("windowfocus --sync " + id);
    return Xdo("type --delay 20 " + name) == 0 && Xdo("key --delay 50 Return") == 0 &&
           Xdo("key --delay 50 " + then) == 0 && Xdo("key --delay 50 Escape") == 0;
}

// The whole road with one plot program: the simulator, the controller (its value selection
// shown for the picks) and the program, whose HOME is a folder of its own. The controller's
// plug-in folder is an empty one: a recording it views would otherwise start the plug-ins of
// the application folder, whose windows cover the test's and outlive the test.
class LiveRoad
{
public:
    LiveRoad(const std::string& tag, const std::vector<std::string>& simArgs = {})
        : m_road(tag, {"JUVANO_TEST_VALUE_SELECTION=show"}, simArgs, "VXM240",
                 "[paths]\nplugins=" + m_noPlugins.File("") + "\n")
    {
    }
    bool Ok() const { return m_road.Ok(); }
    apptest::Road& R() { return m_road; }

    // Starts a plot program with "-c number" first when given; its notes in a folder of its
    // own; language: the stored language number of its HOME.
    PlotPluginProcess& Start(const std::string& program, const std::string& number = "",
                             long language = 56, std::vector<std::string> env = {})
    {
        const std::string dir = m_road.Home() + "/" + program + std::to_string(++m_count);
        std::filesystem::create_directories(dir + "/home");
        std::ofstream(dir + "/home/.Juvano") << "[misc]\nlanguage=" << language << "\n";
        env.push_back("HOME=" + dir + "/home");
        env.push_back("JUVANO_SHM_NAME=" + m_road.Shm());
        env.push_back("JUVANO_SEM_PREFIX=" + m_road.Shm() + "_sem_");
        std::vector<std::string> args;
        if (!number.empty())
            args = {"-c", number};
        args.push_back("-p");
        args.push_back(std::to_string(m_road.Port()));
        m_plugins.push_back(
            std::make_unique<PlotPluginProcess>(Program(program), dir, args, env, JUVANO_APP_DIR));
        return *m_plugins.back();
    }
    // Waits for the registration; the serial number the controller gave.
    std::string Registered(PlotPluginProcess& p)
    {
        std::string state;
        apptest::WaitUntil(
            [&]
            {
                state = p.State();
                return state.find("(ID: ") != std::string::npos;
            },
            60);
        const size_t at = state.find("(ID: ");
        return at == std::string::npos ? "" : state.substr(at + 5, state.find(')', at) - at - 5);
    }
    // "Request value", the value picked in the selection, and the program shows its name.
    bool Request(PlotPluginProcess& p, const std::string& serial, const std::string& name,
                 const std::string& label, const std::string& then = "Return")
    {
        const size_t before =
            apptest::Occurrences(m_road.App().Messages(), "select values " + serial);
        if (p.Command("tool 6001") != "done tool 6001" ||
            !apptest::WaitUntil(
                [&]
                {
                    return apptest::Occurrences(m_road.App().Messages(),
                                                "select values " + serial + " max=1") > before;
                },
                60) ||
            !PickValue(name, then))
            return false;
        return apptest::WaitUntil([&] { return Quoted(p.State(), "ylabel") == label; }, 60);
    }
    // Stops and starts the acquisition, as the user's "Pause" and "Start".
    bool Restart() { return m_road.Command("pause") && m_road.Command("start"); }
    bool Pause() { return m_road.Command("pause"); }

    // The screen into JUVANO_SCREENSHOT_DIR, when that is set.
    static void Screenshot(const std::string& name)
    {
        if (const char* dir = std::getenv("JUVANO_SCREENSHOT_DIR"))
            std::system(
                ("import -window root '" + std::string(dir) + "/" + name + ".png'").c_str());
    }

private:
    yrk::test::TempDir m_noPlugins;
    apptest::Road m_road;
    int m_count = 0;
    std::vector<std::unique_ptr<PlotPluginProcess>> m_plugins;
};

} // namespace charttest
