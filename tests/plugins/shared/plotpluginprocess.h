// The plot test plug-in (plotplugin/) started as a process: its control file, its notes and
// a way to wait for what it noted.
#pragma once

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

class PlotPluginProcess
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
        : m_control(dir + "/control"), m_notes(dir + "/notes")
    {
        std::ofstream(m_control).close();
        for (char** e = environ; *e; ++e)
        {
            const std::string v = *e;
            if (v.rfind("JUVANO_PLUGIN_TEST_", 0) != 0)
                env.push_back(v);
        }
        env.push_back("JUVANO_PLUGIN_TEST_CONTROL=" + m_control);
        env.push_back("JUVANO_PLUGIN_TEST_NOTES=" + m_notes);
        std::vector<std::string> args = {path};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!cwd.empty())
            posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~PlotPluginProcess()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    PlotPluginProcess(const PlotPluginProcess&) = delete;
    PlotPluginProcess& operator=(const PlotPluginProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    std::vector<std::string> Notes() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_notes);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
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
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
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
    // Carries the command out and waits until the program noted it done; its note.
    std::string Command(const std::string& line, int timeoutMs = 60000)
    {
        const size_t before = Count(Notes(), "done " + line) + Count(Notes(), "failed " + line);
        std::ofstream(m_control, std::ios::app) << line << "\n";
        std::string result;
        WaitNotes(
            [&](const std::vector<std::string>& notes)
            {
                if (Count(notes, "done " + line) + Count(notes, "failed " + line) <= before)
                    return false;
                for (auto it = notes.rbegin(); it != notes.rend(); ++it)
                    if (*it == "done " + line || *it == "failed " + line)
                    {
                        result = *it;
                        break;
                    }
                return true;
            },
            timeoutMs);
        return result;
    }
    // The last "state" line after asking for one.
    std::string State()
    {
        Command("state");
        const std::vector<std::string> notes = Notes();
        for (auto it = notes.rbegin(); it != notes.rend(); ++it)
            if (it->rfind("state ", 0) == 0)
                return *it;
        return "";
    }
    // The value of "key=" in a state line (up to the next space).
    static std::string Field(const std::string& state, const std::string& key)
    {
        const size_t at = state.find(" " + key + "=");
        if (at == std::string::npos)
            return "";
        const size_t from = at + key.size() + 2;
        return state.substr(from, state.find(' ', from) - from);
    }

private:
    std::string m_control;
    std::string m_notes;
    pid_t m_pid = -1;
};

} // namespace plottest
