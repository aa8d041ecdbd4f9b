// One merged value of the request list, the plug-ins' ranges on it and the
// index arithmetic on inclusive list ranges.
#pragma once

#include "src/common/jvcommon.h"

#include <cstdint>
#include <vector>

namespace yrk
{

class JVPluginRecord;
class JVRqListEntry;

// An inclusive run of list indexes; (-1, -1) stands for a value without list.
struct JVIndexRange
{
    int32_t first = -1;
    int32_t last = -1;

    bool IsList() const { return first >= 0; }
    bool Holds(int32_t index) const { return first <= index && index <= last; }
    bool Intersects(const JVIndexRange& other) const
    {
        return first <= other.last && other.first <= last;
    }
    bool operator==(const JVIndexRange& other) const
    {
        return first == other.first && last == other.last;
    }
    bool operator!=(const JVIndexRange& other) const { return !(*this == other); }
};

// What is left of `from` after `cut` is taken out of it: no, one or two pieces.
std::vector<JVIndexRange> CutRange(const JVIndexRange& from, const JVIndexRange& cut);

// One plug-in's share of an entry.
struct JVRqUser
{
    JVIndexRange range;
    JVPluginRecord* plugin = nullptr;
};

// A range a plug-in receives, as its record keeps it.
class JVRqRange
{
public:
    JVRqRange(JVRqListEntry* entry, int32_t first, int32_t last)
        : m_entry(entry), m_range{first, last}
    {
    }

    JVRqListEntry* GetEntry() const { return m_entry; }
    int32_t GetFirst() const { return m_range.first; }
    int32_t GetLast() const { return m_range.last; }
    const JVIndexRange& GetRange() const { return m_range; }
    // The entry's request narrowed to this range: the request as the plug-in
    // knows it.
    JVRq GetRequest() const;

private:
    friend class JVRqListManager;
    JVRqListEntry* m_entry;
    JVIndexRange m_range;
};

// One value of the continuous-output query. Only the manager changes it.
class JVRqListEntry
{
public:
    explicit JVRqListEntry(const JVRq& request) : m_request(request) {}

    const JVRq& GetRequest() const { return m_request; }
    JVIndexRange GetRange() const { return {m_request.GetMinList(), m_request.GetMaxList()}; }
    int32_t GetRefCount() const { return m_refCount; }
    const std::vector<JVRqUser>& GetUsers() const { return m_users; }
    // The controller holds the entry itself (one reference beyond the users').
    bool HasInternalRef() const { return m_refCount == static_cast<int32_t>(m_users.size()) + 1; }
    // The range the controller asked for; meaningful while HasInternalRef.
    const JVIndexRange& GetInternalRange() const { return m_internal; }
    int GetValueCount() const { return m_request.GetValueCount(); }

private:
    friend class JVRqListManager;

    // Adds the controller's reference (once) and makes its range cover `range`.
    void HoldInternal(const JVIndexRange& range);
    // The range becomes the smallest one holding every user and, while the
    // controller holds the entry, the range it asked for. An entry left with
    // neither keeps its range: it is about to be deleted.
    void Recompute();

    JVRq m_request;
    int32_t m_refCount = 0;
    std::vector<JVRqUser> m_users;
    JVIndexRange m_internal;
};

} // namespace yrk
