// Saving a file so that a failed save leaves the old one whole: the new contents go into a
// temporary file beside the file being replaced and take its name only when they are complete.
// A symbolic link stays a link: the file it leads to is the one replaced, so every other name
// of that file sees the new contents. The replaced file keeps its permission bits (and its
// group where the system lets us); a new file gets those of any new file (0666 less the
// process's mask).
#pragma once

#include "platform/files/readfile.h"

#include <cerrno>
#include <string>

namespace yrk
{

// The errno value of a save refused because its target is a FIFO, a device or a socket: the
// system has no number of its own for it.
constexpr int kNotAFileError = EINVAL;

class ReplacingFile
{
public:
    ReplacingFile() = default;
    // Not committed: the temporary file goes, the old file stays as it was.
    ~ReplacingFile();
    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&& other) noexcept;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Follows the links of path to the file to replace and creates the temporary file beside
    // it, open for writing (and reading, with readable: a writer that reads back what it wrote).
    // The temporary files that earlier saves of the same file left there, when the process that
    // made them is gone (killed during its save), are removed first. False with the reason in
    // Error() (an errno value).
    bool Begin(const std::string& path, bool readable = false);
    // The temporary file's descriptor; -1 after TakeDescriptor or Commit.
    int Descriptor() const { return m_fd; }
    // The caller owns the descriptor from now on (a stream over it) and closes it before Commit,
    // or keeps it open past Commit to go on writing the file under its new name.
    int TakeDescriptor();
    // Appends the bytes through the descriptor still held here. False with the reason in
    // Error(); the temporary file is then gone, as after Discard.
    bool Write(const std::string& bytes);
    // The new contents take the file's name: a descriptor still held here is closed (synced to
    // the disk first when sync is set), then the temporary file is renamed over the target and,
    // with sync, the new name itself is put on the disk. False with the reason in Error(); the
    // old file is then as it was and the temporary file gone.
    bool Commit(bool sync = true);
    // The temporary file goes; the old file stays as it was.
    void Discard();

    // The file replaced: the path given with its symbolic links followed.
    const std::string& Target() const { return m_target; }
    const std::string& Temporary() const { return m_temporary; }
    int Error() const { return m_error; }
    // Whether Begin refused a target that is no file on the disk (a FIFO, a device, a socket),
    // with kNotAFileError.
    bool TargetNotAFile() const { return m_notAFile; }

private:
    bool Fail(int error);

    std::string m_target;
    std::string m_temporary;
    int m_fd = -1;
    int m_error = 0;
    bool m_notAFile = false;
};

// Whether path names what a save may replace, checked before work whose result would be lost
// on it: Ok for a file on the disk, a new name, or links to either; NotAFile for a folder, a
// FIFO, a device or a socket; CannotOpen when its links cannot be followed (the reason in
// error). Begin refuses the same targets.
ReadFileResult CheckReplaceTarget(const std::string& path, int* error = nullptr);

// bytes as the whole new contents of path, on the disk before they take the name. False with
// the reason (an errno value) in error; the old file then stays as it was and no temporary
// file is left.
bool ReplaceFileContents(const std::string& path, const std::string& bytes, int* error);

} // namespace yrk
