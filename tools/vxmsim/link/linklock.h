#pragma once
// The lock beside the link ("<link>.lock") that a running simulator holds with flock for its
// whole run. Without it a second simulator on the same path took the link over, and removed it
// when it ended, while the first served on unreachable. flock ends with its holder, so a lock
// left behind by a killed simulator does not block.
#include <string>

namespace yrk::sim
{

class LinkLock
{
public:
    LinkLock() = default;
    ~LinkLock(); // removes the lock file while it still holds it
    LinkLock(const LinkLock&) = delete;
    LinkLock& operator=(const LinkLock&) = delete;

    enum class Result
    {
        Taken,
        InUse, // a live simulator holds the link
        Failed // the lock file cannot be made or used
    };
    // Takes the lock of `link`; otherwise the reason in `error`.
    Result Take(const std::string& link, std::string& error);

    static std::string PathFor(const std::string& link) { return link + ".lock"; }

private:
    int m_fd = -1;
    std::string m_path;
};

} // namespace yrk::sim
