#include "platform/files/readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace yrk
{

namespace
{

ReadFileResult Fail(int fd, ReadFileResult result, std::string& bytes, int* error, int code)
{
    if (fd >= 0)
        ::close(fd);
    bytes.clear();
    if (error)
        *error = code;
    return result;
}

} // namespace

ReadFileResult OpenRegularFile(const std::string& path, int flags, int& fd, int* error)
{
    fd = -1;
    if (error)
        *error = 0;
    // Without O_NONBLOCK a FIFO would hold the open until some writer came; O_NOCTTY keeps a
    // terminal named by mistake from becoming the process's own.
    const int opened = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    std::string none;
    if (opened < 0)
        return Fail(-1, ReadFileResult::CannotOpen, none, error, errno);
    struct stat st;
    if (::fstat(opened, &st) != 0)
        return Fail(opened, ReadFileResult::CannotOpen, none, error, errno);
    if (!S_ISREG(st.st_mode))
        return Fail(opened, ReadFileResult::NotAFile, none, error, 0);
    // A file on the disk never waits; its readers expect the usual blocking reads all the same.
    const int status = ::fcntl(opened, F_GETFL);
    if (status < 0 || ::fcntl(opened, F_SETFL, status & ~O_NONBLOCK) != 0)
        return Fail(opened, ReadFileResult::CannotOpen, none, error, errno);
    fd = opened;
    return ReadFileResult::Ok;
}

ReadFileResult CheckRegularFile(const std::string& path, int* error)
{
    int fd = -1;
    const ReadFileResult result = OpenRegularFile(path, O_RDONLY, fd, error);
    if (fd >= 0)
        ::close(fd);
    return result;
}

ReadFileResult ReadFileContents(const std::string& path, size_t maxSize, std::string& bytes,
                                int* error)
{
    bytes.clear();
    int fd = -1;
    const ReadFileResult opened = OpenRegularFile(path, O_RDONLY, fd, error);
    if (opened != ReadFileResult::Ok)
        return opened;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return Fail(fd, ReadFileResult::CannotOpen, bytes, error, errno);
    if (uint64_t(st.st_size) > maxSize)
        return Fail(fd, ReadFileResult::TooLarge, bytes, error, 0);
    bytes.reserve(size_t(st.st_size));
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(fd, ReadFileResult::CannotRead, bytes, error, errno);
        if (n == 0)
            break;
        // A file that grows while it is read is not taken beyond the limit either.
        if (size_t(n) > maxSize - bytes.size())
            return Fail(fd, ReadFileResult::TooLarge, bytes, error, 0);
        bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    return ReadFileResult::Ok;
}

} // namespace yrk
