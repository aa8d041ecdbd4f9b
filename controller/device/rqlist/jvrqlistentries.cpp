// Finding, merging, splitting and dropping entries.
#include "controller/device/rqlist/jvrqlist.h"
#include "controller/device/rqlist/jvrqrules.h"

#include <algorithm>
#include <limits>

namespace yrk
{

using namespace rqrules;

// Gathers, in list order, the entries the request may share, which can be several when its range
// bridges a gap between them. A request without list gets an empty result because Joins refuses
// negative minima. The pointers are borrowed from m_entries and dangle once Erase takes their
// entry.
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

// The entry lives in its own allocation, so the returned pointer stays good when the vector grows.
JVRqListEntry* JVRqListManager::Append(const JVRq& request)
{
    m_entries.push_back(std::make_unique<JVRqListEntry>(request));
    return m_entries.back().get();
}

// The input must not be empty, since its first entry supplies the request, and its pointers dangle
// afterwards: only the returned entry may be used.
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
            // Found by the old entry's address, so this has to happen before the range is pointed
            // at the merged entry. Each user must have its matching range in its plug-in.
            auto range = FindRange(user.plugin->m_ranges, old, user.range);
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

// May destroy the entry, either because nobody holds it or because Split replaces it, so callers
// must not touch it afterwards.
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
    // Ranges 0-4, 5-9 and 12-15 give two runs: 5 adjoins reach 4, but 12 lies beyond 9 + 1.
    int64_t reach = std::numeric_limits<int64_t>::min();
    for (const JVRqUser& user : sorted)
    {
        if (runs.empty() || reach + 1 < user.range.first)
        {
            runs.emplace_back();
        }
        runs.back().push_back(user);
        // A range inside an earlier one must not pull the reach back: after 0-9, a 2-3 leaves it
        // at 9.
        reach = std::max<int64_t>(reach, user.range.last);
    }
    if (runs.size() < 2)
    {
        return;
    }
    for (std::vector<JVRqUser>& run : runs)
    {
        auto part = std::make_unique<JVRqListEntry>(entry->GetRequest());
        // One reference per user is the full count, as entries with the controller's reference
        // returned above.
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
    // Goes last, because the loop still reads the entry's request and finds ranges by its address.
    Erase(entry);
}

void JVRqListManager::Erase(JVRqListEntry* entry)
{
    m_entries.erase(std::find_if(m_entries.begin(), m_entries.end(),
                                 [entry](const std::unique_ptr<JVRqListEntry>& e)
                                 { return e.get() == entry; }));
}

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
