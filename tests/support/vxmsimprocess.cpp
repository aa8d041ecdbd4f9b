/*
 * Runs the simulator as a child process inside a temporary folder of its own. The constructor
 * fixes the folder, the paths and the argument list, then Launch forks, execs and waits for the
 * READY line on the child's standard output. The argument list stays in the object, so StartAgain
 * can launch the same simulator again after End. The log lookups read the log file afresh at each
 * look. Folder names carry the test program's process id, which lets SweepEndedRuns tell leftovers
 * from folders still in use.
 */
#include "tests/support/vxmsimprocess.h"

#include "tests/support/runprogram.h"
#include "tests/support/waitscale.h"

#include <algorithm>
#include <cctype>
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
#include <thread>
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
        // WNOHANG gives 0 while the child still runs. ECHILD means there is no such child left to
        // collect, so it counts as ended too.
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

namespace
{

const char* TempBase()
{
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the folders would be made directly under "/".
    return base && *base ? base : "/tmp";
}

bool Running(long pid)
{
    // Signal 0 delivers nothing and only tests whether the process exists; EPERM means it does,
    // under another user. Ids of 0 and below are ruled out first because kill takes them as
    // process groups. An id since reused by another program counts as running, so its folder
    // stays.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// The test program's process id in a name "<prefix><digits><rest>"; 0 when it has none there.
long PidAfter(const std::string& name, const std::string& prefix)
{
    if (name.rfind(prefix, 0) != 0)
        return 0;
    size_t end = prefix.size();
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])))
        ++end;
    // At least one digit is needed: "jvapp_77_x" with prefix "jvapp_" gives 77, "jvapp_x" gives 0.
    return end > prefix.size() ? std::atol(name.substr(prefix.size(), end - prefix.size()).c_str())
                               : 0;
}

// "juvano-<tag>-<pid>-XXXXXX": the process id stands before the six characters of mkdtemp.
long FolderPid(const std::string& name)
{
    if (name.rfind("juvano-", 0) != 0 || name.size() < 16 || name[name.size() - 7] != '-')
        return 0;
    // The search starts left of the dash before the random characters. In "juvano-sim-4321-AbCdEf"
    // (22 characters) that dash is at 15, the search from 14 finds the one at 10, and the prefix
    // "juvano-sim-" leaves 4321. Tags may therefore hold dashes themselves.
    const size_t dash = name.rfind('-', name.size() - 8);
    if (dash == std::string::npos)
        return 0;
    return PidAfter(name.substr(0, name.size() - 7), name.substr(0, dash + 1));
}

void RemoveEndedIn(const std::string& folder, long (*pidOf)(const std::string&))
{
    std::error_code ignored;
    // With the error code a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    {
        const long pid = pidOf(entry.path().filename().string());
        // A pid of 0 marks a name that is not ours; such entries must stay untouched, as these
        // folders are shared with other programs.
        if (pid > 0 && !Running(pid))
            std::filesystem::remove_all(entry.path(), ignored);
    }
}

// The controller's shared memory and its semaphores, named after the test program's process id
// by the road helpers ("jvapp_<pid>_<tag>") and the window tests ("jvgui_<pid>").
long ShmPid(const std::string& name)
{
    // A semaphore's file carries "sem." before its name: "sem.jvgui_88" is looked up as "jvgui_88"
    // and gives 88.
    const std::string bare = name.rfind("sem.", 0) == 0 ? name.substr(4) : name;
    for (const char* prefix : {"jvapp_", "jvgui_"})
        if (const long pid = PidAfter(bare, prefix))
            return pid;
    return 0;
}

} // namespace

void SweepEndedRuns()
{
    // Once a process: what a run left is gone after the first look.
    static const bool swept = []
    {
        RemoveEndedIn(TempBase(), FolderPid);
        // A run without TMPDIR leaves its folders in /tmp, so that is searched as well when this
        // run's base lies elsewhere.
        if (std::string(TempBase()) != "/tmp")
            RemoveEndedIn("/tmp", FolderPid);
        RemoveEndedIn("/dev/shm", ShmPid);
        return true;
    }();
    (void)swept;
}

void UseOwnTempDir(std::vector<std::string>& env, const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // Old entries are removed, not just followed by the new one: a lookup that takes the first
    // match would still find the old folder.
    env.erase(std::remove_if(env.begin(), env.end(),
                             [](const std::string& v) { return v.rfind("TMPDIR=", 0) == 0; }),
              env.end());
    env.push_back("TMPDIR=" + folder);
}

