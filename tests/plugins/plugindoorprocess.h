// A plug-in program started as a process with the plug-ins' test door open: its control file,
// its notes, commands carried out and waited for, and its state line. The value plug-ins' and
// the plot test plug-in's processes build on it.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/waitscale.h"

namespace plugintest
{

class PluginDoorProcess
{
public:
    ~PluginDoorProcess()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    PluginDoorProcess(const PluginDoorProcess&) = delete;
    PluginDoorProcess& operator=(const PluginDoorProcess&) = delete;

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
    // Carries the line out and waits until the program noted it; "done <line>" or
    // "failed <line>", empty after the time.
    std::string Command(const std::string& line, int timeoutMs = 60000)
    {
        const size_t before = Count(line);
        std::ofstream(m_control, std::ios::app) << line << "\n";
        const auto end = yrk::test::DeadlineIn(std::chrono::milliseconds(timeoutMs));
        while (std::chrono::steady_clock::now() < end)
        {
            if (Count(line) > before)
            {
                const std::vector<std::string> notes = Notes();
                for (auto it = notes.rbegin(); it != notes.rend(); ++it)
                    if (*it == "done " + line || *it == "failed " + line)
                        return *it;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "";
    }
    // Hands the line over without waiting: a command that opens a modal window is noted "done"
    // only once the window has gone.
    void Send(const std::string& line) { std::ofstream(m_control, std::ios::app) << line << "\n"; }
    // The program's state line now.
    std::string State()
    {
        Command("state");
        const std::vector<std::string> notes = Notes();
        for (auto it = notes.rbegin(); it != notes.rend(); ++it)
            if (it->rfind("state ", 0) == 0)
                return *it;
        return "";
    }
    // The value of "key=" in a state line (up to the next space); empty when there is none.
    static std::string Field(const std::string& state, const std::string& key)
    {
        const size_t at = state.find(" " + key + "=");
        if (at == std::string::npos)
            return "";
        const size_t from = at + key.size() + 2;
        return state.substr(from, state.find(' ', from) - from);
    }

protected:
    PluginDoorProcess(std::string control, std::string notes)
        : m_control(std::move(control)), m_notes(std::move(notes))
    {
    }
    // args begins with the program; cwd: the folder it runs in, empty for the test's.
    void Spawn(const std::string& path, std::vector<std::string> args, std::vector<std::string> env,
               const std::string& cwd = "")
    {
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

    std::string m_control;
    std::string m_notes;
    pid_t m_pid = -1;

private:
    size_t Count(const std::string& line) const
    {
        size_t n = 0;
        for (const std::string& l : Notes())
            n += l == "done " + line || l == "failed " + line;
        return n;
    }
};

} // namespace plugintest
