// A plug-in program of build/app/plugins started as a process with the plug-ins' test door
// open: its control file, its notes, its state line, and screenshots of its window.
#pragma once

#include "tests/plugins/plugindoorprocess.h"
#include "tests/support/waitscale.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace valuetest
{

class ValuePluginProcess : public plugintest::PluginDoorProcess
{
public:
    // program: a name in build/app/plugins; dir: a folder of the test's own for the door's
    // files; args: after "-p <port>"; env: more of the program's environment.
    ValuePluginProcess(const std::string& program, const std::string& dir, uint16_t port,
                       std::vector<std::string> args = {}, std::vector<std::string> env = {})
        : PluginDoorProcess(dir + "/control_" + program, dir + "/notes_" + program)
    {
        std::ofstream(m_control).close();
        std::ofstream(m_notes).close();
        for (char** e = environ; *e; ++e)
        {
            const std::string v = *e;
            if (v.rfind("JUVANO_", 0) != 0 && (v.rfind("HOME=", 0) != 0 || !HasHome(env)))
                env.push_back(v);
        }
        env.push_back("JUVANO_PLUGIN_TEST_CONTROL=" + m_control);
        env.push_back("JUVANO_PLUGIN_TEST_NOTES=" + m_notes);
        const std::string path = std::string(JUVANO_APP_DIR) + "/plugins/" + program;
        std::vector<std::string> argv = {path, "-p", std::to_string(port)};
        argv.insert(argv.end(), args.begin(), args.end());
        Spawn(path, std::move(argv), std::move(env));
    }
    // The door of a program someone else starts (the controller opening a project): the files
    // in dir that JUVANO_PLUGIN_TEST_CONTROL and JUVANO_PLUGIN_TEST_NOTES must name for it.
    ValuePluginProcess(const std::string& program, const std::string& dir)
        : PluginDoorProcess(dir + "/control_" + program, dir + "/notes_" + program)
    {
        std::ofstream(m_control).close();
        std::ofstream(m_notes).close();
    }
    std::vector<std::string> DoorEnvironment() const
    {
        return {"JUVANO_PLUGIN_TEST_CONTROL=" + m_control, "JUVANO_PLUGIN_TEST_NOTES=" + m_notes};
    }

    // False once the program ended (its status is then collected).
    bool IsRunning()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid)
            return true;
        m_pid = -1;
        return false;
    }
    bool HasNote(const std::string& prefix) const
    {
        for (const std::string& l : Notes())
            if (l.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    // Waits until the state line satisfies the condition; the last state line read.
    std::string WaitState(const std::function<bool(const std::string&)>& done,
                          int timeoutMs = 90000)
    {
        const auto end = yrk::test::DeadlineIn(std::chrono::milliseconds(timeoutMs));
        std::string state;
        do
        {
            state = State();
            if (done(state))
                return state;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < end);
        return state;
    }
    static long Number(const std::string& state, const std::string& key)
    {
        return std::atol(Field(state, key).c_str());
    }
    // A screenshot of the window into JUVANO_SCREENSHOT_DIR (nothing without it).
    void Screenshot(const std::string& name)
    {
        const char* dir = std::getenv("JUVANO_SCREENSHOT_DIR");
        if (!dir || !*dir)
            return;
        const std::string screen = Field(State(), "screen");
        int x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(screen.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) != 4 || w <= 0 || h <= 0)
            return;
        const std::string command = "import -display \"$DISPLAY\" -window root -crop " +
                                    std::to_string(w) + "x" + std::to_string(h) + "+" +
                                    std::to_string(x) + "+" + std::to_string(y) + " \"" + dir +
                                    "/" + name + ".png\"";
        std::system(command.c_str());
    }

private:
    static bool HasHome(const std::vector<std::string>& env)
    {
        for (const std::string& e : env)
            if (e.rfind("HOME=", 0) == 0)
                return true;
        return false;
    }
};

} // namespace valuetest
