/*
 * Turns the text of the kernel's socket tables into SocketTableEntry values and matches them
 * against connections we hold. FindPeerSocketsInTables counts the unanswered queries and passes
 * that count through both tables, so reading stops once it reaches zero. Addresses from table
 * lines and from socket calls are brought to the same 16-byte form, so they can be compared byte
 * for byte. ProcessHoldsSocket works separately, on the descriptor links of a process.
 */
#include "platform/net/socketowner.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace yrk
{

namespace
{

// Sixteen digits fill the 64 bits of value exactly, so longer text is refused before a digit could
// be shifted out. A bad character leaves value partly built, so callers must look at the result
// first.
bool ParseHex(const std::string& text, uint64_t& value)
{
    if (text.empty() || text.size() > 16)
        return false;
    value = 0;
    for (char c : text)
    {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return false;
        value = value << 4 | uint64_t(digit);
    }
    return true;
}

// Nineteen digits are at most 9999999999999999999, which fits in 64 bits; twenty might not.
bool ParseDecimal(const std::string& text, uint64_t& value)
{
    if (text.empty() || text.size() > 19)
        return false;
    value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + uint64_t(c - '0');
    }
    return true;
}

// "0100007F:1F90" (8 hex digits: IPv4) or 32 hex digits (IPv6), then the port.
bool ParseEnd(const std::string& text, SocketEnd& end)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string address = text.substr(0, colon);
    uint64_t port = 0;
    // The port must have exactly four digits: "1F90" gives 8080, while "50" is refused.
    if (!ParseHex(text.substr(colon + 1), port) || port > 0xFFFF || text.size() - colon - 1 != 4)
        return false;
    if (address.size() != 8 && address.size() != 32)
        return false;
    // The kernel prints each 32-bit word of the address as a number in its own byte order.
    std::array<uint8_t, 16> bytes{};
    const size_t words = address.size() / 8;
    for (size_t w = 0; w < words; ++w)
    {
        uint64_t word = 0;
        if (!ParseHex(address.substr(w * 8, 8), word))
            return false;
        const uint32_t native = static_cast<uint32_t>(word);
        // Copying the number's memory undoes the kernel's printing: on a little-endian machine
        // 0100007F becomes the bytes 7F 00 00 01, the loopback address in network order.
        std::memcpy(bytes.data() + 4 * w, &native, 4);
    }
    if (words == 1)
    {
        std::array<uint8_t, 4> v4{bytes[0], bytes[1], bytes[2], bytes[3]};
        end = SocketEndOf(v4, static_cast<uint16_t>(port));
    }
    else
    {
        end.address = bytes;
        end.port = static_cast<uint16_t>(port);
    }
    return true;
}

// Reads one table, at most MaxSocketTableLines of it, until every query is answered.
void FindIn(const char* path, std::vector<PeerQuery>& queries, size_t& open)
{
    std::ifstream table(path);
    std::string line;
    // A table that cannot be opened fails at the first getline and leaves the queries as they
    // were.
    for (size_t lines = 0; open > 0 && lines < MaxSocketTableLines && std::getline(table, line);
         ++lines)
    {
        const auto entry = ParseSocketTableLine(line);
        // A socket without an inode is held by no process any more (closed, orphaned, waiting
        // out its time): its client has gone.
        if (!entry || entry->inode == 0)
            continue;
        // The loop goes on after a match, as two queries may name the same connection and each
        // needs its entry.
        for (PeerQuery& query : queries)
        {
            if (!query.found && entry->local == query.peer && entry->remote == query.ours)
            {
                query.found = entry;
                --open;
            }
        }
    }
}

// An IPv4 address takes the mapped form here as in ParseEnd, so ends from either source compare
// equal. Other families, such as Unix sockets, give false.
bool EndOf(const sockaddr_storage& address, SocketEnd& end)
{
    if (address.ss_family == AF_INET)
    {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        std::array<uint8_t, 4> bytes{};
        std::memcpy(bytes.data(), &v4.sin_addr, 4);
        end = SocketEndOf(bytes, ntohs(v4.sin_port));
        return true;
    }
    if (address.ss_family == AF_INET6)
    {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        std::memcpy(end.address.data(), &v6.sin6_addr, 16);
        end.port = ntohs(v6.sin6_port);
        return true;
    }
    return false;
}

} // namespace

SocketEnd SocketEndOf(const std::array<uint8_t, 4>& address, uint16_t port)
{
    SocketEnd end;
    end.address[10] = 0xFF;
    end.address[11] = 0xFF;
    std::memcpy(end.address.data() + 12, address.data(), 4);
    end.port = port;
    return end;
}

std::optional<SocketTableEntry> ParseSocketTableLine(const std::string& line)
{
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode
    std::istringstream fields(line);
    // Splitting at blanks keeps tx:rx and tr:when as one field each, which makes the inode the
    // tenth; anything after it is ignored.
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
          timeout >> inode))
        return std::nullopt;
    // The title line starts with "sl", without a colon, and is turned away here.
    if (slot.size() < 2 || slot.back() != ':')
        return std::nullopt;
    SocketTableEntry entry;
    uint64_t number = 0;
    if (!ParseEnd(local, entry.local) || !ParseEnd(remote, entry.remote) ||
        !ParseDecimal(uid, number) || number > 0xFFFFFFFFu)
        return std::nullopt;
    entry.uid = static_cast<uid_t>(number);
    if (!ParseDecimal(inode, entry.inode))
        return std::nullopt;
    return entry;
}

void FindPeerSocketsInTables(std::vector<PeerQuery>& queries)
{
    size_t open = 0;
    for (const PeerQuery& query : queries)
        open += query.found ? 0 : 1;
    FindIn("/proc/net/tcp", queries, open);
    // A dual-stack IPv6 socket is listed in this table even when its connection runs over IPv4, so
    // the first table alone may not have the peer.
    FindIn("/proc/net/tcp6", queries, open);
}

std::optional<SocketTableEntry> FindPeerSocket(const SocketEnd& ours, const SocketEnd& peer)
{
    std::vector<PeerQuery> one{PeerQuery{ours, peer, std::nullopt}};
    FindPeerSocketsInTables(one);
    return one.front().found;
}

bool ConnectionEnds(int fd, SocketEnd& ours, SocketEnd& peer)
{
    sockaddr_storage local{}, remote{};
    socklen_t localSize = sizeof(local), remoteSize = sizeof(remote);
    return getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) == 0 &&
           getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &remoteSize) == 0 &&
           EndOf(local, ours) && EndOf(remote, peer);
}

bool ProcessHoldsSocket(pid_t pid, uint64_t inode)
{
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    bool found = false;
    while (!found)
    {
        const dirent* item = readdir(dir);
        if (!item)
            break;
        if (item->d_name[0] == '.')
            continue;
        char target[64];
        const std::string link = folder + "/" + item->d_name;
        const ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
        // readlink adds no terminating zero, so the length is compared first. A failed call gives
        // -1, which matches no length, for instance when the descriptor was closed in the
        // meantime.
        found =
            n == ssize_t(wanted.size()) && wanted.compare(0, wanted.size(), target, size_t(n)) == 0;
    }
    closedir(dir);
    return found;
}

} // namespace yrk
