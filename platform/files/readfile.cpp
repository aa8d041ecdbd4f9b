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

ReadFileResult ReadFileContents(const std::string& path, size_t maxSize, std::string& bytes,
                                int* error)
{
    bytes.clear();
    if (error)
        *error = 0;
    // Without O_NONBLOCK a FIFO would hold the open until some writer came; O_NOCTTY keeps a
    // terminal named by mistake from becoming the process's own.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Fail(-1, ReadFileResult::CannotOpen, bytes, error, errno);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return Fail(fd, ReadFileResult::CannotOpen, bytes, error, errno);
    if (!S_ISREG(st.st_mode))
        return Fail(fd, ReadFileResult::NotAFile, bytes, error, 0);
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
