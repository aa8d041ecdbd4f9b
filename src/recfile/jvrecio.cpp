#include "src/recfile/jvrecio.h"

#include <cerrno>

#include <unistd.h>

namespace yrk
{
namespace jvrecio
{

namespace
{
// Repeats a positioned transfer until all is done, the call fails or the file ends; a call broken
// by a signal is made again.
template <typename Byte, typename Transfer>
size_t TransferAll(Byte* p, size_t size, uint64_t offset, Transfer transfer)
{
    size_t done = 0;
    while (done < size)
    {
        const ssize_t n = transfer(p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n <= 0)
        {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}
} // namespace

size_t WriteAt(int fd, const void* data, size_t size, uint64_t offset)
{
    return TransferAll(static_cast<const char*>(data), size, offset,
                       [fd](const char* p, size_t n, off_t at) { return ::pwrite(fd, p, n, at); });
}

size_t ReadAt(int fd, void* data, size_t size, uint64_t offset)
{
    return TransferAll(static_cast<char*>(data), size, offset,
                       [fd](char* p, size_t n, off_t at) { return ::pread(fd, p, n, at); });
}

} // namespace jvrecio
} // namespace yrk
