// Taking requests away: a plug-in's, the controller's own, a whole plug-in.
#include "controller/device/rqlist/jvrqlist.h"
#include "controller/device/rqlist/jvrqrules.h"

#include <algorithm>

namespace yrk
{

using namespace rqrules;

// Returns 1 when no entry matches or the first match carries no reference of the controller, and 0
// once that reference is given up.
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
    // With a count below two the controller was the last holder, so the entry goes without a call
    // to Settle.
    if (entry->m_refCount < 2)
    {
        Erase(entry);
        return 0;
    }
    --entry->m_refCount;
    Settle(entry);
    return 0;
}

// Returns 0 even when the plug-in never held the request; changed then stays as it was. Otherwise
// changed grows by pairs, the old form followed by the new one.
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
    // Fetched before the erase, which invalidates the range iterator.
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
    // Collected beforehand, because the cutting below inserts into and erases from the plug-in's
    // ranges, and Settle may replace an entry. Each entry is listed once, or a second pass could
    // meet one already destroyed.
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
            // Looked up by the uncut range, so it must come before the range is overwritten below.
            auto range = FindRange(plugin.m_ranges, entry, old);
            if (pieces.empty())
            {
                users.erase(users.begin() + static_cast<std::ptrdiff_t>(i));
                --entry->m_refCount;
                plugin.m_ranges.erase(range);
                changed.push_back(ToRaw(oldRequest));
                // The list -1, -1 as new form tells that nothing of the old range is left.
                changed.push_back(ToRaw(Narrowed(oldRequest, {-1, -1})));
                continue;
            }
            users[i].range = pieces[0];
            range->m_range = pieces[0];
            changed.push_back(ToRaw(oldRequest));
            changed.push_back(ToRaw(Narrowed(oldRequest, pieces[0])));
            if (pieces.size() == 2)
            {
                // If cutting 3-5 out of 0-9 leaves 0-2 and 6-9, the existing user keeps 0-2 and a
                // second user takes 6-9, with a reference and a plug-in range of its own.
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

// Users are taken out range by range, but the entries are settled only at the end: one entry may
// serve several of the plug-in's ranges, and settling it early could destroy it while later ranges
// still point to it.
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
    // Emptied before settling, so that no range of this plug-in outlives the entry it points to.
    plugin.m_ranges.clear();
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), &plugin), m_clients.end());
    for (JVRqListEntry* entry : touched)
    {
        Settle(entry);
    }
}

} // namespace yrk
