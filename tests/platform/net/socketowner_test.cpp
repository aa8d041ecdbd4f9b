// The owner of a loopback connection's other end: table lines of both kernel tables as the
// kernel prints them (IPv4, IPv6, IPv4 in its mapped IPv6 form) and lines that must give nothing;
// then a real connection of this process, whose other end is found with our user ID and an inode
// that this process holds and no other number names.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/net/socketowner.h"

using namespace yrk;

namespace
{

// Gives the expected end for an IPv4 address, its bytes in the order they are written, with the
// port in host byte order.
SocketEnd V4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port)
{
    return SocketEndOf({a, b, c, d}, port);
}

// The address is in network order, so the loopback address has its 1 in the last byte; the port is
// in host order.
SocketEnd V6(std::array<uint8_t, 16> address, uint16_t port)
{
    SocketEnd end;
    end.address = address;
    end.port = port;
    return end;
}

// A descriptor closed at the end of its scope.
struct Fd
{
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

TEST(SocketOwner, TableLinesOfBothTables)
{
    const std::array<uint8_t, 16> loopback6{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const struct
    {
        const char* what;
        const char* line;
        SocketEnd local, remote;
        uid_t uid;
        // Needs 64 bits: the last case has 4294967297, which is 2^32 + 1 and would become 1 if cut
        // to 32 bits.
        uint64_t inode;
    } cases[] = {
        {"IPv4, connected",
         "   3: 0100007F:1035 0100007F:D2C4 01 00000000:00000000 00:00000000 00000000  1000        "
         "0 "
         "4436782 1 0000000000000000 20 4 30 10 -1",
         V4(127, 0, 0, 1, 0x1035), V4(127, 0, 0, 1, 0xD2C4), 1000, 4436782},
        {"IPv4, listening on every address",
         "   0: 00000000:07E8 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        "
         "0 "
         "5123 1 00000000c359fed1 100 0 0 10 0",
         V4(0, 0, 0, 0, 0x07E8), V4(0, 0, 0, 0, 0), 0, 5123},
        {"IPv4, other words in their order",
         "  12: 0A01A8C0:0016 6401A8C0:C001 01 00000000:00000000 02:00097B2E 00000000 65534 0 99 2",
         V4(192, 168, 1, 10, 22), V4(192, 168, 1, 100, 0xC001), 65534, 99},
        {"IPv6 loopback",
         "   1: 00000000000000000000000001000000:0277 00000000000000000000000001000000:E5A0 01 "
         "00000000:00000000 00:00000000 00000000   104        0 777 1",
         V6(loopback6, 0x0277), V6(loopback6, 0xE5A0), 104, 777},
        {"IPv4 mapped into IPv6 names the same end as the IPv4 table",
         "   2: 0000000000000000FFFF00000100007F:1035 0000000000000000FFFF00000100007F:D2C5 01 "
         "00000000:00000000 00:00000000 00000000  1000        0 4294967297 1",
         V4(127, 0, 0, 1, 0x1035), V4(127, 0, 0, 1, 0xD2C5), 1000, 4294967297ull},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto entry = ParseSocketTableLine(c.line);
        ASSERT_TRUE(entry.has_value());
        EXPECT_TRUE(entry->local == c.local);
        EXPECT_TRUE(entry->remote == c.remote);
        EXPECT_EQ(entry->uid, c.uid);
        EXPECT_EQ(entry->inode, c.inode);
    }

    // After the heading and the empty line, each line spoils one thing: no inode, no colon after
    // the slot number, no colon before the port, an address of seven digits, a G among the hex
    // digits, a port of five digits, a negative user ID, one too large, and a letter in the inode.
    // The user ID 4294967296 is 2^32, which would wrap to 0, the ID of root, if it were cut to 32
    // bits.
    const char* refused[] = {
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
        "timeout inode",
        "",
        "   3: 0100007F:1035 0100007F:D2C4 01 00000000:00000000 00:00000000 00000000  1000  0",
        "   3 0100007F:1035 0100007F:D2C4 01 00000000:00000000 00:00000000 00000000 1000 0 44 1",
        "   3: 0100007F1035 0100007F:D2C4 01 00000000:00000000 00:00000000 00000000 1000 0 44 1",
        "   3: 0100007:1035 0100007F:D2C4 01 00000000:00000000 00:00000000 00000000 1000 0 44 1",
        "   3: 0100007G:1035 0100007F:D2C4 01 00000000:00000000 00:00000000 00000000 1000 0 44 1",
        "   3: 0100007F:10355 0100007F:D2C4 01 00000000:00000000 00:00000000 00000000 1000 0 44 1",
        "   3: 0100007F:1035 0100007F:D2C4 01 00000000:00000000 00:00000000 00000000 -1 0 44 1",
        "   3: 0100007F:1035 0100007F:D2C4 01 00000000:00000000 00:00000000 00000000 4294967296 0 "
        "44 1",
        "   3: 0100007F:1035 0100007F:D2C4 01 00000000:00000000 00:00000000 00000000 1000 0 4x4 1",
    };
    for (const char* line : refused)
        EXPECT_FALSE(ParseSocketTableLine(line).has_value()) << line;
}

TEST(SocketOwner, TheOtherEndOfARealConnectionIsOursAndHeldByUs)
{
    Fd listener{::socket(AF_INET, SOCK_STREAM, 0)};
    ASSERT_GE(listener.fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ASSERT_EQ(::bind(listener.fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener.fd, 1), 0);
    // bind was given port 0, so the port the kernel chose has to be read back before the client
    // can connect to it.
    ASSERT_EQ(::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
    Fd client{::socket(AF_INET, SOCK_STREAM, 0)};
    ASSERT_EQ(::connect(client.fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    Fd accepted{::accept(listener.fd, nullptr, nullptr)};
    ASSERT_GE(accepted.fd, 0);

    SocketEnd ours, peer;
    ASSERT_TRUE(ConnectionEnds(accepted.fd, ours, peer));
    EXPECT_EQ(ours.port, ntohs(address.sin_port));
    // The client's port is chosen by the kernel and not known beforehand, so it is taken from the
    // answer and only the address is really compared.
    EXPECT_TRUE(peer == V4(127, 0, 0, 1, peer.port));
    // Takes the ends as the accepted socket sees them and returns the entry of the opposite
    // socket, whose local end is therefore peer.
    const auto entry = FindPeerSocket(ours, peer);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->uid, geteuid());
    EXPECT_TRUE(entry->local == peer);
    EXPECT_TRUE(ProcessHoldsSocket(getpid(), entry->inode));

    // The accepted end is not the peer's: looked up the other way round, it is another socket.
    const auto accepting = FindPeerSocket(peer, ours);
    ASSERT_TRUE(accepting.has_value());
    EXPECT_NE(accepting->inode, entry->inode);
    EXPECT_FALSE(ProcessHoldsSocket(getpid(), entry->inode + 1000000007ull));
    EXPECT_FALSE(ProcessHoldsSocket(1, entry->inode)) << "the first process holds none of ours";
    // Our end is right and only the client's port is changed to 1, so a match on one end alone
    // must not be enough.
    EXPECT_FALSE(FindPeerSocket(ours, V4(127, 0, 0, 1, 1)).has_value());

    // Closed, it is held no more.
    ::close(client.fd);
    // Keeps the destructor from closing the number again. The accepted end is still open here, so
    // the check that follows depends on the client's descriptor and not on the connection as a
    // whole.
    client.fd = -1;
    EXPECT_FALSE(ProcessHoldsSocket(getpid(), entry->inode));
}
