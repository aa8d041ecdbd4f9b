#pragma once
// The paths a simulator serves on: its link (a symbolic link to the pseudo-terminal) and its
// GPIB socket. What an earlier run left there of the same kind is replaced; anything else at the
// path (a user's file, a folder) is not ours: it is refused and left as it stands. The GPIB
// socket was removed whatever it was, a regular file named by mistake included.
#include <string>

namespace yrk::sim
{

enum class ServedKind
{
    SymbolicLink,
    Socket
};

// Makes `path` free for a new one of `kind`: true when nothing is there or a leftover of that kind
// was removed; false with the reason in `error` when something else stands there.
bool ClearServedPath(const std::string& path, ServedKind kind, std::string& error);

} // namespace yrk::sim
