#include "tools/vxmsim/link/linklock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace yrk::sim
{

namespace
{

// The process id the holder wrote into the lock, for the message; empty when there is none.
std::string HolderOf(int fd)
{
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    std::string pid = n > 0 ? std::string(text, size_t(n)) : std::string();
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' '))
        pid.pop_back();
    return pid;
}

} // namespace

LinkLock::~LinkLock()
{
    if (m_fd < 0)
        return;
    // Removed while held: a simulator waiting for it finds its file gone and makes a new one.
    ::unlink(m_path.c_str());
    ::close(m_fd);
}

LinkLock::Result LinkLock::Take(const std::string& link, std::string& error)
{
    const std::string path = PathFor(link);
    // The holder removes the file as it ends; a lock taken on a file already removed is taken
    // again on the new one.
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        const int fd =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        if (fd < 0)
        {
            error = "cannot make the lock " + path + ": " + std::strerror(errno);
            return Result::Failed;
        }
        struct stat opened
        {
        };
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        {
            ::close(fd);
            error = path + " exists and is not a lock file";
            return Result::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        {
            const int lockError = errno;
            const std::string holder = HolderOf(fd);
            ::close(fd);
            if (lockError == EWOULDBLOCK)
            {
                error = "the link " + link + " is in use by another simulator" +
                        (holder.empty() ? std::string() : " (process " + holder + ")");
                return Result::InUse;
            }
            error = "cannot lock " + path + ": " + std::strerror(lockError);
            return Result::Failed;
        }
        struct stat now
        {
        };
        if (::stat(path.c_str(), &now) != 0 || now.st_ino != opened.st_ino ||
            now.st_dev != opened.st_dev)
        {
            ::close(fd);
            continue;
        }
        const std::string pid = std::to_string(::getpid()) + "\n";
        // Only a second simulator's message reads the note: the lock holds without it.
        [[maybe_unused]] const bool noted =
            ::ftruncate(fd, 0) == 0 &&
            ::pwrite(fd, pid.data(), pid.size(), 0) == ssize_t(pid.size());
        m_fd = fd;
        m_path = path;
        return Result::Taken;
    }
    error = "cannot lock " + path + ": it keeps changing";
    return Result::Failed;
}

} // namespace yrk::sim
