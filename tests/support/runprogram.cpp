/*
 * Starts a child with its two outputs on pipes, gathers both until they close or the deadline
 * passes, and then collects the child, so that no zombie is left. Failures before the program runs
 * are not thrown: they leave the exit code at -1, or at 126 or 127 when the child could not change
 * folder or execute. EndChild does the stopping for children that others started and keep by pid.
 */
#include "tests/support/runprogram.h"
#include "tests/support/waitscale.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace yrk::test
{

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& cwd, int timeoutMs)
{
    ProgramRun run;
    if (args.empty())
        return run;
    // Built before the fork: the child only calls what is safe after it.
    std::vector<char*> argv;
    // The pointers go into the caller's strings, which stay unchanged during the call. execv does
    // not search PATH, so the first argument must be a path.
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Close-on-exec closes the pipe ends in the new program, while the copies dup2 makes on 1 and
    // 2 stay open. An end of file therefore comes once the last holder of those copies is gone.
    int outFds[2], errFds[2];
    if (::pipe2(outFds, O_CLOEXEC) != 0)
        return run;
    if (::pipe2(errFds, O_CLOEXEC) != 0)
    {
        ::close(outFds[0]);
        ::close(outFds[1]);
        return run;
    }
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::dup2(outFds[1], 1);
        ::dup2(errFds[1], 2);
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(outFds[1]);
    ::close(errFds[1]);
    const auto deadline = yrk::test::DeadlineIn(std::chrono::milliseconds(timeoutMs));
    // Both pipes are watched together: read one after the other, a child that filled the second
    // would block and never close the first.
    pollfd fds[2] = {{outFds[0], POLLIN, 0}, {errFds[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    // Runs until both pipes have ended, not until the child exits. After a failed fork it is
    // skipped.
    while (open > 0 && pid > 0)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
        {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, 2, int(left)) < 0)
            continue;
        for (int k = 0; k < 2; ++k)
        {
            if (fds[k].fd < 0 || (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            char buf[4096];
            const ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
            // A hang-up can come with data still in the pipe, so reading goes on until read gives
            // 0 or an error.
            if (n > 0)
                sinks[k]->append(buf, size_t(n));
            else
            {
                ::close(fds[k].fd);
                // poll ignores a negative descriptor, and the clean-up below skips it.
                fds[k].fd = -1;
                --open;
            }
        }
    }
    for (auto& p : fds)
        if (p.fd >= 0)
            ::close(p.fd);
    if (pid > 0)
    {
        int status = 0;
        struct rusage usage
        {
        };
        // wait4 also gives the resource use of the child it collects, so the peak is known after a
        // kill too.
        if (::wait4(pid, &status, 0, &usage) == pid)
            run.peakKb = usage.ru_maxrss;
        if (!run.timedOut && WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
    }
    return run;
}

void EndChild(pid_t pid, int graceMs)
{
    // kill takes 0 for the caller's own process group and -1 for every process it may signal.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    const auto deadline = yrk::test::DeadlineIn(std::chrono::milliseconds(graceMs));
    while (true)
    {
        // waitpid has no time limit, so it is asked without blocking every 10 ms. An error other
        // than EINTR means there is no such child left to wait for.
        const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
    {
    }
}

long ProcessStatusField(pid_t pid, const std::string& name)
{
    std::ifstream in(pid == 0 ? std::string("/proc/self/status")
                              : "/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The colon makes the name match in full. For "VmRSS:    5120 kB" atol skips the blanks, stops
    // at the unit and gives 5120.
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0)
            return std::atol(line.c_str() + name.size() + 1);
    return -1;
}

} // namespace yrk::test
