#include "platform/files/replacingfile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace yrk
{

namespace
{

// As many links as the system itself follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;
// Of a file's name, the bytes that its temporary file's name takes.
constexpr size_t kTemporaryBaseBytes = 200;

std::string FolderPrefix(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file that path leads to through its symbolic links (it need not exist yet); 0 or an
// errno value.
int FollowLinks(const std::string& path, std::string* target)
{
    std::string at = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops)
    {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0)
        {
            if (errno != ENOENT)
                return errno;
            *target = at; // a new file, or the missing end of a link
            return 0;
        }
        if (!S_ISLNK(st.st_mode))
        {
            *target = at;
            return 0;
        }
        std::vector<char> link(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
        if (n < 0)
            return errno;
        if (size_t(n) >= link.size())
            return ENAMETOOLONG; // the link changed while it was read
        const std::string next(link.data(), size_t(n));
        at = !next.empty() && next[0] == '/' ? next : FolderPrefix(at) + next;
    }
    return ELOOP;
}

// Of a file's name, what its temporary files' names begin with: the name of a file near the
// system's limit of 255 bytes lends only its start (not cut inside a UTF-8 character), since the
// temporary name adds some 25 bytes to it.
std::string TemporaryBase(const std::string& name)
{
    std::string base = name;
    if (base.size() > kTemporaryBaseBytes)
    {
        size_t cut = kTemporaryBaseBytes;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        base.resize(cut);
    }
    return base;
}

// The process that made a temporary file of ours, read from its name ("." base "." pid "." n
// ".part"); 0 when the name is no temporary file of that base.
pid_t TemporaryOwner(const std::string& name, const std::string& base)
{
    const std::string head = "." + base + ".";
    const std::string tail = ".part";
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return 0;
    const std::string middle = name.substr(head.size(), name.size() - head.size() - tail.size());
    const size_t dot = middle.find('.');
    if (dot == 0 || dot == std::string::npos || dot + 1 == middle.size() || dot > 10)
        return 0;
    for (size_t i = 0; i < middle.size(); ++i)
        if (i != dot && (middle[i] < '0' || middle[i] > '9'))
            return 0;
    const long long pid = std::stoll(middle.substr(0, dot));
    return pid > 0 && pid <= 0x7fffffff ? pid_t(pid) : 0;
}

// A save killed between the making of its temporary file and its rename leaves that file for
// ever; the next save of the same file takes it away, but only one whose process is gone: a
// live process (another program saving the same file right now) keeps its own.
void RemoveStaleTemporaries(const std::string& folder, const std::string& base)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        const pid_t owner = TemporaryOwner(name, base);
        if (owner == 0 || owner == self || ::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = folder + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

} // namespace

ReplacingFile::~ReplacingFile()
{
    Discard();
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : m_target(std::move(other.m_target)), m_temporary(std::move(other.m_temporary)),
      m_fd(other.m_fd), m_error(other.m_error), m_notAFile(other.m_notAFile)
{
    other.m_temporary.clear();
    other.m_fd = -1;
}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept
{
    if (this != &other)
    {
        Discard();
        m_target = std::move(other.m_target);
        m_temporary = std::move(other.m_temporary);
        m_fd = other.m_fd;
        m_error = other.m_error;
        m_notAFile = other.m_notAFile;
        other.m_temporary.clear();
        other.m_fd = -1;
    }
    return *this;
}

bool ReplacingFile::Fail(int error)
{
    m_error = error != 0 ? error : EIO;
    Discard();
    return false;
}

ReadFileResult CheckReplaceTarget(const std::string& path, int* error)
{
    std::string target;
    const int followed = path.empty() ? ENOENT : FollowLinks(path, &target);
    if (followed != 0)
    {
        if (error)
            *error = followed;
        return ReadFileResult::CannotOpen;
    }
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return ReadFileResult::NotAFile;
    return ReadFileResult::Ok;
}

bool ReplacingFile::Begin(const std::string& path, bool readable)
{
    Discard();
    m_error = 0;
    m_notAFile = false;
    if (path.empty())
        return Fail(ENOENT);
    if (const int error = FollowLinks(path, &m_target))
        return Fail(error);
    struct stat old;
    const bool replaces = ::stat(m_target.c_str(), &old) == 0;
    if (replaces && S_ISDIR(old.st_mode))
        return Fail(EISDIR);
    // A FIFO, a device or a socket is somebody's channel, not a file to replace: renaming over
    // it would take it away, writing into it could wait for ever.
    if (replaces && !S_ISREG(old.st_mode))
    {
        m_notAFile = true;
        return Fail(kNotAFileError);
    }
    const std::string folder = FolderPrefix(m_target);
    const std::string base = TemporaryBase(m_target.substr(folder.size()));
    RemoveStaleTemporaries(folder, base);
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt)
    {
        m_temporary = folder + "." + base + "." + std::to_string(::getpid()) + "." +
                      std::to_string(++counter) + ".part";
        // Created as any new file is, so that a new file gets the usual permissions.
        m_fd = ::open(m_temporary.c_str(),
                      (readable ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
        {
            const int error = errno;
            m_temporary.clear();
            return Fail(error);
        }
    }
    if (m_fd < 0)
    {
        m_temporary.clear();
        return Fail(EEXIST);
    }
    if (replaces && S_ISREG(old.st_mode))
    {
        struct stat made;
        // The group first: changing it may clear the set-id bits that the mode then restores.
        // Only the owner's own groups are allowed to an ordinary user; another stays ours.
        if (::fstat(m_fd, &made) == 0 && made.st_gid != old.st_gid &&
            ::fchown(m_fd, uid_t(-1), old.st_gid) != 0)
        {
            // Not one of our groups: the new file stays in ours.
        }
        if (::fchmod(m_fd, old.st_mode & 07777) != 0)
            return Fail(errno);
    }
    return true;
}

int ReplacingFile::TakeDescriptor()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

bool ReplacingFile::Write(const std::string& bytes)
{
    if (m_fd < 0)
        return Fail(m_error != 0 ? m_error : EBADF);
    if (WriteAll(m_fd, bytes))
        return true;
    return Fail(errno);
}

bool ReplacingFile::Commit(bool sync)
{
    if (m_temporary.empty())
        return Fail(m_error != 0 ? m_error : EBADF);
    if (m_fd >= 0)
    {
        const int fd = m_fd;
        m_fd = -1;
        if (sync && ::fsync(fd) != 0)
        {
            const int error = errno;
            ::close(fd);
            return Fail(error);
        }
        if (::close(fd) != 0)
            return Fail(errno);
    }
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return Fail(errno);
    m_temporary.clear();
    if (sync)
    {
        // The new name reaches the disk with its folder.
        const std::string folder = FolderPrefix(m_target);
        const int dir =
            ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0)
        {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return true;
}

void ReplacingFile::Discard()
{
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty())
    {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

bool ReplaceFileContents(const std::string& path, const std::string& bytes, int* error)
{
    ReplacingFile file;
    const bool ok = file.Begin(path) && file.Write(bytes) && file.Commit(true);
    if (!ok && error != nullptr)
        *error = file.Error() != 0 ? file.Error() : EIO;
    return ok;
}

} // namespace yrk
