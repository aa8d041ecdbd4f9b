// Starting the real controller program for start-up tests: its own HOME, shared-memory and
// semaphore names, a file that records its message boxes, and a time-out that never hangs a run.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/vxmsimprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/waitscale.h"

extern char** environ;

namespace apptest
{

// The folders MakeTempDir made; they go when the test process ends (each test has a process of
// its own), whatever the test did with them.
struct TempDirs
{
    std::vector<std::string> dirs;
    ~TempDirs()
    {
        std::error_code ignored;
        for (const auto& d : dirs)
        {
            std::filesystem::remove_all(d, ignored);
        }
    }
};

inline TempDirs& MadeTempDirs()
{
    static TempDirs dirs;
    return dirs;
}

inline std::string MakeTempDir()
{
    std::string dir;
    try
    {
        dir = yrk::test::MakeTempDir("app");
    }
    catch (const std::exception&)
    {
        return "";
    }
    MadeTempDirs().dirs.push_back(dir);
    return dir;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// This process's environment without the variables of the given beginnings.
inline std::vector<std::string> EnvironmentWithout(std::initializer_list<const char*> beginnings)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
    {
        const std::string v = *e;
        bool keep = true;
        for (const char* b : beginnings)
        {
            keep = keep && v.rfind(b, 0) != 0;
        }
        if (keep)
        {
            env.push_back(v);
        }
    }
    return env;
}

// The texts as an argv or envp array: valid as long as the texts are, ending with nullptr.
inline std::vector<char*> CStrings(std::vector<std::string>& texts)
{
    std::vector<char*> out;
    for (auto& t : texts)
    {
        out.push_back(t.data());
    }
    out.push_back(nullptr);
    return out;
}

// One run of build/app/Juvano.
class AppProcess
{
public:
    // home: the HOME folder; shm: the shared memory's name (its semaphores get a prefix from it).
    // errorFile: where its standard error goes (and that of the plug-ins it starts); empty: the
    // test's own. The file of its notes lies in home unless extraEnv names one
    // (JUVANO_TEST_MESSAGES=...: a HOME on a full disk takes no notes), and so does its
    // temporary folder (TMPDIR=...).
    AppProcess(const std::string& home, const std::string& shm, const std::string& cwd,
               const std::vector<std::string>& args, bool quitByItself,
               const std::vector<std::string>& extraEnv = {}, const std::string& errorFile = "")
        : m_messages(home + "/messages_" + std::to_string(++Counter()) + ".txt")
    {
        std::vector<std::string> env = EnvironmentWithout({"HOME=", "JUVANO_"});
        env.push_back("HOME=" + home);
        env.push_back("JUVANO_SHM_NAME=" + shm);
        env.push_back("JUVANO_SEM_PREFIX=" + shm + "_sem_");
        const std::string messages = "JUVANO_TEST_MESSAGES=";
        bool named = false;
        for (const std::string& e : extraEnv)
            if (e.rfind(messages, 0) == 0)
            {
                m_messages = e.substr(messages.size());
                named = true;
            }
        if (!named)
            env.push_back(messages + m_messages);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        // What the program leaves in its temporary folder when the test kills it goes with home,
        // unless extraEnv names the folder (TMPDIR=...: a HOME on a full disk).
        std::string temporary = home + "/tmp";
        for (const std::string& e : extraEnv)
            if (e.rfind("TMPDIR=", 0) == 0)
                temporary = e.substr(7);
        yrk::test::UseOwnTempDir(env, temporary);
        if (quitByItself)
        {
            env.push_back("JUVANO_TEST_QUIT=1");
        }
        std::vector<std::string> argv{std::string(JUVANO_APP_DIR) + "/Juvano"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv = CStrings(argv), cenv = CStrings(env);
        // The program runs in the given folder: what it finds there decides its start-up.
        const std::string program = argv[0];
        m_pid = fork();
        if (m_pid == 0)
        {
            // A group of its own, so that the plug-ins it launches go with it at the end.
            setpgid(0, 0);
            if (chdir(cwd.c_str()) != 0)
            {
                _exit(126);
            }
            if (!errorFile.empty())
            {
                const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
                if (fd < 0 || dup2(fd, 2) < 0)
                {
                    _exit(126);
                }
                close(fd);
            }
            execve(program.c_str(), cargv.data(), cenv.data());
            _exit(127);
        }
        if (m_pid > 0)
        {
            setpgid(m_pid, m_pid);
            m_group = m_pid;
        }
    }
    // A plug-in the program launched (say the table for a viewed recording) that was still
    // starting when the program was killed cannot connect and waits in its error box for ever,
    // holding the test's output open: the whole group ends here.
    ~AppProcess()
    {
        Kill(SIGKILL);
        if (m_group > 0)
        {
            ::kill(-m_group, SIGKILL);
        }
    }

    // Waits for the program to end; its exit code, or -1 after the time-out (then it is killed).
    int Wait(int seconds = 60)
    {
        const auto end = yrk::test::DeadlineIn(std::chrono::seconds(seconds));
        while (m_pid > 0)
        {
            int status = 0;
            const pid_t r = waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid)
            {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > end)
            {
                Kill(SIGKILL);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    // Waits until the message file holds the text; false after the time-out.
    bool WaitForMessage(const std::string& text, int seconds = 60)
    {
        const auto end = yrk::test::DeadlineIn(std::chrono::seconds(seconds));
        while (std::chrono::steady_clock::now() < end)
        {
            if (Messages().find(text) != std::string::npos)
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void Kill(int signal)
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, signal);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }

    std::string Messages() const { return ReadFile(m_messages); }
    // -1 once it ended.
    pid_t Pid() const { return m_pid; }

private:
    static int& Counter()
    {
        static int n = 0;
        return n;
    }

    std::string m_messages;
    pid_t m_group = -1;
    pid_t m_pid = -1;
};

// Waits until the condition holds; false after the time-out.
inline bool WaitUntil(const std::function<bool()>& condition, int seconds = 30)
{
    const auto end = yrk::test::DeadlineIn(std::chrono::seconds(seconds));
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// How often the text holds `what` (a note the controller wrote once per command, say).
inline size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A name no other run uses.
inline std::string UniqueShmName(const char* what)
{
    yrk::test::SweepEndedRuns();
    return "/jvapp_" + std::to_string(getpid()) + "_" + what;
}

// Removes the named semaphores whose names begin with the controller's shared-memory name: a
// controller or plug-in that was killed leaves its pairs behind. Named semaphores live in
// /dev/shm as "sem." and the name without its slash.
inline void RemoveSemaphoresOf(const std::string& shm)
{
    if (shm.empty())
        return;
    const std::string start = "sem." + shm.substr(shm[0] == '/' ? 1 : 0) + "_sem_";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ec))
        if (entry.path().filename().string().rfind(start, 0) == 0)
            std::filesystem::remove(entry.path(), ec);
}

// The entries of /dev/shm that belong to the shared-memory name: the memory itself and every
// semaphore ("sem." and the name with its prefix). Empty once a controller ended in order.
inline std::vector<std::string> LeftInDevShm(const std::string& shm)
{
    std::vector<std::string> found;
    const std::string memory = shm.substr(shm.empty() || shm[0] != '/' ? 0 : 1);
    const std::string semaphores = "sem." + memory + "_sem_";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ec))
    {
        const std::string name = entry.path().filename().string();
        if (name == memory || name.rfind(semaphores, 0) == 0)
            found.push_back(name);
    }
    return found;
}

// The controller's shared memory and the semaphore pairs named after it.
inline void RemoveShm(const std::string& name)
{
    shm_unlink(name.c_str());
    RemoveSemaphoresOf(name);
}

} // namespace apptest
