// The demo as a new user runs it, without anyone at the screen: scripts/demo starts the
// simulator, the controller finds it with its own device search and opens the demo's project,
// and the time plot, the table and the numeric display of build/app/plugins come up in their
// places with their values, which change from row to row; then everything ends. Nothing any of
// the programs prints on standard error is a GTK warning (a widget laid out at a negative size
// is one).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/controller/app/appprocess.h"
#include "tests/plugins/valuepluginprocess.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/waitscale.h"

using apptest::ReadFile;
using valuetest::ValuePluginProcess;

namespace
{

// scripts/demo in a process group of its own, its output in files; the whole group is killed
// when it goes (the simulator, the controller and its programs with it).
class DemoScript
{
public:
    DemoScript(const std::string& dir, std::vector<std::string> args, std::vector<std::string> env)
        : m_out(dir + "/demo.out"), m_err(dir + "/demo.err")
    {
        std::vector<std::string> argv{"/bin/bash",
                                      std::string(JUVANO_SOURCE_DIR) + "/scripts/demo"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv = apptest::CStrings(argv), cenv = apptest::CStrings(env);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        if (posix_spawn(&m_pid, argv[0].c_str(), &actions, &attributes, cargv.data(),
                        cenv.data()) != 0)
            m_pid = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        m_group = m_pid;
    }
    ~DemoScript()
    {
        if (m_group > 0)
            ::kill(-m_group, SIGKILL);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    bool Started() const { return m_pid > 0; }
    // Its exit code once it ended by itself; -1 after the time (it is then killed).
    int Wait(int seconds)
    {
        const auto end = yrk::test::DeadlineIn(std::chrono::seconds(seconds));
        while (m_pid > 0 && std::chrono::steady_clock::now() < end)
        {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    std::string Out() const { return ReadFile(m_out); }
    std::string Err() const { return ReadFile(m_err); }
    std::string Report() const
    {
        return "--- demo output\n" + Out() + "--- standard error\n" + Err();
    }

private:
    std::string m_out, m_err;
    pid_t m_pid = -1, m_group = -1;
};

std::vector<std::string> Lines(const std::string& text, const std::string& with)
{
    std::vector<std::string> found;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.find(with) != std::string::npos)
            found.push_back(line);
    return found;
}

bool Registered(const std::string& state)
{
    return state.find("(ID: ") != std::string::npos &&
           ValuePluginProcess::Field(state, "enabled") == "1";
}

// Waits until the program is registered and the field has shown two different values while
// rows came; the last state line.
std::string WaitForChange(ValuePluginProcess& program, const std::string& field,
                          const std::string& idle)
{
    std::string first;
    return program.WaitState(
        [&](const std::string& s)
        {
            const std::string value = ValuePluginProcess::Field(s, field);
            if (!Registered(s) || ValuePluginProcess::Number(s, "rows") < 2 || value.empty() ||
                value.rfind(idle, 0) == 0)
                return false;
            if (first.empty())
                first = value;
            return value != first;
        },
        120000);
}

struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
};

Rect ScreenOf(const std::string& state, const std::string& key)
{
    Rect r;
    std::sscanf(ValuePluginProcess::Field(state, key).c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w,
                &r.h);
    return r;
}

bool Apart(const Rect& a, const Rect& b)
{
    return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
}

} // namespace

TEST(Demo, TheControllerFindsTheSimulatorOpensTheProjectAndThreeProgramsShowChangingValues)
{
    const std::string dir = apptest::MakeTempDir();
    ASSERT_FALSE(dir.empty());
    const std::string tmp = dir + "/tmp";
    std::filesystem::create_directories(tmp);
    const std::string shm = apptest::UniqueShmName("demo");
    // Declared before the demo, so removed after its process group was killed on every path.
    struct ShmGone
    {
        std::string name;
        ~ShmGone() { apptest::RemoveShm(name); }
    } shmGone{shm};
    // The programs the controller starts find their door files by their own names.
    ValuePluginProcess chart("addon_chart", dir), table("addon_grid", dir),
        display("addon_readout", dir);
    // The demo presses keys on the window titled as the controller's: on the shared server of a
    // parallel run that could be another test's controller, so it gets a server of its own.
    yrk::test::PrivateDisplay xserver;
    std::vector<std::string> env =
        apptest::EnvironmentWithout({"HOME=", "JUVANO_", "TMPDIR=", "DISPLAY="});
    env.insert(env.end(), {"DISPLAY=" + xserver.Name(), "HOME=" + dir, "TMPDIR=" + tmp,
                           "JUVANO_SHM_NAME=" + shm, "JUVANO_SEM_PREFIX=" + shm + "_sem_",
                           "JUVANO_PLUGIN_PORTS=24500-24599",
                           "JUVANO_PLUGIN_TEST_CONTROL=" + dir + "/control_%n",
                           "JUVANO_PLUGIN_TEST_NOTES=" + dir + "/notes_%n"});
    constexpr int Seconds = 40;
    DemoScript demo(dir, {"--app", JUVANO_APP_DIR, "--seconds", std::to_string(Seconds)}, env);
    ASSERT_TRUE(demo.Started());

    const std::string plot = WaitForChange(chart, "colmax", "-");
    EXPECT_TRUE(Registered(plot)) << plot << "\n" << demo.Report();
    EXPECT_NE(ValuePluginProcess::Field(plot, "title").find("Plot"), std::string::npos) << plot;
    EXPECT_EQ(ValuePluginProcess::Field(plot, "ylabel"), "\"UTRMS1\"") << plot;

    const std::string rows = WaitForChange(table, "cells", "-");
    EXPECT_TRUE(Registered(rows)) << rows << "\n" << demo.Report();
    EXPECT_EQ(ValuePluginProcess::Field(rows, "gridcols"), "2") << rows;

    const std::string values = WaitForChange(display, "e0values", "0,0");
    EXPECT_TRUE(Registered(values)) << values << "\n" << demo.Report();
    EXPECT_EQ(ValuePluginProcess::Field(values, "entries"), "3") << values;
    for (const char* key : {"e1values", "e2values"})
        EXPECT_EQ(ValuePluginProcess::Field(values, key).rfind("0,0", 0), std::string::npos)
            << key << "\n"
            << values;
    // The looks the project gave the entries.
    EXPECT_EQ(ValuePluginProcess::Field(values, "e0colour"), "0,0,160") << values;
    EXPECT_EQ(ValuePluginProcess::Field(values, "e0font").substr(0, 3), "20,") << values;

    // Side by side: neither of the two windows that tell their place covers the other.
    const Rect tableRect = ScreenOf(rows, "screen"), displayRect = ScreenOf(values, "screen");
    EXPECT_GT(tableRect.w, 200);
    EXPECT_GT(displayRect.w, 200);
    EXPECT_TRUE(Apart(tableRect, displayRect)) << rows << "\n" << values;

    EXPECT_EQ(demo.Wait(Seconds + 120), 0) << demo.Report();
    const std::string out = demo.Out();
    EXPECT_NE(out.find("Connected through the device search"), std::string::npos) << out;
    EXPECT_NE(out.find("show the values live"), std::string::npos) << out;
    const std::string err = demo.Err();
    EXPECT_TRUE(Lines(err, "Gtk-CRITICAL").empty()) << err;
    EXPECT_TRUE(Lines(err, "Gtk-WARNING").empty()) << err;
}

// Without a display the demo shows the instrument over its link and, where the GPIB test double
// lies beside the application folder (lib/ beside build/app), over GPIB too, and ends well; an
// application folder without it (one made of the programs alone) says that the step was left
// out instead of passing over it without a word.
TEST(Demo, WithoutADisplayEachStepItLeavesOutIsNamed)
{
    const std::string dir = apptest::MakeTempDir();
    ASSERT_FALSE(dir.empty());
    const std::string tmp = dir + "/tmp";
    std::filesystem::create_directories(tmp);
    const std::string alone = dir + "/programs/app";
    std::filesystem::create_directories(alone);
    for (const char* part : {"vxmsim", "vxmprobe", "dist"})
        std::filesystem::create_symlink(std::string(JUVANO_APP_DIR) + "/" + part,
                                        alone + "/" + part);
    const struct
    {
        const char* name;
        std::string app;
        bool gpib;
    } cases[] = {
        {"built application folder", JUVANO_APP_DIR, true},
        {"programs without the double", alone, false},
    };
    std::vector<std::string> env = apptest::EnvironmentWithout(
        {"HOME=", "JUVANO_", "TMPDIR=", "DISPLAY=", "WAYLAND_DISPLAY="});
    env.insert(env.end(), {"HOME=" + dir, "TMPDIR=" + tmp});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DemoScript demo(dir, {"--app", c.app}, env);
        ASSERT_TRUE(demo.Started());
        EXPECT_EQ(demo.Wait(120), 0) << demo.Report();
        const std::string all = demo.Out() + demo.Err();
        EXPECT_NE(all.find("Simulated VXM240 on "), std::string::npos) << demo.Report();
        EXPECT_NE(all.find("No display: the controller is not started"), std::string::npos)
            << demo.Report();
        EXPECT_EQ(all.find("Over GPIB (test double), address 5:") != std::string::npos, c.gpib)
            << demo.Report();
        EXPECT_EQ(demo.Err().find("GPIB step skipped: no GPIB test double at " + c.app +
                                  "/../lib/libgpibdouble.so") != std::string::npos,
                  !c.gpib)
            << demo.Report();
    }
    // The demo's own folder went with it.
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}
