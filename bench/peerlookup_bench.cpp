// The cost of finding who holds the other end of one loopback connection (the plug-in server's
// look-up for each connection it accepts), with 250 and with 20,000 sockets on the machine: the
// kernel's socket tables read and parsed line by line (the baseline: /proc/net/tcp and tcp6,
// whose length grows with the machine's sockets) beside the kernel's socket diagnostics asked
// for the one connection by its ends. Each is measured for connections that are there (64 of
// them in turn, wherever the kernel lists them) and for a client that has gone (nothing found:
// the tables are read to their end). The benchmark runs in a network namespace of its own
// where it can (as root, or where user namespaces are allowed), so that the machine's other
// sockets do not count; elsewhere the counter "sockets" says how many lines the tables really
// had. The sockets are loopback connections held by child processes (each within its own limit
// of open files), which end with the benchmark.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/socketdiag.h"
#include "platform/net/socketowner.h"

namespace
{

size_t TableLines()
{
    size_t lines = 0;
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"})
    {
        std::ifstream table(path);
        std::string line;
        // Without the title line.
        for (bool first = true; std::getline(table, line); first = false)
            lines += first ? 0 : 1;
    }
    return lines;
}

// Loopback connections held by a child process until the crowd goes: each is two sockets.
class Holder
{
public:
    explicit Holder(size_t connections)
    {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0)
        {
            // It goes with the benchmark, however that ends.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(ready[0]);
            ::close(release[1]);
            Hold(connections, ready[1], release[0]);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char done = 0;
        m_ok = m_pid > 0 && ::read(ready[0], &done, 1) == 1 && done == 'y';
        ::close(ready[0]);
    }
    ~Holder()
    {
        if (m_release >= 0)
            ::close(m_release);
        // The children made after this one hold its pipe too: it is ended, not waited out.
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    bool Ok() const { return m_ok; }

private:
    // In the child: the connections, then a wait until the parent lets go (or goes itself).
    static void Hold(size_t connections, int ready, int release)
    {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bool ok = ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  ::listen(listener, 128) == 0 &&
                  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0;
        std::vector<int> fds;
        for (size_t i = 0; ok && i < connections; ++i)
        {
            const int client = ::socket(AF_INET, SOCK_STREAM, 0);
            ok = client >= 0 &&
                 ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            const int accepted = ok ? ::accept(listener, nullptr, nullptr) : -1;
            ok = ok && accepted >= 0;
            fds.push_back(client);
            fds.push_back(accepted);
        }
        const char answer = ok ? 'y' : 'n';
        ssize_t ignored = ::write(ready, &answer, 1);
        (void)ignored;
        char byte;
        while (::read(release, &byte, 1) > 0)
        {
        }
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
        ::close(listener);
    }

    pid_t m_pid = -1;
    int m_release = -1;
    bool m_ok = false;
};

// The machine brought to about `sockets` sockets, with connections of this process among them
// whose other ends are looked up.
class Crowd
{
public:
    static constexpr size_t Own = 64;

