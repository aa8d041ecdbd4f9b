/*
 * Keeps the ordered set of values asked of the instrument, in which plug-ins and the controller
 * share entries. Each share is recorded twice, as a user in the entry and as a range in the
 * plug-in's record, and both sides have to change together. Adding a list request extends one
 * entry, merges several or appends a new one. Removing shares ends in Settle, which erases the
 * entry or refits and splits it. The order of the entries fixes both the query text and each
 * value's place in a record, so earlier placements do not outlive a change.
 */
#include "controller/device/jvrqlist.h"

#include <algorithm>
#include <limits>

namespace yrk
{

namespace
{

JVIndexRange RangeOf(const JVRq& request)
{
    return {request.GetMinList(), request.GetMaxList()};
}

bool SameValue(const JVRq& a, const JVRq& b)
{
    return a.GetName() == b.GetName() && a.GetChannel() == b.GetChannel();
}

// A request string that already holds "?" is sent as it stands, whatever the
// range says, so it names exactly one range.
bool HasFixedQuery(const JVRq& request)
{
    return request.GetRequestString().Contains("?");
}

// A request whose value count does not match what its query makes the
// instrument send would shift every later value of the record: it needs modes,
// and either no list (-1, -1) or a list that does not run backwards.
bool IsUsable(const JVRq& request)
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
bool Joins(const JVRq& entry, const JVRq& request)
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

// The original request stays as it was. With the range -1, -1 the copy takes the form of a value
// without list, which RemoveListRequest reports when nothing of a range is left.
JVRq Narrowed(const JVRq& request, const JVIndexRange& range)
{
    JVRq narrowed = request;
    narrowed.SetList(range.first, range.last);
    return narrowed;
}

JVRqRaw ToRaw(const JVRq& request)
{
    JVRqRaw raw;
    request.ToRaw(raw);
    return raw;
}

// The plug-in's range on the entry that matches one of its users.
std::vector<JVRqRange>::iterator FindRange(std::vector<JVRqRange>& ranges,
                                           const JVRqListEntry* entry, const JVIndexRange& range)
{
    // The entry alone is not enough, as one plug-in may hold several ranges on it. The callers use
    // the result without testing for the end, so every user of an entry needs its exact
    // counterpart in the plug-in's ranges.
    return std::find_if(ranges.begin(), ranges.end(),
                        [&](const JVRqRange& r)
                        { return r.GetEntry() == entry && r.GetRange() == range; });
}

} // namespace

// The plug-in records are not touched: ranges they still hold would point to deleted entries, so
// those must be dropped before the records are used again.
void JVRqListManager::DeleteAll()
{
    m_entries.clear();
    m_clients.clear();
}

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

// Adds up the values of the entries that come before this one, in the order BuildQuery writes
// them. The answer is -1 when the entry is not in the list.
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
        // An entry for 3 to 7 whose values start at offset 2 puts a plug-in's range 5 to 6 at 2 +
        // 5 - 3 = 4, with a count of 2. A value without list has -1 at both ends, which gives a
        // count of 1.
        const int offset = GetValueOffset(entry) + range.GetFirst() - entry->GetRange().first;
        placements.push_back({static_cast<uint32_t>(offset),
                              static_cast<uint32_t>(range.GetLast() - range.GetFirst() + 1)});
    }
    return placements;
}

