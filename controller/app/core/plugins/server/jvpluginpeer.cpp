/*
 * Finds, for a batch of accepted connections, who owns the other end and which started process
 * holds it. LookUp gathers the address queries, has the finder answer them together, then matches
 * sockets of the controller's own user to the processes in `started`, shrinking that list as it
 * goes.
 */
#include "controller/app/core/plugins/server/jvpluginpeer.h"

#include <unistd.h>

#include <algorithm>

#include "platform/net/socketowner.h"

namespace yrk
{

std::vector<JVPluginPeer> JVPeerLookup::LookUp(const std::vector<int>& descriptors,
                                               std::vector<pid_t>& started)
{
    std::vector<JVPluginPeer> peers(descriptors.size());
    std::vector<PeerQuery> queries;
    std::vector<size_t> asked;
    for (size_t i = 0; i < descriptors.size(); ++i)
    {
        PeerQuery query;
        if (ConnectionEnds(descriptors[i], query.ours, query.peer))
        {
            queries.push_back(query);
            asked.push_back(i);
        }
    }
    m_finder.Find(queries);
    const uid_t own = geteuid();
    for (size_t q = 0; q < queries.size(); ++q)
    {
        if (!queries[q].found)
            continue;
        // Queries skip descriptors whose ends could not be read, so `asked` maps back: if the
        // second of three fails, query 1 belongs to peers[2]. A skipped one stays not known, and
        // its uid of 0 means nothing.
        JVPluginPeer& peer = peers[asked[q]];
        peer.known = true;
        peer.uid = queries[q].found->uid;
        // Another user's processes cannot be read, and are not ours to start.
        if (peer.uid != own)
            continue;
        const auto holder = std::find_if(
            started.begin(), started.end(),
            [&](pid_t pid) { return ProcessHoldsSocket(pid, queries[q].found->inode); });
        if (holder != started.end())
        {
            peer.launched = true;
            peer.pid = *holder;
            // Erasing invalidates the iterator, so the pid is copied before.
            started.erase(holder);
        }
    }
    return peers;
}

} // namespace yrk
