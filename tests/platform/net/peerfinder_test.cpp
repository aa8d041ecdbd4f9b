// The other end of real loopback connections of the test itself, of every kind a plug-in may
// make (IPv4, IPv6, an IPv6 socket on an IPv4 port), found by the kernel's socket diagnostics and
// by the tables alike, with our user ID and the inode of the client's own descriptor; a client
// that has gone is not found; a finder whose diagnostics cannot be asked reads the tables and
// says so once; a batch of connections is found in one go.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/net/peerfinder.h"
#include "platform/net/socketdiag.h"
#include "platform/net/socketowner.h"

using namespace yrk;

namespace
{

// A netlink protocol number no family is registered for: a system without the diagnostics.
constexpr int kNoDiagnostics = 30;

// Owns one descriptor, with -1 for none. Copying is deleted because two owners would close the
// same number twice, and the second close could hit a descriptor opened in between. For the same
// reason a test that closes fd by hand sets it to -1 at once.
struct Fd
{
    int fd = -1;
    explicit Fd(int d = -1) : fd(d) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

enum class Kind
{
    V4,
    V6,
    MappedClient, // an IPv6 socket connected to an IPv4 listener through ::ffff:127.0.0.1
};

// A listener, a client connected to it and the accepted end.
struct Connection
{
    Fd listener, client, accepted;
    // Both are seen from the accepted end: ours is the listener's address and port, peer is the
    // client's own. They keep their defaults when a step of the constructor fails.
    SocketEnd ours, peer;

