// Building the query, placing values and adding requests.
#include "controller/device/rqlist/jvrqlist.h"
#include "controller/device/rqlist/jvrqrules.h"

#include <algorithm>

namespace yrk
{

using namespace rqrules;

// The ranges in a plug-in record keep plain pointers to these entries, so a record that is still
// used afterwards must have given up its ranges before.
void JVRqListManager::DeleteAll()
{
    m_entries.clear();
    m_clients.clear();
}

// The order of m_entries is also the order of values in a row: GetValueOffset walks the same list,
// so both must keep to it. An empty list gives "ACTN" and the line end.
wxString JVRqListManager::BuildQuery() const
{
    wxString query = "ACTN";
    for (const auto& entry : m_entries)
    {
        query << ";" << entry->GetRequest().GetQueryString();
    }
    query << "\n";
    return query;
}

int JVRqListManager::GetValueCount() const
{
    int count = 0;
    for (const auto& entry : m_entries)
    {
        count += entry->GetValueCount();
    }
    return count;
}

// Adds up the value counts of the entries before this one: with entries of 1, 5 and 3 values the
// offsets are 0, 1 and 6.
int JVRqListManager::GetValueOffset(const JVRqListEntry* entry) const
{
    int offset = 0;
    for (const auto& e : m_entries)
    {
        if (e.get() == entry)
        {
            return offset;
        }
        offset += e->GetValueCount();
    }
    return -1;
}

std::vector<JVRqPlacement> JVRqListManager::GetPlacements(const JVPluginRecord& plugin) const
{
    std::vector<JVRqPlacement> placements;
    for (const JVRqRange& range : plugin.GetRanges())
    {
        const JVRqListEntry* entry = range.GetEntry();
        // An entry at offset 4 covering 10 to 19 puts the range 12 to 15 at position 6 with size
        // 4. Without a list both firsts are -1 and cancel out, and the size is 1. The entry must
        // be in the list, or the -1 of GetValueOffset would enter the sum.
        const int offset = GetValueOffset(entry) + range.GetFirst() - entry->GetRange().first;
        placements.push_back({static_cast<uint32_t>(offset),
                              static_cast<uint32_t>(range.GetLast() - range.GetFirst() + 1)});
    }
    return placements;
}

bool JVRqListManager::CanAdd(const JVRq& request) const
{
    // BuildQuery already counts the line end; the 1 is for the ";" before the new request. A total
    // of 511 passes, 512 does not.
    const size_t length = BuildQuery().length() + request.GetRequestString().length() + 1;
    if (length >= MaxQueryLength)
    {
        return false;
    }
    // The current record is measured, without the new request.
    return GetRowBits() + 7 < MaxRowBits;
}

bool JVRqListManager::Offers(const JVRq& request, const wxString& name, int suffixCount,
                             const JVIndexRange& list)
{
    if (request.GetName() != name)
    {
        return false;
    }
    // A suffix count of 0 or less means the value has no numbered instances;
    // channel 1 still names its only one.
    suffixCount = std::max(suffixCount, 0);
    const int channel = request.GetChannel();
    if (!((suffixCount == 0 && channel == 1) || suffixCount >= channel))
    {
        return false;
    }
    // A script variable's query names its own index, so any range is fine.
    if (request.GetRequestString().Contains("VAR"))
    {
        return true;
    }
    // The whole requested range must lie inside the catalogue's: with 0 to 99 offered, 90 to 100
    // is refused.
    return request.GetMinList() >= list.first && request.GetMaxList() <= list.last;
}

int JVRqListManager::IsOffered(const JVRq& request, const CatalogueValueList& values) const
{
    for (const CatalogueValue& value : values)
    {
        if (Offers(request, value.GetShortName(), value.GetSuffix(),
                   {value.GetListMin(), value.GetListMax()}))
        {
            return Accepted;
        }
    }
    return NotOffered;
}

// Appends to `unavailable` without clearing it; the result tells only whether this call added
// something.
bool JVRqListManager::CollectUnavailable(const std::vector<JVRq>& requests,
                                         const CatalogueValueList& values,
                                         std::vector<JVRq>& unavailable) const
{
    bool any = false;
    for (const JVRq& request : requests)
    {
        if (IsOffered(request, values) == NotOffered)
        {
            unavailable.push_back(request);
            any = true;
        }
    }
    return any;
}

std::vector<JVRq> JVRqListManager::GetRequests() const
{
    std::vector<JVRq> requests;
    requests.reserve(m_entries.size());
    for (const auto& entry : m_entries)
    {
        requests.push_back(entry->GetRequest());
    }
    return requests;
}

// The checks run before the list is touched, so a refused request leaves no entry behind. Only the
// refusal AlreadyReceived is also stored in the plug-in's record.
int JVRqListManager::AddRequest(const JVRq& request, JVPluginRecord& plugin, JVRq& accepted,
                                const CatalogueValueList& values)
{
    if (!IsUsable(request) || IsOffered(request, values) != Accepted)
    {
        return NotOffered;
    }
    // The limit counts ranges held, not calls, and is tested before the request is cut into
    // pieces.
    if (plugin.m_maxRequests != 0 &&
        static_cast<int>(plugin.m_ranges.size()) >= plugin.m_maxRequests)
    {
        return TooManyRequests;
    }
    const JVIndexRange wanted = RangeOf(request);
    if (!wanted.IsList())
    {
        JVRqListEntry* entry = FindEqual(request);
        if (entry == nullptr)
        {
            entry = Append(request);
        }
        else
        {
            for (const JVRqUser& user : entry->m_users)
            {
                if (user.plugin == &plugin)
                {
                    plugin.m_lastRefusal = AlreadyReceived;
                    return AlreadyReceived;
                }
            }
        }
        entry->m_users.push_back({wanted, &plugin});
        // Users and count must grow together: HasInternalRef compares the count with the number of
        // users plus one, so a missed step would invent or lose the controller's reference.
        ++entry->m_refCount;
        plugin.m_ranges.emplace_back(entry, wanted.first, wanted.last);
        accepted = request;
        AddClient(plugin);
        return Accepted;
    }

    // The first index alone decides: with 5 to 9 held, a request for 7 to 12 is refused whole,
    // while 3 to 12 goes on and receives 3 to 4 and 10 to 12.
    for (const JVRqRange& range : plugin.m_ranges)
    {
        if (Joins(range.GetEntry()->GetRequest(), request) && range.GetRange().Holds(wanted.first))
        {
            plugin.m_lastRefusal = AlreadyReceived;
            return AlreadyReceived;
        }
    }
    std::vector<JVRqListEntry*> joinable = CollectJoinable(request);
    JVRqListEntry* entry = joinable.empty()       ? Append(request)
                           : joinable.size() == 1 ? joinable.front()
                                                  : Merge(joinable);
    // The plug-in receives only what it does not hold yet.
    std::vector<JVIndexRange> pieces{wanted};
    // Cutting away what is held keeps the plug-in's ranges on an entry from overlapping. The
    // comparison by pointer relies on the plug-in's ranges already naming the merged entry after a
    // Merge.
    for (const JVRqRange& range : plugin.m_ranges)
    {
        if (range.GetEntry() != entry)
        {
            continue;
        }
        std::vector<JVIndexRange> left;
        for (const JVIndexRange& piece : pieces)
        {
            for (const JVIndexRange& rest : CutRange(piece, range.GetRange()))
            {
                left.push_back(rest);
            }
        }
        pieces = std::move(left);
    }
    if (pieces.empty())
    {
        // Everything is held already (the first-index test above sees to it
        // that this does not happen).
        plugin.m_lastRefusal = AlreadyReceived;
        return AlreadyReceived;
    }
    for (const JVIndexRange& piece : pieces)
    {
        entry->m_users.push_back({piece, &plugin});
        ++entry->m_refCount;
        plugin.m_ranges.emplace_back(entry, piece.first, piece.last);
    }
    // Must follow the new users, whose ranges it takes in: an entry of 5 to 9 now becomes 3 to 12.
    // With the old start, GetPlacements would compute a position before the entry.
    entry->Recompute();
    // When the request was cut in two, the caller sees just the last piece, here 10 to 12.
    accepted = plugin.m_ranges.back().GetRequest();
    AddClient(plugin);
    return Accepted;
}

int JVRqListManager::AddInternalRequest(const JVRq& request, const CatalogueValueList&)
{
    if (!IsUsable(request))
    {
        return NotOffered;
    }
    // Tested before the list is searched, so a value already in the query can get TooLarge as
    // well.
    if (!CanAdd(request))
    {
        return TooLarge;
    }
    const JVIndexRange wanted = RangeOf(request);
    if (!wanted.IsList())
    {
        JVRqListEntry* entry = FindEqual(request);
        if (entry == nullptr)
        {
            entry = Append(request);
        }
        // A repeated call adds no second reference. The result below is the same for a newly
        // appended entry, so it does not mean that nothing was done.
        entry->HoldInternal(wanted);
        return AlreadyReceived;
    }
    std::vector<JVRqListEntry*> joinable = CollectJoinable(request);
    JVRqListEntry* entry = joinable.empty()       ? Append(request)
                           : joinable.size() == 1 ? joinable.front()
                                                  : Merge(joinable);
    // The controller keeps one range per entry, stretched to cover all it asked for: 0 to 4
    // followed by 3 to 9 is held as 0 to 9. HoldInternal also recomputes the entry's range.
    entry->HoldInternal(wanted);
    return Accepted;
}

} // namespace yrk
