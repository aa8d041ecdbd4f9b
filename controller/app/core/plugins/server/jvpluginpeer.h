// Who connected to the plug-in server: the owner of the connection's other end and whether it is
// one of the plug-in processes this controller started. Plug-ins are trusted as the user's own
// programs; a connection whose socket belongs to another user is refused before its first packet
// is read. The look-up runs in the server's accepting thread, for every connection it took from
// the backlog at once, and costs the same however many sockets the machine has.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/net/peerfinder.h"

namespace yrk
{

struct JVPluginPeer
{
    bool known = false;    // the other end was found
    uid_t uid = 0;         // its owner
    bool launched = false; // held by one of the processes given
    pid_t pid = 0;         // that process
};

class JVPeerLookup
{
public:
    explicit JVPeerLookup(PeerFinder::Source source = PeerFinder::Source::Diagnostics)
        : m_finder(source)
    {
    }

    // The other ends of accepted loopback connections (their descriptors). `started` are the
    // processes the controller started that have not connected yet; each found at the other end
    // of a connection is taken out (a plug-in connects once), so that the processes looked
    // through are those still to come.
    std::vector<JVPluginPeer> LookUp(const std::vector<int>& descriptors,
                                     std::vector<pid_t>& started);

    // Why the look-up reads the kernel's socket tables instead of asking it, once.
    std::string TakeFallbackNotice() { return m_finder.TakeFallbackNotice(); }

private:
    PeerFinder m_finder;
};

} // namespace yrk
