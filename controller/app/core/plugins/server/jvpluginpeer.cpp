#include "controller/app/core/plugins/server/jvpluginpeer.h"

#include "platform/net/socketowner.h"
#include "src/protocol/jvsocket.h"

namespace yrk
{

JVPluginPeer LookUpPluginPeer(const JVSocket& socket, const std::vector<pid_t>& launched)
{
    JVPluginPeer peer;
    SocketEnd ours, theirs;
    if (!ConnectionEnds(socket.GetDescriptor(), ours, theirs))
    {
        return peer;
    }
    const auto entry = FindPeerSocket(ours, theirs);
    if (!entry)
    {
        return peer;
    }
    peer.known = true;
    peer.uid = entry->uid;
    for (pid_t pid : launched)
    {
        if (ProcessHoldsSocket(pid, entry->inode))
        {
            peer.launched = true;
            break;
        }
    }
    return peer;
}

} // namespace yrk
