#pragma once
// Unique object names per test and child processes for the shared-memory tests.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/waitscale.h"

extern char** environ;

namespace yrk::test
{

// Points the shared memory and semaphore names of this process (and of the
// children it starts) at names no other test uses.
class ShmNames
{
public:
    ShmNames()
    {
        static int serial = 0;
        m_tag = "jvt" + std::to_string(getpid()) + "_" + std::to_string(++serial) + "_";
        setenv("JUVANO_SHM_NAME", ("/" + m_tag + "SHM").c_str(), 1);
        setenv("JUVANO_SEM_PREFIX", ("/" + m_tag + "SEM_").c_str(), 1);
    }
    ~ShmNames()
    {
        for (const std::string& entry : Leftovers())
            unlink(("/dev/shm/" + entry).c_str());
        unsetenv("JUVANO_SHM_NAME");
        unsetenv("JUVANO_SEM_PREFIX");
    }

    // What of ours is still in /dev/shm (memory and "sem." entries).
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> found;
        if (DIR* dir = opendir("/dev/shm"))
        {
            while (dirent* e = readdir(dir))
                if (std::string(e->d_name).find(m_tag) != std::string::npos)
                    found.push_back(e->d_name);
            closedir(dir);
        }
        return found;
    }
    bool Exists(const std::string& entry) const
    {
        return access(("/dev/shm/" + m_tag + entry).c_str(), F_OK) == 0;
    }

private:
    std::string m_tag;
};

// One started helper process with its stdout on a pipe.
struct Peer
{
    pid_t pid = -1;
    int out = -1;

    static Peer Start(const std::vector<std::string>& args)
    {
        Peer p;
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return p;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        std::string path = std::string(JUVANO_BINARY_DIR) + "/tests/src/jv_shm_peer";
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&p.pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            p.pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        p.out = fds[0];
        return p;
    }

    // The next line the helper prints, "" when none comes within the time.
    std::string ReadLine(int timeoutMs = 60000) const
    {
        std::string line;
        auto end = yrk::test::DeadlineIn(std::chrono::milliseconds(timeoutMs));
        while (std::chrono::steady_clock::now() < end)
        {
            pollfd pfd = {out, POLLIN, 0};
            if (poll(&pfd, 1, 100) <= 0)
                continue;
            char c;
            if (read(out, &c, 1) != 1)
                break;
            if (c == '\n')
                return line;
            line += c;
        }
        return std::string();
    }

    // The exit status (as waitpid gives it), or -1 when it did not end in time.
    int WaitExit(int timeoutMs = 240000)
    {
        auto end = yrk::test::DeadlineIn(std::chrono::milliseconds(timeoutMs));
        while (pid > 0)
        {
            int status = 0;
            pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid)
            {
                pid = -1;
                return status;
            }
            if (r < 0 || std::chrono::steady_clock::now() >= end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    void Kill(int sig = SIGKILL)
    {
        if (pid > 0)
        {
            kill(pid, sig);
            int status = 0;
            waitpid(pid, &status, 0);
            pid = -1;
        }
    }

    ~Peer()
    {
        Kill();
        if (out >= 0)
            close(out);
    }
    Peer() = default;
    Peer(Peer&& o) noexcept : pid(o.pid), out(o.out) { o.pid = -1, o.out = -1; }
    Peer& operator=(Peer&&) = delete;
    Peer(const Peer&) = delete;
};

} // namespace yrk::test