    explicit Crowd(size_t sockets)
    {
        const size_t present = TableLines();
        // The connections of this process come afterwards, as the newest.
        const size_t later = 2 * Own + 1;
        size_t connections = sockets > present + later ? (sockets - present - later) / 2 : 0;
        constexpr size_t kPerChild = 1000;
        while (connections > 0)
        {
            const size_t here = std::min(connections, kPerChild);
            m_holders.push_back(std::make_unique<Holder>(here));
            if (!m_holders.back()->Ok())
                return;
            connections -= here;
        }
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, int(Own)) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        for (size_t i = 0; i < Own; ++i)
        {
            const int client = ::socket(AF_INET, SOCK_STREAM, 0);
            m_fds.push_back(client);
            if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                return;
            const int accepted = ::accept(m_listener, nullptr, nullptr);
            m_fds.push_back(accepted);
            Ends ends;
            if (accepted < 0 || !yrk::ConnectionEnds(accepted, ends.ours, ends.peer))
                return;
            m_ends.push_back(ends);
        }
        m_lines = TableLines();
        m_ok = true;
    }
    ~Crowd()
    {
        for (int fd : m_fds)
            if (fd >= 0)
                ::close(fd);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    bool Ok() const { return m_ok; }
    size_t Lines() const { return m_lines; }
    struct Ends
    {
        yrk::SocketEnd ours, peer;
    };
    // The connections in turn; with `gone`, the ends of a client that has gone.
    const Ends& Next(bool gone)
    {
        if (gone)
        {
            static const Ends none{yrk::SocketEndOf({127, 0, 0, 1}, 1),
                                   yrk::SocketEndOf({127, 0, 0, 1}, 2)};
            return none;
        }
        m_next = (m_next + 1) % m_ends.size();
        return m_ends[m_next];
    }

private:
    std::vector<std::unique_ptr<Holder>> m_holders;
    int m_listener = -1;
    std::vector<int> m_fds;
    std::vector<Ends> m_ends;
    size_t m_next = 0;
    bool m_ok = false;
    size_t m_lines = 0;
};

// One crowd at a time, kept while the benchmarks of its size run.
Crowd& CrowdOf(size_t sockets)
{
    static std::unique_ptr<Crowd> crowd;
    static size_t size = 0;
    if (!crowd || size != sockets)
    {
        crowd.reset();
        crowd = std::make_unique<Crowd>(sockets);
        size = sockets;
    }
    return *crowd;
}

// Arguments: the sockets on the machine, and 1 for a client that has gone.
void BM_SocketTables(benchmark::State& state)
{
    Crowd& crowd = CrowdOf(size_t(state.range(0)));
    const bool gone = state.range(1) != 0;
    if (!crowd.Ok())
    {
        state.SkipWithError("the crowd of sockets could not be made");
        return;
    }
    for (auto _ : state)
    {
        const Crowd::Ends& ends = crowd.Next(gone);
        auto found = yrk::FindPeerSocket(ends.ours, ends.peer);
        if (found.has_value() == gone)
            state.SkipWithError("the tables did not answer as they should");
        benchmark::DoNotOptimize(found);
    }
    state.counters["sockets"] = double(crowd.Lines());
}

void BM_SocketDiagnostics(benchmark::State& state)
{
    Crowd& crowd = CrowdOf(size_t(state.range(0)));
    const bool gone = state.range(1) != 0;
    if (!crowd.Ok())
    {
        state.SkipWithError("the crowd of sockets could not be made");
        return;
    }
    yrk::SocketDiag diag;
    yrk::SocketTableEntry entry;
    const auto expected = gone ? yrk::SocketDiag::Answer::NotFound : yrk::SocketDiag::Answer::Found;
    for (auto _ : state)
    {
        const Crowd::Ends& ends = crowd.Next(gone);
        if (diag.Find(ends.peer, ends.ours, entry) != expected)
            state.SkipWithError(
                ("the diagnostics did not answer as they should: " + diag.GetProblem()).c_str());
        benchmark::DoNotOptimize(entry);
    }
    state.counters["sockets"] = double(crowd.Lines());
}

// A network namespace of this process's own with its loopback interface up; false (and the
// machine's own namespace kept) where none can be made.
bool OwnNetwork()
{
    if (::unshare(CLONE_NEWNET) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = short(request.ifr_flags | IFF_UP);
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    if (fd >= 0)
        ::close(fd);
    return up;
}

} // namespace

// Each size's crowd serves every look-up in turn.
BENCHMARK(BM_SocketTables)->Args({250, 0})->Args({250, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SocketDiagnostics)->Args({250, 0})->Args({250, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SocketTables)->Args({20000, 0})->Args({20000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SocketDiagnostics)->Args({20000, 0})->Args({20000, 1})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    const bool own = OwnNetwork();
    std::printf("sockets counted in %s\n",
                own ? "a network namespace of the benchmark's own" : "the machine's namespace");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