    // A gtest ASSERT cannot be used in a constructor, so the first call that fails returns early
    // and leaves accepted at -1; the tests ask Ok() before they use the connection.
    explicit Connection(Kind kind)
    {
        const bool v6Listener = kind == Kind::V6;
        listener.fd = ::socket(v6Listener ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        sockaddr_storage address{};
        socklen_t size = 0;
        if (v6Listener)
        {
            auto& a = reinterpret_cast<sockaddr_in6&>(address);
            a.sin6_family = AF_INET6;
            a.sin6_addr = in6addr_loopback;
            size = sizeof a;
        }
        else
        {
            auto& a = reinterpret_cast<sockaddr_in&>(address);
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            size = sizeof a;
        }
        // The port is still 0 here, so bind lets the kernel choose a free one. getsockname writes
        // the chosen port back into address, which both kinds of client below connect to.
        if (::bind(listener.fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener.fd, 64) != 0 ||
            ::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        if (kind == Kind::MappedClient)
        {
            sockaddr_in6 mapped{};
            mapped.sin6_family = AF_INET6;
            // The port is already in network byte order, so it is copied without htons.
            mapped.sin6_port = reinterpret_cast<sockaddr_in&>(address).sin_port;
            ::inet_pton(AF_INET6, "::ffff:127.0.0.1", &mapped.sin6_addr);
            client.fd = ::socket(AF_INET6, SOCK_STREAM, 0);
            if (::connect(client.fd, reinterpret_cast<sockaddr*>(&mapped), sizeof mapped) != 0)
                return;
        }
        else
        {
            client.fd = ::socket(address.ss_family, SOCK_STREAM, 0);
            if (::connect(client.fd, reinterpret_cast<sockaddr*>(&address), size) != 0)
                return;
        }
        // One thread can play both sides: connect returns once the kernel has completed the
        // handshake, and the connection then waits in the listen queue, so accept finds it there.
        accepted.fd = ::accept(listener.fd, nullptr, nullptr);
        if (accepted.fd >= 0)
            ConnectionEnds(accepted.fd, ours, peer);
    }
    // The result of ConnectionEnds is not kept, so a peer port other than 0 is the sign that the
    // ends were filled in.
    bool Ok() const { return accepted.fd >= 0 && peer.port != 0; }
    // The inode fstat gives for a socket is the number the kernel reports for it elsewhere, which
    // makes it a reference independent of the finder. 0 stands for a failed fstat.
    uint64_t ClientInode() const
    {
        struct stat st
        {
        };
        return ::fstat(client.fd, &st) == 0 ? uint64_t(st.st_ino) : 0;
    }
};

// Asks for a batch of one. The finder writes its answer into the query itself, so found starts
// empty and is read back after the call.
std::optional<SocketTableEntry> Find(PeerFinder& finder, const Connection& c)
{
    std::vector<PeerQuery> one{PeerQuery{c.ours, c.peer, std::nullopt}};
    finder.Find(one);
    return one.front().found;
}

} // namespace

TEST(PeerFinder, EveryKindOfLoopbackConnectionIsFoundByTheDiagnosticsAndByTheTables)
{
    const struct
    {
        const char* what;
        Kind kind;
    } cases[] = {
        {"IPv4", Kind::V4},
        {"IPv6", Kind::V6},
        {"an IPv6 client of an IPv4 listener", Kind::MappedClient},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Connection connection(c.kind);
        ASSERT_TRUE(connection.Ok()) << std::strerror(errno);
        const uint64_t inode = connection.ClientInode();
        ASSERT_NE(inode, 0u);

        SocketDiag diag;
        SocketTableEntry entry;
        // The socket sought comes first, named by its own local end and then its remote end. For
        // the client that is peer, then ours, the reverse of how the accepted end sees them.
        ASSERT_EQ(diag.Find(connection.peer, connection.ours, entry), SocketDiag::Answer::Found)
            << diag.GetProblem();
        EXPECT_EQ(entry.uid, geteuid());
        EXPECT_EQ(entry.inode, inode);
        // Asked the other way round, it is the accepted end: another socket.
        ASSERT_EQ(diag.Find(connection.ours, connection.peer, entry), SocketDiag::Answer::Found);
        EXPECT_NE(entry.inode, inode);

        for (PeerFinder::Source source :
             {PeerFinder::Source::Diagnostics, PeerFinder::Source::Tables})
        {
            PeerFinder finder(source);
            const auto found = Find(finder, connection);
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->uid, geteuid());
            EXPECT_EQ(found->inode, inode);
            EXPECT_TRUE(ProcessHoldsSocket(getpid(), found->inode));
            EXPECT_EQ(finder.GetSource(), source) << "no fallback where the source works";
            EXPECT_EQ(finder.TakeFallbackNotice(), "");
        }
    }
}

TEST(PeerFinder, AClientThatHasGoneIsNotFound)
{
    // A plain close leaves the client's end in a closing state while the accepted end stays open;
    // a reset drops it at once. Neither has a descriptor any more, so both must count as gone.
    for (const bool reset : {false, true})
    {
        SCOPED_TRACE(reset ? "reset" : "closed");
        Connection connection(Kind::V4);
        ASSERT_TRUE(connection.Ok());
        if (reset)
        {
            // Lingering switched on with a time of 0 makes close send a reset instead of the
            // normal shutdown.
            const linger now{1, 0};
            ::setsockopt(connection.client.fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        }
        ::close(connection.client.fd);
        connection.client.fd = -1;
        SocketDiag diag;
        SocketTableEntry entry;
        EXPECT_EQ(diag.Find(connection.peer, connection.ours, entry), SocketDiag::Answer::NotFound);
        for (PeerFinder::Source source :
             {PeerFinder::Source::Diagnostics, PeerFinder::Source::Tables})
        {
            PeerFinder finder(source);
            EXPECT_FALSE(Find(finder, connection).has_value());
        }
    }
    // Ends no socket has.
    SocketDiag diag;
    SocketTableEntry entry;
    EXPECT_EQ(diag.Find(SocketEndOf({127, 0, 0, 1}, 1), SocketEndOf({127, 0, 0, 1}, 2), entry),
              SocketDiag::Answer::NotFound);
}

TEST(PeerFinder, WithoutTheDiagnosticsTheTablesServeAndTheFinderSaysSoOnce)
{
    Connection first(Kind::V4), second(Kind::V4);
    ASSERT_TRUE(first.Ok() && second.Ok());
    SocketDiag missing(kNoDiagnostics);
    SocketTableEntry entry;
    // Unavailable is kept apart from NotFound: the question could not be put at all, which says
    // nothing about whether the socket exists. The finder below turns to the tables in this case.
    EXPECT_EQ(missing.Find(first.peer, first.ours, entry), SocketDiag::Answer::Unavailable);
    EXPECT_NE(missing.GetProblem().find("socket: "), std::string::npos) << missing.GetProblem();

    PeerFinder finder(PeerFinder::Source::Diagnostics, kNoDiagnostics);
    const auto found = Find(finder, first);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->inode, first.ClientInode());
    // The change of source outlasts the call that caused it. Taking the notice also clears it, so
    // the lookup of the second connection must succeed without leaving a new one.
    EXPECT_EQ(finder.GetSource(), PeerFinder::Source::Tables);
    const std::string notice = finder.TakeFallbackNotice();
    EXPECT_NE(notice.find("cannot be read"), std::string::npos) << notice;
    ASSERT_TRUE(Find(finder, second).has_value());
    EXPECT_EQ(finder.TakeFallbackNotice(), "") << "said once";
}

TEST(PeerFinder, ABatchIsFoundInOneGoByEitherSource)
{
    std::vector<std::unique_ptr<Connection>> connections;
    for (int i = 0; i < 40; ++i)
    {
        // Odd indexes are plain IPv4 and even ones mapped, 20 of each, so one batch mixes both
        // address families. The pointers are needed because a Connection cannot be copied or
        // moved.
        connections.push_back(std::make_unique<Connection>(i % 2 ? Kind::V4 : Kind::MappedClient));
        ASSERT_TRUE(connections.back()->Ok());
    }
    // One whose client went, in the middle of the batch.
    ::close(connections[7]->client.fd);
    connections[7]->client.fd = -1;
    for (PeerFinder::Source source : {PeerFinder::Source::Diagnostics, PeerFinder::Source::Tables})
    {
        // The batch is built anew for each source, so that answers left by the first cannot pass
        // for those of the second. Its order is that of connections, so index i means the same in
        // both.
        std::vector<PeerQuery> batch;
        for (const auto& c : connections)
            batch.push_back(PeerQuery{c->ours, c->peer, std::nullopt});
        PeerFinder finder(source);
        finder.Find(batch);
        for (size_t i = 0; i < batch.size(); ++i)
        {
            SCOPED_TRACE(i);
            // Query 7 still carries the ends noted while its client was alive. It must stay empty
            // without shifting the answers of its neighbours, which the inode check of the other
            // 39 would show.
            if (i == 7)
            {
                EXPECT_FALSE(batch[i].found.has_value());
                continue;
            }
            ASSERT_TRUE(batch[i].found.has_value());
            EXPECT_EQ(batch[i].found->inode, connections[i]->ClientInode());
        }
    }
}