bool JVRqListManager::CanAdd(const JVRq& request) const
{
    // The 1 leaves room for the separator that BuildQuery puts before each request. The sum is
    // taken as if the request got an entry of its own, even where it would join an existing one.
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
    // With a suffix count of 4, channel 4 passes and channel 5 does not; with a count of 0,
    // channel 1 passes and channel 2 does not.
    if (!((suffixCount == 0 && channel == 1) || suffixCount >= channel))
    {
        return false;
    }
    // A script variable's query names its own index, so any range is fine.
    if (request.GetRequestString().Contains("VAR"))
    {
        return true;
    }
    // The whole wanted range has to lie within the offered one: 2 to 5 passes for an offer of 0 to
    // 5, while 2 to 6 is turned down instead of being shortened.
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

// Refused requests are appended to what the caller's vector already holds. The result tells only
// whether this call added some.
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

// The checks that refuse a request run before entries are appended or merged, so a refusal leaves
// the list as it was. Only the AlreadyReceived paths also note the refusal in the plug-in's
// record.
int JVRqListManager::AddRequest(const JVRq& request, JVPluginRecord& plugin, JVRq& accepted,
                                const CatalogueValueList& values)
{
    if (!IsUsable(request) || IsOffered(request, values) != Accepted)
    {
        return NotOffered;
    }
    // A limit of 0 means none. Ranges are counted, not calls, and a list request that is cut
    // around a range already held can add two of them.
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
            // Other plug-ins may share this entry, but one plug-in is its user at most once;
            // RemoveRequest relies on that when it looks for the user by plug-in alone.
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
        ++entry->m_refCount;
        plugin.m_ranges.emplace_back(entry, wanted.first, wanted.last);
        accepted = request;
        AddClient(plugin);
        return Accepted;
    }

    // A request that starts inside a range the plug-in holds is refused whole: with 0 to 4 held, 3
    // to 8 gets AlreadyReceived although 5 to 8 would be new. A request that starts before the
    // held range goes on and is cut below.
    for (const JVRqRange& range : plugin.m_ranges)
    {
        if (Joins(range.GetEntry()->GetRequest(), request) && range.GetRange().Holds(wanted.first))
        {
            plugin.m_lastRefusal = AlreadyReceived;
            return AlreadyReceived;
        }
    }
    std::vector<JVRqListEntry*> joinable = CollectJoinable(request);
    // Several entries join when the request closes the gap between them, as 3 to 5 does between 0
    // to 2 and 6 to 9. Merge has to run before the cutting below, because it points the plug-in's
    // ranges to the merged entry and the loop picks them by entry.
    JVRqListEntry* entry = joinable.empty()       ? Append(request)
                           : joinable.size() == 1 ? joinable.front()
                                                  : Merge(joinable);
    // The plug-in receives only what it does not hold yet.
    std::vector<JVIndexRange> pieces{wanted};
    // Each held range is cut out of what the earlier ones left. With 3 to 5 held, a request for 0
    // to 9 leaves 0 to 2 and 6 to 9.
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
    // Each piece becomes a user, a reference and a plug-in range of its own, so that FindRange can
    // later match user and range exactly.
    for (const JVIndexRange& piece : pieces)
    {
        entry->m_users.push_back({piece, &plugin});
        ++entry->m_refCount;
        plugin.m_ranges.emplace_back(entry, piece.first, piece.last);
    }
    entry->Recompute();
    // This is the last range added; when the request was cut into two pieces, the first one does
    // not show here.
    accepted = plugin.m_ranges.back().GetRequest();
    AddClient(plugin);
    return Accepted;
}

// The controller's own hold has no plug-in behind it, so no user is added and no client
// registered. The catalogue is not consulted, but the size limit is checked before the list
// changes.
int JVRqListManager::AddInternalRequest(const JVRq& request, const CatalogueValueList&)
{
    if (!IsUsable(request))
    {
        return NotOffered;
    }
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
        entry->HoldInternal(wanted);
        // A value without list gets this answer even when its entry was just appended, so here it
        // does not mean that the hold was refused.
        return AlreadyReceived;
    }
    std::vector<JVRqListEntry*> joinable = CollectJoinable(request);
    JVRqListEntry* entry = joinable.empty()       ? Append(request)
                           : joinable.size() == 1 ? joinable.front()
                                                  : Merge(joinable);
    entry->HoldInternal(wanted);
    return Accepted;
}

