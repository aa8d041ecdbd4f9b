// Who holds the other end of a loopback TCP connection. TCP carries no credentials of its peer,
// but the kernel's socket tables (/proc/net/tcp and /proc/net/tcp6) name the owner (user ID) and
// the inode of every socket: the peer's socket is the entry whose local end is our remote end and
// whose remote end is our local end. The parser of a table line is pure; the look-ups read the
// tables and a process's descriptors and nothing else.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace yrk
{

// One end of a connection: an IPv6 address (an IPv4 one in its mapped form ::ffff:a.b.c.d, as
// an IPv4 table entry and a mapped IPv6 one name the same end) and a port.
struct SocketEnd
{
    std::array<uint8_t, 16> address{}; // network order
    uint16_t port = 0;

    bool operator==(const SocketEnd& other) const
    {
        return address == other.address && port == other.port;
    }
    bool operator!=(const SocketEnd& other) const { return !(*this == other); }
};

// The end of an IPv4 address (four bytes in network order) and a port.
SocketEnd SocketEndOf(const std::array<uint8_t, 4>& address, uint16_t port);

struct SocketTableEntry
{
    SocketEnd local;
    SocketEnd remote;
    uid_t uid = 0;
    uint64_t inode = 0;
};

// One line of /proc/net/tcp or /proc/net/tcp6 ("  0: 0100007F:1035 0100007F:D2C4 01 ... 1000 0
// 12345 ..."): the addresses as the kernel prints them (32-bit words in hexadecimal, each in
// this machine's byte order), the ports in hexadecimal, the user ID and the inode. Nothing for
// the title line or a line that does not have that shape.
std::optional<SocketTableEntry> ParseSocketTableLine(const std::string& line);

// The entry of the socket whose local end is `peer` and whose remote end is `ours`: the other
// end of the connection we hold between `ours` and `peer`, looked for in /proc/net/tcp and
// /proc/net/tcp6. Nothing when neither table can be read or none has it (the peer has gone, no
// process holds it any more, or it lives in another network namespace). Its cost grows with the
// machine's sockets: the tables list every one (see SocketDiag for the look-up that does not).
std::optional<SocketTableEntry> FindPeerSocket(const SocketEnd& ours, const SocketEnd& peer);

// The most lines read of each table: a machine with more sockets costs no more than this, and a
// socket listed after them is not found.
constexpr size_t MaxSocketTableLines = 50000;

// One connection we hold, and the entry of its other end once found.
struct PeerQuery
{
    SocketEnd ours;
    SocketEnd peer;
    std::optional<SocketTableEntry> found;
};
// FindPeerSocket for each query whose peer is not found yet, with one reading of the tables for
// all of them.
void FindPeerSocketsInTables(std::vector<PeerQuery>& queries);

// Both ends of a connected socket descriptor; false when it has none (not connected, not TCP).
bool ConnectionEnds(int fd, SocketEnd& ours, SocketEnd& peer);

// True when process `pid` has a descriptor open on the socket with this inode (one of our own
// processes: another user's descriptors cannot be read).
bool ProcessHoldsSocket(pid_t pid, uint64_t inode);

} // namespace yrk
