// Running another program from a test (no shell): its exit code and everything it printed,
// with an optional text on its standard input.
#pragma once

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace yrk::test
{

// -1 when the program could not be run or did not exit normally.
inline int RunProgram(const std::vector<std::string>& args, std::string& output,
                      const std::string& input = std::string())
{
    // Built before the fork: the child only calls what is safe after it.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2], in[2];
    if (::pipe(out) != 0)
        return -1;
    if (::pipe(in) != 0)
    {
        ::close(out[0]);
        ::close(out[1]);
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(in[1]);
        ::close(out[0]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    if (pid < 0)
    {
        ::close(in[1]);
        ::close(out[0]);
        return -1;
    }
    size_t done = 0;
    while (done < input.size())
    {
        const ssize_t n = ::write(in[1], input.data() + done, input.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(in[1]);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0)
        output.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace yrk::test
