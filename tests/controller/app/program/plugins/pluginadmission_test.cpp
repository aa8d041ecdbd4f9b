// Clients that hold the plug-in port without being plug-ins: connections that never speak, and
// connections that only say hello, as many as the server serves and more. A real plug-in started
// from the start page's link still registers: silent connections are closed after a few seconds
// and only a few of them are held at a time (the rest wait in the system's backlog, the plug-in
// among them in its turn), and the plug-ins the controller started are counted apart from other
// clients.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "controller/app/core/plugins/server/jvserver.h"
#include "tests/controller/app/controlledapp.h"
#include "tests/controller/app/fakeplugin.h"
#include "tests/controller/app/pluginfolder.h"
#include "tests/controller/app/program/launchedplugins.h"
#include "tests/support/vxmsimprocess.h"

using namespace apptest;
using yrk::test::SimProcess;

namespace
{

// The user's own clients on the port, in threads of their own until the crowd goes: a burst
// (clients that each connect and close again and again, a little apart, as clients that retry
// do), or silent connections held open, each opened again as soon as the controller closed it.
class Crowd
{
public:
    enum class Kind
    {
        Burst,
        Silent,
    };
    Crowd(uint16_t port, Kind kind, size_t clients) : m_port(port)
    {
        if (kind == Kind::Burst)
            for (size_t i = 0; i < clients; ++i)
                m_threads.emplace_back([this] { Burst(); });
        else
            m_threads.emplace_back([this, clients] { Silent(clients); });
    }
    ~Crowd() { Stop(); }
    void Stop()
    {
        m_stop = true;
        for (auto& t : m_threads)
            if (t.joinable())
                t.join();
    }
    size_t Connections() const { return m_connections; }

private:
    int Connect()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(m_port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 &&
            errno != EINPROGRESS)
        {
            ::close(fd);
            return -1;
        }
        ++m_connections;
        return fd;
    }
    void Burst()
    {
        while (!m_stop)
        {
            const int fd = Connect();
            if (fd >= 0)
            {
                pollfd pfd{fd, POLLOUT, 0};
                ::poll(&pfd, 1, 100);
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void Silent(size_t clients)
    {
        std::vector<pollfd> fds(clients, pollfd{-1, POLLIN, 0});
        while (!m_stop)
        {
            // The controller's hello is read and dropped; a closed connection is made again,
            // a few hundred a round at most, so that the refill does not take the whole machine.
            size_t made = 0;
            for (pollfd& p : fds)
            {
                if (p.fd >= 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                {
                    uint8_t buffer[256];
                    const ssize_t n = ::recv(p.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                    {
                        ::close(p.fd);
                        p.fd = -1;
                    }
                }
                if (p.fd < 0 && made < 300)
                {
                    p.fd = Connect();
                    ++made;
                }
                p.revents = 0;
            }
            ::poll(fds.data(), fds.size(), 20);
        }
        for (const pollfd& p : fds)
            if (p.fd >= 0)
                ::close(p.fd);
    }

    uint16_t m_port;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_connections{0};
    std::vector<std::thread> m_threads;
};

// Room for this many more open files in this process (and the controller it starts); false
// when the system does not allow it.
bool RoomForFiles(rlim_t more)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    const rlim_t wanted = more + 1024;
    if (limit.rlim_cur >= wanted)
        return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted)
        return false;
    limit.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// The controller connected to the simulator, with the test plug-in in its folder, its server's
// port known; what it leaves is removed at the end.
struct AdmissionRun
{
    AdmissionRun(const char* name, const PluginDir& folder)
        : run(name, {JournalPattern(journals), "JUVANO_TEST_DEVICE=" + sim.Link()},
              "[paths]\nplugins=" + folder.Dir() + "\n"),
          guard(journals, folder.Dir()), m_folder(folder)
    {
        port = ServerPort(*run.app);
        ok = port != 0 && run.app->WaitForMessage("connected VXM240") &&
             run.app->WaitForMessage("plugins scanned 1");
    }
    ~AdmissionRun()
    {
        run.app.reset();
        guard.KillRemaining();
        std::error_code ignored;
        std::filesystem::remove_all(journals, ignored);
        std::filesystem::remove_all(run.home, ignored);
    }
    // The test plug-in started from its link.
    void StartPlugin() { run.Command("link vxm://plugins/start?" + m_folder.Path("addon_test")); }
    // The user's quit; the controller's exit code.
    int Quit()
    {
        run.Command("quit");
        return run.app->Wait(60);
    }

    SimProcess sim;
    const std::string journals = MakeTempDir();
    ControlledApp run;
    LaunchedGuard guard;
    uint16_t port = 0;
    bool ok = false;

private:
    const PluginDir& m_folder;
};

} // namespace

TEST(PluginAdmission, AStartedPluginRegistersWhileOtherClientsHoldThePort)
{
    PluginDir folder("admission");
    ASSERT_TRUE(folder.AddTest("addon_test"));
    const size_t served = yrk::JVServer::MaxConnections;
    const struct
    {
        const char* name;
        size_t clients;
        const char* title; // null: the clients never speak
    } cases[] = {
        {"silent", 40, nullptr},
        {"hello only", served + 2, "Hostile"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AdmissionRun a(c.name, folder);
        ControlledApp& run = a.run;
        const uint16_t port = a.port;
        ASSERT_TRUE(a.ok) << run.app->Messages();

        std::vector<std::unique_ptr<FakePlugin>> clients;
        for (size_t i = 0; i < c.clients; ++i)
        {
            clients.push_back(std::make_unique<FakePlugin>(port, c.title));
            ASSERT_TRUE(clients.back()->IsConnected());
        }
        if (c.title)
        {
            // Every place for clients of their kind is taken before the plug-in starts.
            ASSERT_TRUE(run.app->WaitForMessage(std::string("plugin name ") + c.title +
                                                " (ID: " + std::to_string(1000 + served) + ")"))
                << run.app->Messages();
        }

        a.StartPlugin();
        ASSERT_TRUE(run.app->WaitForMessage("plugin name Test plug-in (ID: ", 60))
            << run.app->Messages();
        if (c.title)
        {
            // The clients that said hello are served on; those beyond their bound were refused.
            EXPECT_EQ(clients.front()->Status(), 0u);
            EXPECT_TRUE(clients.back()->WaitForClose());
        }
        else
        {
            // Silent clients are closed, unanswered but for the controller's hello.
            RawPacket hello;
            ASSERT_TRUE(clients.front()->Receive(hello));
            EXPECT_EQ(hello.code, 13u);
            EXPECT_TRUE(clients.front()->WaitForClose());
        }
        clients.clear();
        EXPECT_EQ(a.Quit(), 0) << run.app->Messages();
    }
}

// The user's own clients crowd the port, and a plug-in started from its link still registers
// within 20 s: after a burst of thousands of connections opened and closed, and while 3,000
// silent connections are held and refilled as the controller closes them. The server decides
// by who a connection is, so the plug-in never waits behind the crowd.
TEST(PluginAdmission, AStartedPluginRegistersSoonWhateverTheUsersOwnClientsDo)
{
    PluginDir folder("crowd");
    ASSERT_TRUE(folder.AddTest("addon_test"));
    const struct
    {
        const char* name;
        Crowd::Kind kind;
        size_t clients;
        int seconds; // the crowd's time before the start; 0: it goes on through the start
    } cases[] = {
        {"a burst of thousands of connections before the start", Crowd::Kind::Burst, 8, 6},
        {"3,000 silent connections refilled as they close", Crowd::Kind::Silent, 3000, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.kind == Crowd::Kind::Silent && !RoomForFiles(c.clients))
            GTEST_SKIP() << "the system allows fewer than " << c.clients + 1024 << " open files";
        AdmissionRun a(c.name, folder);
        ControlledApp& run = a.run;
        ASSERT_TRUE(a.ok) << run.app->Messages();

        auto crowd = std::make_unique<Crowd>(a.port, c.kind, c.clients);
        if (c.seconds > 0)
        {
            std::this_thread::sleep_for(std::chrono::seconds(c.seconds));
            crowd->Stop();
            EXPECT_GT(crowd->Connections(), 3000u) << "a burst";
        }
        else
        {
            // Every one made once; the controller closes them as it sees fit, and they come back.
            ASSERT_TRUE(WaitUntil([&] { return crowd->Connections() >= c.clients; }, 30))
                << crowd->Connections() << " made";
        }
        const auto started = std::chrono::steady_clock::now();
        a.StartPlugin();
        EXPECT_TRUE(
            run.app->WaitForMessage("plugin name Test plug-in (ID: ", yrk::test::ScaledSeconds(20)))
            << crowd->Connections() << " connections\n"
            << run.app->Messages().substr(0, 20000);
        std::printf(
            "%s: %zu connections, registered %.1f s after the start\n", c.name,
            crowd->Connections(),
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        crowd.reset();
        EXPECT_EQ(a.Quit(), 0) << run.app->Messages().substr(0, 20000);
    }
}
