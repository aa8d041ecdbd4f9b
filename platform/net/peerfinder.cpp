/*
 * Finds the sockets at the other end of a batch of connections, from one of two sources. Find asks
 * the kernel's socket diagnostics for one query at a time, after Confirm has tried them on a
 * loopback connection of its own. If they fail that trial or stop answering, FallBack switches the
 * object to the socket tables, and the same call reads those for the queries still unanswered.
 */
#include "platform/net/peerfinder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace yrk
{

namespace
{

// Closes a descriptor at the end of its scope.
struct Descriptor
{
    int fd = -1;
    explicit Descriptor(int d) : fd(d) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

} // namespace

PeerFinder::PeerFinder(Source source, int diagProtocol) : m_diag(diagProtocol), m_source(source)
{
}

// Nothing sets m_source back, so later calls to Find go straight to the tables.
void PeerFinder::FallBack(const std::string& why)
{
    m_source = Source::Tables;
    m_notice = why;
}

std::string PeerFinder::TakeFallbackNotice()
{
    std::string notice;
    // The swap hands the text over and empties the member in one step, so a second call returns an
    // empty string.
    notice.swap(m_notice);
    return notice;
}

bool PeerFinder::Confirm()
{
    Descriptor listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0, so bind picks a free one; getsockname then writes it into address, which
    // connect uses below.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener.fd < 0 ||
        ::bind(listener.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.fd, 1) != 0 ||
        ::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    {
        // Without a connection to test them with, they are taken as they answer.
        return true;
    }
    Descriptor client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (client.fd < 0 ||
        ::connect(client.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return true;
    // connect can finish before this call because the kernel completes the handshake for a
    // listening socket, so one thread plays both sides.
    Descriptor accepted(::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC));
    SocketEnd ours, peer;
    struct stat own
    {
    };
    if (accepted.fd < 0 || !ConnectionEnds(accepted.fd, ours, peer) ||
        ::fstat(client.fd, &own) != 0)
        return true;
    // Seen from the accepted end, peer is the client's own end, so the inode named must be the one
    // fstat gave for client.
    SocketTableEntry entry;
    switch (m_diag.Find(peer, ours, entry))
    {
    case SocketDiag::Answer::Found:
        if (entry.inode == uint64_t(own.st_ino))
            return true;
        FallBack("the kernel's socket diagnostics named another socket for a test connection");
        return false;
    case SocketDiag::Answer::NotFound:
        FallBack("the kernel's socket diagnostics do not know a test connection");
        return false;
    case SocketDiag::Answer::Unavailable:
        break;
    }
    FallBack("the kernel's socket diagnostics cannot be read (" + m_diag.GetProblem() + ")");
    return false;
}

void PeerFinder::Find(std::vector<PeerQuery>& queries)
{
    if (m_source == Source::Diagnostics && !m_confirmed)
        m_confirmed = Confirm();
    if (m_source == Source::Diagnostics)
    {
        for (PeerQuery& query : queries)
        {
            if (query.found)
                continue;
            SocketTableEntry entry;
            const SocketDiag::Answer answer = m_diag.Find(query.peer, query.ours, entry);
            if (answer == SocketDiag::Answer::Found)
                query.found = entry;
            else if (answer == SocketDiag::Answer::Unavailable)
            {
                FallBack("the kernel's socket diagnostics cannot be read any more (" +
                         m_diag.GetProblem() + ")");
                // Answers got so far stay in their queries; the tables fill in only the rest.
                break;
            }
        }
        if (m_source == Source::Diagnostics)
            return;
    }
    FindPeerSocketsInTables(queries);
}

} // namespace yrk