std::string MakeTempDir(const std::string& tag)
{
    SweepEndedRuns();
    // The process id in the name lets a later run remove the folder when this one was killed.
    std::string pattern =
        std::string(TempBase()) + "/juvano-" + tag + "-" + std::to_string(::getpid()) + "-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer with its
    // own terminating zero.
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
    // The caller's extra arguments come last, after all the standard ones.
    args.insert(args.end(), opts.args.begin(), opts.args.end());
    m_args = std::move(args);
    m_cwd = opts.cwd;
    Launch();
}

void SimProcess::End()
{
    if (m_pid > 0)
        EndChild(m_pid, 10000);
    // Marks the simulator as ended: StartAgain launches only in this state, and the destructor
    // will not signal an id that may by then belong to another process.
    m_pid = -1;
    if (m_stdout >= 0)
        ::close(m_stdout);
    m_stdout = -1;
}

void SimProcess::StartAgain()
{
    if (m_pid <= 0)
        Launch();
}

void SimProcess::Launch()
{
    // O_CLOEXEC keeps both pipe ends out of the exec'd program; the copy that dup2 makes on
    // standard output does not inherit the flag and stays open.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // The pointers lead into the strings of m_args, which must not change before the exec. The
    // array is built before the fork, so the child allocates nothing.
    std::vector<char*> argv;
    for (auto& a : m_args)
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
        // The parent may have ended before prctl took effect, and then no signal would ever come;
        // a changed parent id shows that.
        if (::getppid() != parent)
            ::_exit(1);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        if (!m_cwd.empty() && ::chdir(m_cwd.c_str()) != 0)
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
        // The time left is worked out anew on each pass, so output arriving in pieces does not
        // extend the limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd p{m_stdout, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0)
            break;
        char buffer[256];
        const ssize_t n = ::read(m_stdout, buffer, sizeof buffer);
        // Zero means the child's end is closed, as after a failed exec, which ends the wait early.
        // This works only because the parent has closed its own copy of the write end.
        if (n <= 0)
            break;
        out.append(buffer, size_t(n));
    }
    // Time-out, early end and a different first line all arrive here. The folder is removed on the
    // spot because a constructor that throws gets no destructor call.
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
    // The folder goes only after the process, which keeps its link and log there. The error code
    // keeps remove_all from throwing out of the destructor.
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

std::vector<std::string> SimProcess::LoggedLines(size_t from) const
{
    std::vector<std::string> lines = LoggedLines();
    // The count is capped at the number of lines: from 3 of 5 leaves two, from 9 of 5 leaves none.
    lines.erase(lines.begin(), lines.begin() + long(std::min(from, lines.size())));
    return lines;
}

bool SimProcess::WaitForLastLogged(const std::string& line, int timeoutMs) const
{
    const auto deadline = yrk::test::DeadlineIn(std::chrono::milliseconds(timeoutMs));
    while (true)
    {
        const std::vector<std::string> lines = LoggedLines();
        // Only the newest line counts: one that was followed by another between two looks is not
        // seen here, whereas WaitForLogged would find it.
        if (!lines.empty() && lines.back() == line)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        ::usleep(10000);
    }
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
    // The check matters: after End the id is -1, and kill would take that as every process it may
    // signal.
    if (m_pid > 0)
        ::kill(m_pid, sig);
}

StoppedSim::StoppedSim(SimProcess& sim) : m_sim(sim)
{
    m_sim.Kill(SIGSTOP);
    // The signal is delivered a moment later; the kernel's state of the process tells when.
    const auto deadline = DeadlineIn(std::chrono::seconds(5));
    while (std::chrono::steady_clock::now() < deadline)
    {
        std::ifstream in("/proc/" + std::to_string(m_sim.Pid()) + "/stat");
        std::string stat;
        std::getline(in, stat);
        // The program name stands in parentheses and may itself contain spaces or parentheses, so
        // the last ')' is taken. In "4321 (vxmsim) T" it is at 12 and the state letter at 14.
        const size_t end = stat.rfind(')');
        if (end == std::string::npos || end + 2 >= stat.size() || stat[end + 2] == 'T')
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void UseGpibDouble(const std::vector<std::string>& sockets)
{
    std::string joined;
    // The sockets are joined with colons, none in front: "a" and "b" give "a:b".
    for (const auto& s : sockets)
        joined += (joined.empty() ? "" : ":") + s;
    // The double is built next to the application folder, in build/lib.
    const auto library =
        std::filesystem::path(JUVANO_APP_DIR).parent_path() / "lib" / "libgpibdouble.so";
    ::setenv("JUVANO_GPIB_LIBRARY", library.c_str(), 1);
    ::setenv("JUVANO_GPIB_SOCKETS", joined.c_str(), 1);
}

} // namespace yrk::test