// Returns 0 when a hold was given up and 1 when no entry matches or the matching one has no
// internal hold.
int JVRqListManager::ReleaseInternalRequest(const JVRq& request)
{
    // The controller names its value either as the entry shows it or as it
    // asked for it.
    auto found =
        std::find_if(m_entries.begin(), m_entries.end(),
                     [&request](const std::unique_ptr<JVRqListEntry>& e)
                     {
                         return e->GetRequest() == request ||
                                (e->HasInternalRef() &&
                                 Narrowed(e->GetRequest(), e->GetInternalRange()) == request);
                     });
    if (found == m_entries.end() || !(*found)->HasInternalRef())
    {
        return 1;
    }
    JVRqListEntry* entry = found->get();
    // The internal hold counts as one reference. Below 2 it is the only one left, so the entry
    // goes at once; otherwise plug-ins still use it and Settle refits it to their ranges.
    if (entry->m_refCount < 2)
    {
        Erase(entry);
        return 0;
    }
    --entry->m_refCount;
    Settle(entry);
    return 0;
}

// Changes are reported as pairs in the caller's vector, the old form followed by the new one. The
// result is 0 even when the plug-in does not hold the request; nothing is added to the vector
// then.
int JVRqListManager::RemoveRequest(const JVRq& request, JVPluginRecord& plugin,
                                   std::vector<JVRqRaw>& changed)
{
    if (RangeOf(request).IsList())
    {
        return RemoveListRequest(request, plugin, changed);
    }
    auto range =
        std::find_if(plugin.m_ranges.begin(), plugin.m_ranges.end(),
                     [&request](const JVRqRange& r)
                     { return !r.GetRange().IsList() && r.GetEntry()->GetRequest() == request; });
    if (range == plugin.m_ranges.end())
    {
        return 0;
    }
    // The entry pointer is fetched first, since erasing the range invalidates the iterator.
    JVRqListEntry* entry = range->GetEntry();
    plugin.m_ranges.erase(range);
    auto& users = entry->m_users;
    auto user = std::find_if(users.begin(), users.end(),
                             [&plugin](const JVRqUser& u) { return u.plugin == &plugin; });
    if (user != users.end())
    {
        users.erase(user);
        --entry->m_refCount;
    }
    // Old and new form of a value without list are the same.
    changed.push_back(ToRaw(request));
    changed.push_back(ToRaw(request));
    Settle(entry);
    DropClientIfIdle(plugin);
    return 0;
}

int JVRqListManager::RemoveListRequest(const JVRq& request, JVPluginRecord& plugin,
                                       std::vector<JVRqRaw>& changed)
{
    const JVIndexRange cut = RangeOf(request);
    // The entries are collected before the cutting starts, because the loop below inserts into and
    // erases from the same plug-in ranges. Each entry is listed once, so it is settled once and
    // not touched after Settle may have deleted it.
    std::vector<JVRqListEntry*> touched;
    for (const JVRqRange& range : plugin.m_ranges)
    {
        JVRqListEntry* entry = range.GetEntry();
        if (range.GetRange().IsList() && SameValue(entry->GetRequest(), request) &&
            range.GetRange().Intersects(cut) &&
            std::find(touched.begin(), touched.end(), entry) == touched.end())
        {
            touched.push_back(entry);
        }
    }
    for (JVRqListEntry* entry : touched)
    {
        auto& users = entry->m_users;
        // Newest user first.
        for (size_t i = users.size(); i-- > 0;)
        {
            if (users[i].plugin != &plugin || !users[i].range.Intersects(cut))
            {
                continue;
            }
            const JVIndexRange old = users[i].range;
            const JVRq oldRequest = Narrowed(entry->GetRequest(), old);
            const std::vector<JVIndexRange> pieces = CutRange(old, cut);
            // The range is looked up by its old bounds, so this has to come before either side is
            // changed.
            auto range = FindRange(plugin.m_ranges, entry, old);
            if (pieces.empty())
            {
                users.erase(users.begin() + static_cast<std::ptrdiff_t>(i));
                --entry->m_refCount;
                plugin.m_ranges.erase(range);
                changed.push_back(ToRaw(oldRequest));
                // A new form with the list -1, -1 says that nothing of the old range is left.
                changed.push_back(ToRaw(Narrowed(oldRequest, {-1, -1})));
                continue;
            }
            users[i].range = pieces[0];
            range->m_range = pieces[0];
            changed.push_back(ToRaw(oldRequest));
            changed.push_back(ToRaw(Narrowed(oldRequest, pieces[0])));
            // Cutting 3 to 5 out of 0 to 9 keeps 0 to 2 in the existing user and adds 6 to 9 as a
            // second one with its own reference. Both pairs reported name 0 to 9 as the old form.
            if (pieces.size() == 2)
            {
                users.insert(users.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                             JVRqUser{pieces[1], &plugin});
                ++entry->m_refCount;
                plugin.m_ranges.insert(range + 1,
                                       JVRqRange(entry, pieces[1].first, pieces[1].last));
                changed.push_back(ToRaw(oldRequest));
                changed.push_back(ToRaw(Narrowed(oldRequest, pieces[1])));
            }
        }
        Settle(entry);
    }
    DropClientIfIdle(plugin);
    return 0;
}

