// Whole-block positioned reads and writes of the recording files, retried on
// interruption and short transfers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace yrk
{
namespace jvrecio
{

// The number of bytes written or read before an error or the end of file.
size_t WriteAt(int fd, const void* data, size_t size, uint64_t offset);
size_t ReadAt(int fd, void* data, size_t size, uint64_t offset);

} // namespace jvrecio
} // namespace yrk
