// What the plug-in port turned away, counted and told as one line per interval, never one entry
// (or bubble) per connection: a client that connects in a loop makes the log hold a line every
// few seconds at most, and the user learns at once of the first refusal after a quiet spell.
#pragma once

#include <sys/types.h>

#include <wx/string.h>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace yrk
{

struct JVPortRefusals
{
    // Connections of other users, per user ID in the order of their first refusal; those of
    // users beyond the few kept by name are counted together.
    std::vector<std::pair<uid_t, size_t>> otherUsers;
    size_t moreUsers = 0;
    // The user's own connections closed at once: the places of clients not started by the
    // controller were all taken.
    size_t beyondBound = 0;
    // Connections whose other end was not found.
    size_t unknown = 0;
    // Connections whose client had gone before they were looked at.
    size_t gone = 0;
    // Connections closed before their hello (silent, or gone before it).
    size_t silent = 0;
    // Why the owners of connections are read from the socket tables (told once; empty else).
    std::string lookupNotice;

    bool IsEmpty() const;
    size_t OtherUserCount() const;
    // The user's line on the other users' refusals; empty when there were none.
    wxString OtherUsersText() const;
    // A trace line on the rest; empty when there was nothing.
    wxString TraceText() const;
};

// Counts from any thread; the server's accepting thread takes the counts once per interval.
class JVRefusalTally
{
public:
    using Clock = std::chrono::steady_clock;
    // Long enough that a flood costs a line now and then, short enough that its end is told
    // while the user still looks.
    static constexpr std::chrono::seconds Interval{10};
    // The users named in one line; a flood from more is counted, not listed.
    static constexpr size_t MaxUsers = 8;

    void OtherUser(uid_t uid);
    void BeyondBound() { Count(&JVPortRefusals::beyondBound); }
    void Unknown() { Count(&JVPortRefusals::unknown); }
    void Gone() { Count(&JVPortRefusals::gone); }
    void Silent() { Count(&JVPortRefusals::silent); }
    void LookupNotice(const std::string& text);

    // The counts since the last line, once the interval since it has passed (the first after a
    // quiet spell at once); nothing while there is nothing to tell or the interval runs.
    std::optional<JVPortRefusals> Take(Clock::time_point now = Clock::now());

private:
    void Count(size_t JVPortRefusals::*field);

    std::mutex m_lock;
    JVPortRefusals m_counts;
    std::optional<Clock::time_point> m_lastTold;
};

} // namespace yrk
