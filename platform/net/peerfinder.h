// Who holds the other end of each of a batch of loopback connections we accepted, at a cost that
// does not grow with the machine's sockets: the kernel's socket diagnostics are asked for each
// connection by its ends. Where they cannot be asked (a kernel without them, a sandbox that
// refuses netlink), the socket tables are read instead, once for the whole batch and no further
// than MaxSocketTableLines, and the reason is kept to be told once.
#pragma once

#include <string>
#include <vector>

#include "platform/net/socketdiag.h"
#include "platform/net/socketowner.h"

namespace yrk
{

class PeerFinder
{
public:
    enum class Source
    {
        Diagnostics,
        Tables,
    };
    // `diagProtocol`: see SocketDiag (tests play a system without the diagnostics with it).
    explicit PeerFinder(Source source = Source::Diagnostics, int diagProtocol = -1);

    // Fills `found` of every query whose peer socket is there. One thread at a time.
    void Find(std::vector<PeerQuery>& queries);

    Source GetSource() const { return m_source; }
    // Why the finder reads the tables, once after it began to: empty before and afterwards.
    std::string TakeFallbackNotice();

private:
    // The diagnostics are believed once they have named a connection made to test them: the
    // kernel answers "no such socket" also where it has no diagnostics for TCP at all.
    bool Confirm();
    void FallBack(const std::string& why);

    SocketDiag m_diag;
    Source m_source;
    bool m_confirmed = false;
    std::string m_notice;
};

} // namespace yrk
