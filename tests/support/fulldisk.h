// A disk that a test fills to its last byte: a small tmpfs over a folder of the test's own, in a
// mount namespace of this process (made once, before the programs the test starts, which share
// it), so that the mount goes with the process however it ends and no other program sees it. A
// writer then meets what a full disk gives a user's program: "No space left on device". Only the
// superuser may mount; Ok() is false otherwise, with the reason in Why().
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/vxmsimprocess.h"

namespace yrk::test
{

class FullDisk
{
public:
    // bytes: the size of the file system, a few pages.
    explicit FullDisk(const std::string& tag, size_t bytes = 256 * 1024)
    {
        m_dir = MakeTempDir(tag);
        if (!OwnNamespace())
            return;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (::mount("tmpfs", m_dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        {
            m_why = std::string("mount tmpfs: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(m_dir.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool Ok() const { return m_mounted; }
    const std::string& Why() const { return m_why; }
    const std::string& Dir() const { return m_dir; }
    std::string File(const std::string& name) const { return m_dir + "/" + name; }

    // Takes every free byte with a file of its own; true once a write was refused for want of
    // space. pagesLeft: that many pages are given back afterwards, a disk with room for a few
    // bytes more, fewer than a writer's first block wants.
    bool Fill(size_t pagesLeft = 0)
    {
        const int fd =
            ::open(File(kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const std::vector<char> block(16384, 'f');
        bool full = false;
        for (;;)
        {
            const ssize_t n = ::write(fd, block.data(), block.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                full = errno == ENOSPC;
                break;
            }
        }
        if (full && pagesLeft > 0)
        {
            const off_t page = ::sysconf(_SC_PAGESIZE);
            const off_t size = ::lseek(fd, 0, SEEK_END) / page * page;
            const off_t keep = size - off_t(pagesLeft) * page;
            full = keep >= 0 && ::ftruncate(fd, keep) == 0;
        }
        ::close(fd);
        return full;
    }
    // Everything on the disk goes, the filler with it.
    void Empty()
    {
        for (const auto& e : std::filesystem::directory_iterator(m_dir))
            std::filesystem::remove_all(e.path());
    }
    // The names on the disk beside the filler.
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_dir))
            if (e.path().filename() != kFiller)
                names.insert(e.path().filename().string());
        return names;
    }

private:
    static constexpr const char* kFiller = "filler";

    // A mount namespace of this process's own whose mounts reach no other, made once.
    bool OwnNamespace()
    {
        static int made = -1;
        static std::string why;
        if (made < 0)
        {
            made = 0;
            if (::unshare(CLONE_NEWNS) != 0)
                why = std::string("unshare: ") + std::strerror(errno);
            else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                why = std::string("private mounts: ") + std::strerror(errno);
            else
                made = 1;
        }
        m_why = why;
        return made == 1;
    }

    std::string m_dir;
    std::string m_why;
    bool m_mounted = false;
};

} // namespace yrk::test
