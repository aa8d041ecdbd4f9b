// The rules by which requests share, join and narrow entries of the request
// list; used by the manager's files only.
#pragma once

#include "controller/device/rqlist/jvrqentry.h"

#include <algorithm>
#include <vector>

namespace yrk::rqrules
{

inline JVIndexRange RangeOf(const JVRq& request)
{
    return {request.GetMinList(), request.GetMaxList()};
}

inline bool SameValue(const JVRq& a, const JVRq& b)
{
    return a.GetName() == b.GetName() && a.GetChannel() == b.GetChannel();
}

// A request string that already holds "?" is sent as it stands, whatever the
// range says, so it names exactly one range.
inline bool HasFixedQuery(const JVRq& request)
{
    return request.GetRequestString().Contains("?");
}

// A request whose value count does not match what its query makes the
// instrument send would shift every later value of the record: it needs modes,
// and either no list (-1, -1) or a list that does not run backwards.
inline bool IsUsable(const JVRq& request)
{
    if (!request.IsValid())
    {
        return false;
    }
    if (request.GetMinList() < 0)
    {
        return request.GetMinList() == -1 && request.GetMaxList() == -1;
    }
    return request.GetMaxList() >= request.GetMinList();
}

// Whether a list request may share the entry: only list values join, so a
// value without list never swallows its list neighbours (-1 would adjoin 0).
inline bool Joins(const JVRq& entry, const JVRq& request)
{
    if (entry.GetMinList() < 0 || request.GetMinList() < 0 || !SameValue(entry, request))
    {
        return false;
    }
    if (HasFixedQuery(entry) || HasFixedQuery(request))
    {
        return RangeOf(entry) == RangeOf(request);
    }
    return entry.OverlapsOrAdjoins(request);
}

inline JVRq Narrowed(const JVRq& request, const JVIndexRange& range)
{
    JVRq narrowed = request;
    narrowed.SetList(range.first, range.last);
    return narrowed;
}

inline JVRqRaw ToRaw(const JVRq& request)
{
    JVRqRaw raw;
    request.ToRaw(raw);
    return raw;
}

// The plug-in's range on the entry that matches one of its users.
inline std::vector<JVRqRange>::iterator
FindRange(std::vector<JVRqRange>& ranges, const JVRqListEntry* entry, const JVIndexRange& range)
{
    return std::find_if(ranges.begin(), ranges.end(),
                        [&](const JVRqRange& r)
                        { return r.GetEntry() == entry && r.GetRange() == range; });
}

} // namespace yrk::rqrules
