/*
 * Starts an Xvfb server as a child process and learns from a pipe which display number it took.
 * The constructor returns only once that number is read, so Name() can be used at once, and the
 * destructor ends the server. RunOnPrivateDisplay builds on this: it starts the running test
 * executable again with the new display in its environment, and OnPrivateDisplay tells that copy
 * which side it is on.
 */
#include "tests/support/privatedisplay.h"

#include "tests/support/runprogram.h"
#include "tests/support/waitscale.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace yrk::test
{

PrivateDisplay::PrivateDisplay()
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0)
    {
        ::close(fds[0]);
        const int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        // The pipe's write end is made without close-on-exec, so Xvfb inherits it and gets its
        // number as an argument.
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                 "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes the display number it took once it listens.
    std::string number;
    const auto end = yrk::test::DeadlineIn(std::chrono::seconds(10));
    while (std::chrono::steady_clock::now() < end)
    {
        pollfd p{fds[0], POLLIN, 0};
        // Waits in slices of 100 ms, so that the deadline is looked at again even while nothing
        // arrives.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char c;
        const ssize_t n = ::read(fds[0], &c, 1);
        // The number ends with a newline. An end of file means that Xvfb, or the child that could
        // not start it, is gone.
        if (n <= 0 || c == '\n')
            break;
        number += c;
    }
    ::close(fds[0]);
    // A constructor that throws gets no destructor call, so the child is killed and collected
    // here.
    if (number.empty())
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        throw std::runtime_error("Xvfb did not start");
    }
    m_name = ":" + number;
}

PrivateDisplay::~PrivateDisplay()
{
    EndChild(m_pid);
}

void PrivateDisplay::UseInThisProcess() const
{
    setenv("DISPLAY", m_name.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
}

bool OnPrivateDisplay()
{
    // Set but empty counts as not set.
    const char* value = std::getenv("JUVANO_PRIVATE_DISPLAY");
    return value && *value;
}

ProgramRun RunOnPrivateDisplay(const std::string& testName, int timeoutMs)
{
    // Lives until the function returns, so the server outlasts the program run on it.
    PrivateDisplay display;
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        throw std::runtime_error("no /proc/self/exe");
    self[n] = '\0';
    // RunProgram takes no environment of its own, so env sets the variables and then starts the
    // copy.
    return RunProgram({"/usr/bin/env", "DISPLAY=" + display.Name(), "JUVANO_PRIVATE_DISPLAY=1",
                       "GDK_BACKEND=x11", "NO_AT_BRIDGE=1", self, "--gtest_filter=" + testName},
                      "", timeoutMs);
}

} // namespace yrk::test
