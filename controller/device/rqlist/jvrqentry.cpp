#include "controller/device/rqlist/jvrqentry.h"

#include <algorithm>
#include <limits>

namespace yrk
{

std::vector<JVIndexRange> CutRange(const JVIndexRange& from, const JVIndexRange& cut)
{
    if (!from.Intersects(cut))
    {
        return {from};
    }
    if (from.first < cut.first && cut.last < from.last)
    {
        return {{from.first, cut.first - 1}, {cut.last + 1, from.last}};
    }
    JVIndexRange piece = from;
    if (from.first >= cut.first)
    {
        piece.first = cut.last + 1;
    }
    if (from.last <= cut.last)
    {
        piece.last = cut.first - 1;
    }
    if (piece.last < piece.first)
    {
        return {};
    }
    return {piece};
}

JVRq JVRqRange::GetRequest() const
{
    JVRq request = m_entry->GetRequest();
    request.SetList(m_range.first, m_range.last);
    return request;
}

void JVRqListEntry::HoldInternal(const JVIndexRange& range)
{
    if (!HasInternalRef())
    {
        ++m_refCount;
        m_internal = range;
    }
    else
    {
        m_internal.first = std::min(m_internal.first, range.first);
        m_internal.last = std::max(m_internal.last, range.last);
    }
    Recompute();
}

void JVRqListEntry::Recompute()
{
    const bool internal = HasInternalRef();
    if (m_users.empty() && !internal)
    {
        return;
    }
    // The first index starts from the largest value, not from a fixed bound,
    // so that users whose ranges all start high still get their own start.
    JVIndexRange hull{std::numeric_limits<int32_t>::max(), -1};
    auto include = [&hull](const JVIndexRange& range)
    {
        hull.first = std::min(hull.first, range.first);
        hull.last = std::max(hull.last, range.last);
    };
    // The controller's own range stays covered, and so does every user's:
    // each value a plug-in is told to read is really in the record.
    if (internal)
    {
        include(m_internal);
    }
    for (const JVRqUser& user : m_users)
    {
        include(user.range);
    }
    m_request.SetList(hull.first, hull.last);
}

} // namespace yrk
