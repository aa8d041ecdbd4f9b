// Who connected to the plug-in server: the owner of the connection's other end and whether it is
// one of the plug-in processes this controller started. Plug-ins are trusted as the user's own
// programs; a connection whose socket belongs to another user is refused before its first packet
// is read.
#pragma once

#include <sys/types.h>

#include <vector>

namespace yrk
{

class JVSocket;

struct JVPluginPeer
{
    bool known = false;    // the other end was found in the kernel's socket tables
    uid_t uid = 0;         // its owner
    bool launched = false; // held by one of the processes given
};

// Looks up the other end of an accepted loopback connection; `launched` are the processes the
// controller started (see JVLaunchedPlugins::GetRunning).
JVPluginPeer LookUpPluginPeer(const JVSocket& socket, const std::vector<pid_t>& launched);

} // namespace yrk
