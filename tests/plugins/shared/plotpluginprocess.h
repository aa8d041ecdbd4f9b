// The plot test plug-in (plotplugin/) started as a process: its control file, its notes and
// a way to wait for what it noted.
#pragma once

#include "tests/plugins/plugindoorprocess.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace plottest
{

class PlotPluginProcess : public plugintest::PluginDoorProcess
{
public:
    // dir: a folder of the test's own; env: more of the program's environment.
    PlotPluginProcess(const std::string& dir, uint16_t port, std::vector<std::string> env = {})
        : PlotPluginProcess(std::string(JUVANO_BINARY_DIR) +
                                "/tests/plugins/shared/plotplugin/jv_plotplugin",
                            dir, {"-p", std::to_string(port)}, std::move(env))
    {
    }
    // Another plug-in program, with its own arguments after the program; cwd: the folder it
    // runs in (the controller starts plug-ins in the application folder), else the test's.
    PlotPluginProcess(const std::string& path, const std::string& dir,
                      std::vector<std::string> arguments, std::vector<std::string> env,
                      const std::string& cwd = "")
        : PluginDoorProcess(dir + "/control", dir + "/notes")
    {
        std::ofstream(m_control).close();
        for (char** e = environ; *e; ++e)
        {
            const std::string v = *e;
            if (v.rfind("JUVANO_PLUGIN_TEST_", 0) != 0)
                env.push_back(v);
        }
        yrk::test::UseOwnTempDir(env, dir + "/tmp");
        env.push_back("JUVANO_PLUGIN_TEST_CONTROL=" + m_control);
        env.push_back("JUVANO_PLUGIN_TEST_NOTES=" + m_notes);
        std::vector<std::string> args = {path};
        args.insert(args.end(), arguments.begin(), arguments.end());
        Spawn(path, std::move(args), std::move(env), cwd);
    }

    std::string NotesText() const
    {
        std::string all;
        for (const std::string& l : Notes())
            all += l + "\n";
        return all;
    }
    // Waits until the condition holds on the notes; false after the time.
    bool WaitNotes(const std::function<bool(const std::vector<std::string>&)>& done,
                   int timeoutMs = 60000) const
    {
        const auto end = yrk::test::DeadlineIn(std::chrono::milliseconds(timeoutMs));
        for (;;)
        {
            if (done(Notes()))
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // How many notes begin with the text.
    static size_t Count(const std::vector<std::string>& notes, const std::string& prefix)
    {
        size_t n = 0;
        for (const std::string& l : notes)
            n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

} // namespace plottest
