// The merged request list of every plug-in and of the controller itself, and
// the one continuous-output query built from it.
#pragma once

#include "controller/device/commands/valuecatalogue.h"
#include "controller/device/rqlist/jvpluginrecord.h"
#include "controller/device/rqlist/jvrqentry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace yrk
{

// Where one range of a plug-in lies in a row, counted in values.
struct JVRqPlacement
{
    uint32_t position = 0;
    uint32_t size = 0;

    bool operator==(const JVRqPlacement& other) const
    {
        return position == other.position && size == other.size;
    }
};

class JVRqListManager
{
public:
    // Results of the request calls.
    enum
    {
        Accepted = 0,
        AlreadyReceived = 7,
        TooManyRequests = 8,
        NotOffered = 10,
        TooLarge = 14
    };
    // The instrument takes a query of at most 511 characters and a record of
    // less than 0x20000 bits.
    static constexpr size_t MaxQueryLength = 512;
    static constexpr unsigned MaxRowBits = 0x20000;

    using EntryList = std::vector<std::unique_ptr<JVRqListEntry>>;

    JVRqListManager() = default;
    ~JVRqListManager() { DeleteAll(); }
    JVRqListManager(const JVRqListManager&) = delete;
    JVRqListManager& operator=(const JVRqListManager&) = delete;

    // Deletes every entry and forgets every client. The plug-in records are
    // not touched (they may be gone already): a record that lives on must go
    // through RemovePlugin first.
    void DeleteAll();

    // "ACTN", then ";" and the query of each entry in list order, then "\n".
    wxString BuildQuery() const;
    unsigned GetRowBits() const { return 32u * static_cast<unsigned>(GetValueCount()); }
    int GetValueCount() const;
    // Position of the entry's first value in a record; -1 for an entry that is
    // not in the list.
    int GetValueOffset(const JVRqListEntry* entry) const;
    // Where each of the plug-in's ranges lies in a row, in range order.
    std::vector<JVRqPlacement> GetPlacements(const JVPluginRecord& plugin) const;

    // False when the query or the record would grow too large.
    bool CanAdd(const JVRq& request) const;
    int IsOffered(const JVRq& request, const CatalogueValueList& values) const;

    // 0 (accepted: the last new range's request), 7, 8, or 10 (not offered,
    // or unusable: no modes, or a list that runs backwards or is half given).
    // A plug-in that asks for part of what it holds gets the rest only.
    int AddRequest(const JVRq& request, JVPluginRecord& plugin, JVRq& accepted,
                   const CatalogueValueList& values);
    // The controller's own value: 14 over the limits, 10 unusable, else 7
    // without list and 0 with a list; the catalogue is not asked.
    int AddInternalRequest(const JVRq& request, const CatalogueValueList& values);
    // The request names the entry as it stands or as the controller asked for
    // it; 1 when no such entry holds the controller's reference.
    int ReleaseInternalRequest(const JVRq& request);
    // `changed` receives one old and one new raw record per changed range; it
    // stays empty when nothing was removed.
    int RemoveRequest(const JVRq& request, JVPluginRecord& plugin, std::vector<JVRqRaw>& changed);
    void RemovePlugin(JVPluginRecord& plugin);
    bool CollectUnavailable(const std::vector<JVRq>& requests, const CatalogueValueList& values,
                            std::vector<JVRq>& unavailable) const;

    // In query order.
    const EntryList& GetEntries() const { return m_entries; }
    // The entries' requests, in query order.
    std::vector<JVRq> GetRequests() const;
    // The plug-ins holding at least one range, in the order they joined.
    const std::vector<JVPluginRecord*>& GetClients() const { return m_clients; }

    // True when the catalogue value offers the request.
    static bool Offers(const JVRq& request, const wxString& name, int suffixCount,
                       const JVIndexRange& list);

private:
    // The entries a list request would share: those of the same value whose
    // range overlaps or adjoins it.
    std::vector<JVRqListEntry*> CollectJoinable(const JVRq& request) const;
    JVRqListEntry* FindEqual(const JVRq& request) const;
    JVRqListEntry* Append(const JVRq& request);
    // Replaces several entries by one new entry at the end of the list that
    // holds all their users and the controller's reference when any had one.
    JVRqListEntry* Merge(const std::vector<JVRqListEntry*>& entries);
    // After a removal: an entry left with nobody goes, one whose users fall
    // apart into separate runs is split.
    void Settle(JVRqListEntry* entry);
    void Split(JVRqListEntry* entry);
    void Erase(JVRqListEntry* entry);
    void AddClient(JVPluginRecord& plugin);
    void DropClientIfIdle(JVPluginRecord& plugin);
    int RemoveListRequest(const JVRq& request, JVPluginRecord& plugin,
                          std::vector<JVRqRaw>& changed);

    EntryList m_entries;
    std::vector<JVPluginRecord*> m_clients;
};

} // namespace yrk
