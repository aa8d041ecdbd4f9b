// A plug-in program of build/app/plugins started as a process with the plug-ins' test door
// open: its control file, its notes, its state line, and screenshots of its window.
#pragma once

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

class ValuePluginProcess
{
public:
    // program: a name in build/app/plugins; dir: a folder of the test's own for the door's
    // files; args: after "-p <port>"; env: more of the program's environment.
    ValuePluginProcess(const std::string& program, const std::string& dir, uint16_t port,
                       std::vector<std::string> args = {}, std::vector<std::string> env = {})
        : m_control(dir + "/control_" + program), m_notes(dir + "/notes_" + program)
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
        std::vector<char*> a, e;
        for (std::string& s : argv)
            a.push_back(s.data());
        a.push_back(nullptr);
        for (std::string& s : env)
            e.push_back(s.data());
        e.push_back(nullptr);
        if (posix_spawn(&m_pid, path.c_str(), nullptr, nullptr, a.data(), e.data()) != 0)
            m_pid = -1;
    }
    // The door of a program someone else starts (the controller opening a project): the files
    // in dir that JUVANO_PLUGIN_TEST_CONTROL and JUVANO_PLUGIN_TEST_NOTES must name for it.
    ValuePluginProcess(const std::string& program, const std::string& dir)
        : m_control(dir + "/control_" + program), m_notes(dir + "/notes_" + program)
    {
        std::ofstream(m_control).close();
        std::ofstream(m_notes).close();
    }
    std::vector<std::string> DoorEnvironment() const
    {
        return {"JUVANO_PLUGIN_TEST_CONTROL=" + m_control, "JUVANO_PLUGIN_TEST_NOTES=" + m_notes};
    }
    ~ValuePluginProcess()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    ValuePluginProcess(const ValuePluginProcess&) = delete;
    ValuePluginProcess& operator=(const ValuePluginProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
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

    std::vector<std::string> Notes() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_notes);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }
    bool HasNote(const std::string& prefix) const
    {
        for (const std::string& l : Notes())
            if (l.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    // Carries the line out and waits until the program noted it; "done <line>" or
    // "failed <line>", empty after the time.
    std::string Command(const std::string& line, int timeoutMs = 60000)
    {
        const size_t before = Count(line);
        std::ofstream(m_control, std::ios::app) << line << "\n";
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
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
    // Waits until the state line satisfies the condition; the last state line read.
    std::string WaitState(const std::function<bool(const std::string&)>& done,
                          int timeoutMs = 90000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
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
    // The value of "key=" in a state line (up to the next space); empty when there is none.
    static std::string Field(const std::string& state, const std::string& key)
    {
        const size_t at = state.find(" " + key + "=");
        if (at == std::string::npos)
            return "";
        const size_t from = at + key.size() + 2;
        return state.substr(from, state.find(' ', from) - from);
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
    size_t Count(const std::string& line) const
    {
        size_t n = 0;
        for (const std::string& l : Notes())
            n += l == "done " + line || l == "failed " + line;
        return n;
    }

    std::string m_control;
    std::string m_notes;
    pid_t m_pid = -1;
};

} // namespace valuetest
