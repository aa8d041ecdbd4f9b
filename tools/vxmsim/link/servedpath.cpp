/*
 * Frees a path for a new link or socket, removing only a leftover of the requested kind.
 */
#include "tools/vxmsim/link/servedpath.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace yrk::sim
{

bool ClearServedPath(const std::string& path, ServedKind kind, std::string& error)
{
    struct stat st
    {
    };
    // lstat sees the link itself, so one whose target is gone is still found.
    if (::lstat(path.c_str(), &st) != 0)
        return true;
    const bool ours = kind == ServedKind::SymbolicLink ? S_ISLNK(st.st_mode) : S_ISSOCK(st.st_mode);
    if (!ours)
    {
        error = path + " exists and is not a " +
                (kind == ServedKind::SymbolicLink ? "symbolic link" : "socket");
        return false;
    }
    // ENOENT means the path vanished after lstat, so it is free.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    {
        error = "cannot remove " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace yrk::sim
