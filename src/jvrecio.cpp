/*
 * Moves a block to or from a given file offset, going on after partial transfers. The descriptor's
 * own position stays untouched, and a result below size means the transfer stopped early.
 */
#include "src/jvrecio.h"

#include <cerrno>

#include <unistd.h>

namespace yrk
{
namespace jvrecio
{

size_t WriteAt(int fd, const void* data, size_t size, uint64_t offset)
{
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size)
    {
        // After 300 of 1000 bytes, the next call writes the other 700 at offset + 300.
        const ssize_t n = ::pwrite(fd, p + done, size - done, static_cast<off_t>(offset + done));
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

size_t ReadAt(int fd, void* data, size_t size, uint64_t offset)
{
    char* p = static_cast<char*>(data);
    size_t done = 0;
    while (done < size)
    {
        const ssize_t n = ::pread(fd, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        // Zero is the end of the file; bytes read before it still count.
        if (n <= 0)
        {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

} // namespace jvrecio
} // namespace yrk
