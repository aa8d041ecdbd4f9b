#include "tests/support/vxmsimprocess.h"

#include "tests/support/runprogram.h"
#include "tests/support/waitscale.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace yrk::test
{

namespace
{

// Waits for the child to end, up to `ms`; true when it has been collected.
bool WaitForExit(pid_t pid, int ms)
{
    const auto deadline = yrk::test::DeadlineIn(std::chrono::milliseconds(ms));
    while (true)
    {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        ::usleep(10000);
    }
}

} // namespace

std::string JoinedLines(const std::vector<std::string>& lines)
{
    std::string all;
    for (const auto& l : lines)
        all += l + "\n";
    return all;
}

std::string MakeTempDir(const std::string& tag)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/juvano-" + tag + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    return buffer.data();
}

SimProcess::SimProcess(SimOptions opts)
{
    m_dir = MakeTempDir("sim");
    m_link = m_dir + "/tty" + opts.model;
    m_log = m_dir + "/sim.log";
    std::vector<std::string> args = {
        JUVANO_APP_DIR "/vxmsim", "--model", opts.model, "--link", m_link, "--log", m_log};
    const std::string db = JUVANO_APP_DIR "/dist/vxmcommands.db";
    if (opts.database && ::access(db.c_str(), R_OK) == 0)
    {
        args.push_back("--db");
        args.push_back(db);
    }
    if (opts.gpib)
    {
        m_gpibSocket = m_dir + "/gpib.sock";
        args.push_back("--gpib-socket");
        args.push_back(m_gpibSocket);
        args.push_back("--address");
        args.push_back(std::to_string(opts.address));
    }
    args.insert(args.end(), opts.args.begin(), opts.args.end());

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0)
    {
        // A test program that crashes takes its simulator with it (the signal
        // comes when the forking thread ends, so start simulators from the
        // thread that owns them for the test's length).
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        if (!opts.cwd.empty() && ::chdir(opts.cwd.c_str()) != 0)
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    m_stdout = pipeFds[0];

    // Read standard output until the READY line, at most 10 s.
    std::string out;
    const auto deadline = yrk::test::DeadlineIn(std::chrono::seconds(10));
    const std::string expected = "READY " + m_link + "\n";
    while (out.find('\n') == std::string::npos)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd p{m_stdout, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0)
            break;
        char buffer[256];
        const ssize_t n = ::read(m_stdout, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, size_t(n));
    }
    if (out.compare(0, expected.size(), expected) != 0)
    {
        Kill(SIGKILL);
        WaitForExit(m_pid, 5000);
        m_pid = -1;
        std::filesystem::remove_all(m_dir);
        throw std::runtime_error("vxmsim did not get ready (output: \"" + out + "\")");
    }
}

SimProcess::~SimProcess()
{
    if (m_pid > 0)
    {
        EndChild(m_pid, 10000);
    }
    if (m_stdout >= 0)
        ::close(m_stdout);
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

std::vector<std::string> SimProcess::LoggedLines() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_log);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

bool SimProcess::WaitForLogged(const std::string& line, int timeoutMs) const
{
    const auto deadline = yrk::test::DeadlineIn(std::chrono::milliseconds(timeoutMs));
    while (true)
    {
        for (const auto& logged : LoggedLines())
            if (logged == line)
                return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        ::usleep(10000);
    }
}

void SimProcess::Kill(int sig)
{
    if (m_pid > 0)
        ::kill(m_pid, sig);
}

void UseGpibDouble(const std::vector<std::string>& sockets)
{
    std::string joined;
    for (const auto& s : sockets)
        joined += (joined.empty() ? "" : ":") + s;
    // The double is built next to the application folder, in build/lib.
    const auto library =
        std::filesystem::path(JUVANO_APP_DIR).parent_path() / "lib" / "libgpibdouble.so";
    ::setenv("JUVANO_GPIB_LIBRARY", library.c_str(), 1);
    ::setenv("JUVANO_GPIB_SOCKETS", joined.c_str(), 1);
}

} // namespace yrk::test