// Entries and the client list hold plain pointers to the plug-in's record, so this has to run
// before a record that is still in use here is destroyed.
void JVRqListManager::RemovePlugin(JVPluginRecord& plugin)
{
    std::vector<JVRqListEntry*> touched;
    for (const JVRqRange& range : plugin.m_ranges)
    {
        JVRqListEntry* entry = range.GetEntry();
        auto& users = entry->m_users;
        auto user = std::find_if(users.begin(), users.end(),
                                 [&](const JVRqUser& u)
                                 { return u.plugin == &plugin && u.range == range.GetRange(); });
        if (user != users.end())
        {
            users.erase(user);
            --entry->m_refCount;
        }
        if (std::find(touched.begin(), touched.end(), entry) == touched.end())
        {
            touched.push_back(entry);
        }
    }
    // Settling waits until all ranges are gone: it may delete an entry that another range of this
    // plug-in still names, or move ranges to new entries while the loop above walks them.
    plugin.m_ranges.clear();
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), &plugin), m_clients.end());
    for (JVRqListEntry* entry : touched)
    {
        Settle(entry);
    }
}

std::vector<JVRqListEntry*> JVRqListManager::CollectJoinable(const JVRq& request) const
{
    std::vector<JVRqListEntry*> found;
    for (const auto& entry : m_entries)
    {
        if (Joins(entry->GetRequest(), request))
        {
            found.push_back(entry.get());
        }
    }
    return found;
}

JVRqListEntry* JVRqListManager::FindEqual(const JVRq& request) const
{
    for (const auto& entry : m_entries)
    {
        if (entry->GetRequest() == request)
        {
            return entry.get();
        }
    }
    return nullptr;
}

// The new entry has no user yet; the caller adds one or an internal hold. The pointer stays valid
// while the vector grows, since each entry is allocated on its own.
JVRqListEntry* JVRqListManager::Append(const JVRq& request)
{
    m_entries.push_back(std::make_unique<JVRqListEntry>(request));
    return m_entries.back().get();
}

