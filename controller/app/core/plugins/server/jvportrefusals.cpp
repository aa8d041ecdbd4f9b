/*
 * Counts refused connections by reason and turns the counts into text. Server threads add to
 * JVRefusalTally under its lock; Take hands out the gathered counts as a separate JVPortRefusals
 * and starts again from zero, so the texts are built without holding the lock.
 */
#include "controller/app/core/plugins/server/jvportrefusals.h"

#include <wx/intl.h>

#include <algorithm>

namespace yrk
{

// A field missing here would not be reported on its own, because Take returns nothing while this
// is true.
bool JVPortRefusals::IsEmpty() const
{
    return otherUsers.empty() && moreUsers == 0 && beyondBound == 0 && unknown == 0 && gone == 0 &&
           silent == 0 && lookupNotice.empty();
}

size_t JVPortRefusals::OtherUserCount() const
{
    size_t count = moreUsers;
    for (const auto& user : otherUsers)
        count += user.second;
    return count;
}

wxString JVPortRefusals::OtherUsersText() const
{
    const size_t count = OtherUserCount();
    if (count == 0)
        return wxString();
    if (otherUsers.size() == 1 && moreUsers == 0)
    {
        const unsigned uid = unsigned(otherUsers.front().first);
        if (count == 1)
            return wxString::Format(
                _("A connection of another user (user ID %u) to the plugin port was refused."),
                uid);
        return wxString::Format(
            _("%d connections of another user (user ID %u) to the plugin port were refused."),
            int(count), uid);
    }
    wxString ids;
    for (const auto& user : otherUsers)
        ids += (ids.empty() ? "" : ", ") + wxString::Format("%u", unsigned(user.first));
    // The ellipsis stands for users without an entry; their connections are already in the total.
    // With 1001 refused twice, 1002 once and moreUsers at 4, the line says 7 connections and
    // "1001, 1002, …".
    if (moreUsers > 0)
        ids += wxString::FromUTF8(", \xE2\x80\xA6");
    return wxString::Format(
        _("%d connections of other users (user IDs %s) to the plugin port were refused."),
        int(count), ids);
}

wxString JVPortRefusals::TraceText() const
{
    wxString parts;
    auto add = [&parts](size_t count, const char* what)
    {
        if (count > 0)
            parts += wxString::Format("%s%zu %s", parts.empty() ? "" : ", ", count, what);
    };
    add(beyondBound, "closed at once (the places of clients not started here were taken)");
    add(unknown, "whose other end was not found");
    add(gone, "whose client had gone before they were looked at");
    add(silent, "closed before their hello");
    return parts.empty() ? wxString() : "plug-in port: connections " + parts;
}

void JVRefusalTally::OtherUser(uid_t uid)
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto& users = m_counts.otherUsers;
    const auto it = std::find_if(users.begin(), users.end(),
                                 [uid](const auto& user) { return user.first == uid; });
    // A user already listed keeps counting when the list is full; from a ninth user on, moreUsers
    // grows per connection, not per user.
    if (it != users.end())
        ++it->second;
    else if (users.size() < MaxUsers)
        users.emplace_back(uid, 1);
    else
        ++m_counts.moreUsers;
}

void JVRefusalTally::Count(size_t JVPortRefusals::*field)
{
    std::lock_guard<std::mutex> hold(m_lock);
    ++(m_counts.*field);
}

void JVRefusalTally::LookupNotice(const std::string& text)
{
    if (text.empty())
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    m_counts.lookupNotice = text;
}

std::optional<JVPortRefusals> JVRefusalTally::Take(Clock::time_point now)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Counts stay in place while the interval runs: after a line at 0 s, refusals at 3 s and 8 s
    // are told together by the first call from 10 s on. An empty tally leaves m_lastTold alone, so
    // a quiet spell does not delay the next line.
    if (m_counts.IsEmpty() || (m_lastTold && now - *m_lastTold < Interval))
        return std::nullopt;
    m_lastTold = now;
    JVPortRefusals told;
    // The swap leaves the fresh, empty counts in the member, the notice included, so nothing is
    // told twice.
    std::swap(told, m_counts);
    return told;
}

} // namespace yrk
