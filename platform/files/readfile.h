// Reading a file whole, within a bound: only a file on the disk is read, since a FIFO waits for
// a writer, a terminal for its user and a device such as /dev/zero never ends, and a file
// larger than the caller's limit is refused before its bytes fill the memory.
#pragma once

#include <fcntl.h>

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

// Opens path as open(2) does with flags (O_RDONLY, or O_RDWR with O_CREAT for a writer, which
// empties the file itself once it is known to be one; the mode of a new file is 0666 less the
// process's mask) without ever waiting on it, and gives the descriptor only of a file on the
// disk: whatever else the name leads to (a FIFO, a terminal, a device, a folder, a socket) is
// refused as NotAFile, at once. Every program that
// opens a file by a name it was given goes through here. On Ok, fd is the caller's, in blocking
// mode; otherwise it is -1 and error, when given, gets the errno value of a failed open.
ReadFileResult OpenRegularFile(const std::string& path, int flags, int& fd, int* error = nullptr);
// The same check for a library that opens the file by its name itself (an SQLite database):
// Ok when path is a file on the disk now; nothing stays open.
ReadFileResult CheckRegularFile(const std::string& path, int* error = nullptr);

// The whole contents of path into bytes, which are empty after any failure. A FIFO is refused
// at once, never waited on. error, when given, gets the errno value of a failed open or read.
ReadFileResult ReadFileContents(const std::string& path, size_t maxSize, std::string& bytes,
                                int* error = nullptr);

} // namespace yrk
