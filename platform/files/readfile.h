// Reading a file whole, within a bound: only a file on the disk is read, since a FIFO waits for
// a writer, a terminal for its user and a device such as /dev/zero never ends, and a file
// larger than the caller's limit is refused before its bytes fill the memory.
#pragma once

#include <cstddef>
#include <string>

namespace yrk
{

enum class ReadFileResult
{
    Ok,
    CannotOpen, // missing or not readable; the reason in `error`
    NotAFile,   // a folder, a FIFO, a terminal, a device
    TooLarge,   // more than maxSize bytes, also when it grows to that while it is read
    CannotRead  // a read failed; the reason in `error`
};

// The whole contents of path into bytes, which are empty after any failure. A FIFO is refused
// at once, never waited on. error, when given, gets the errno value of a failed open or read.
ReadFileResult ReadFileContents(const std::string& path, size_t maxSize, std::string& bytes,
                                int* error = nullptr);

} // namespace yrk