// Builds one entry from the users of all the given ones and deletes those, so the caller's
// pointers to them are dead afterwards. The request that caused the merge is not in it yet. The
// new entry goes to the end of the list, which moves value offsets.
JVRqListEntry* JVRqListManager::Merge(const std::vector<JVRqListEntry*>& entries)
{
    auto merged = std::make_unique<JVRqListEntry>(entries.front()->GetRequest());
    for (JVRqListEntry* old : entries)
    {
        // Entries of one value never overlap or adjoin each other, so their
        // users move over whole; the controller's own reference moves too,
        // or its value would vanish once the plug-ins leave.
        if (old->HasInternalRef())
        {
            merged->HoldInternal(old->m_internal);
        }
        for (const JVRqUser& user : old->m_users)
        {
            merged->m_users.push_back(user);
            ++merged->m_refCount;
            auto range = FindRange(user.plugin->m_ranges, old, user.range);
            // Without this the plug-in's range would keep pointing to the old entry, which is
            // erased below.
            range->m_entry = merged.get();
        }
    }
    for (JVRqListEntry* old : entries)
    {
        Erase(old);
    }
    merged->Recompute();
    m_entries.push_back(std::move(merged));
    return m_entries.back().get();
}

// Run after users or the internal hold have gone. The entry may be deleted here or in Split, so
// callers must not use the pointer afterwards.
void JVRqListManager::Settle(JVRqListEntry* entry)
{
    if (entry->m_users.empty() && !entry->HasInternalRef())
    {
        Erase(entry);
        return;
    }
    entry->Recompute();
    Split(entry);
}

// Breaks an entry apart where its users leave a gap, so that the instrument is not asked for
// values nobody wants. An internal hold keeps the entry whole.
void JVRqListManager::Split(JVRqListEntry* entry)
{
    if (entry->HasInternalRef() || !entry->GetRange().IsList())
    {
        return;
    }
    std::vector<JVRqUser> sorted = entry->m_users;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const JVRqUser& a, const JVRqUser& b)
                     { return a.range.first < b.range.first; });
    std::vector<std::vector<JVRqUser>> runs;
    int64_t reach = std::numeric_limits<int64_t>::min();
    for (const JVRqUser& user : sorted)
    {
        // Users at 0 to 2, 3 to 5 and 7 to 9 give two runs: 3 adjoins 2, but 7 lies beyond 5 + 1.
        // The reach has 64 bits, so adding 1 cannot overflow at the largest 32-bit index.
        if (runs.empty() || reach + 1 < user.range.first)
        {
            runs.emplace_back();
        }
        runs.back().push_back(user);
        // The maximum matters when a long range covers a later short one: after 0 to 9 and 2 to 3
        // the reach stays 9, and a user starting at 8 remains in the run.
        reach = std::max<int64_t>(reach, user.range.last);
    }
    if (runs.size() < 2)
    {
        return;
    }
    for (std::vector<JVRqUser>& run : runs)
    {
        auto part = std::make_unique<JVRqListEntry>(entry->GetRequest());
        // Entries with an internal hold were sent back above, so the users account for all
        // references.
        part->m_refCount = static_cast<int32_t>(run.size());
        for (const JVRqUser& user : run)
        {
            auto range = FindRange(user.plugin->m_ranges, entry, user.range);
            range->m_entry = part.get();
        }
        part->m_users = std::move(run);
        part->Recompute();
        m_entries.push_back(std::move(part));
    }
    // The old entry goes last, because the loop still reads its request and finds the plug-ins'
    // ranges by its address.
    Erase(entry);
}

// Deletes the entry object itself. The entry must be in the list: the search result is not tested,
// and erasing at the end position is undefined.
void JVRqListManager::Erase(JVRqListEntry* entry)
{
    m_entries.erase(std::find_if(m_entries.begin(), m_entries.end(),
                                 [entry](const std::unique_ptr<JVRqListEntry>& e)
                                 { return e.get() == entry; }));
}

// A plug-in is listed once however many ranges it holds, so this may follow every accepted
// request.
void JVRqListManager::AddClient(JVPluginRecord& plugin)
{
    if (std::find(m_clients.begin(), m_clients.end(), &plugin) == m_clients.end())
    {
        m_clients.push_back(&plugin);
    }
}

void JVRqListManager::DropClientIfIdle(JVPluginRecord& plugin)
{
    if (plugin.m_ranges.empty())
    {
        m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), &plugin), m_clients.end());
    }
}

} // namespace yrk
