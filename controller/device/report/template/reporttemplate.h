// The report template: an INI text (groups in square brackets, nested with "/", entries of a
// key, "=" and a value) read from bytes into a tree of groups that the report walks and expands
// in memory. Pure: no I/O, no instrument.
#pragma once

#include <wx/string.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace yrk
{

struct TemplateEntry
{
    wxString key;
    wxString value;
};

class TemplateGroup
{
public:
    explicit TemplateGroup(const wxString& name = wxString(), TemplateGroup* parent = nullptr)
        : m_name(name), m_parent(parent)
    {
    }
    TemplateGroup(const TemplateGroup&) = delete;
    TemplateGroup& operator=(const TemplateGroup&) = delete;

    const wxString& GetName() const { return m_name; }
    TemplateGroup* GetParent() const { return m_parent; }

    // Entries and subgroups in ascending order of their names, compared without regard to
    // case; names equal but for case keep the order in which they were read.
    std::vector<TemplateEntry> SortedEntries() const;
    std::vector<TemplateGroup*> SortedGroups() const;
    const std::vector<TemplateEntry>& Entries() const { return m_entries; }

    // The subgroup of exactly that name, or nullptr.
    TemplateGroup* FindGroup(const wxString& name) const;
    // The subgroup of that name, made when there is none.
    TemplateGroup& AddGroup(const wxString& name);
    // Sets the entry's value, adding the entry when the group has no key of that name.
    void SetEntry(const wxString& key, const wxString& value);
    void SetEntryValue(size_t index, const wxString& value) { m_entries[index].value = value; }
    // Renames a subgroup. When another subgroup already has the new name, the renamed one's
    // entries and subgroups join it; the result is the group that now has the name.
    TemplateGroup* RenameGroup(TemplateGroup* group, const wxString& name);
    // The number of subgroups, with all levels below when recursive.
    size_t CountGroups(bool recursive) const;

private:
    wxString m_name;
    TemplateGroup* m_parent;
    std::vector<TemplateEntry> m_entries;
    std::vector<std::unique_ptr<TemplateGroup>> m_groups;
};

class ReportTemplate
{
public:
    ReportTemplate() = default;

    // The text of the bytes: the encoding from a byte order mark (UTF-8, UTF-16 and UTF-32 in
    // either byte order); without one UTF-8, or ISO-8859-1 when the bytes are no valid UTF-8.
    static wxString DecodeText(const std::string& bytes);

    // Reads the INI text. Lines that are neither a group, an entry nor a comment (";" or "#"
    // first) are passed over; a repeated group continues the earlier one, a repeated key
    // replaces its value. Keys and values lose the blanks around them.
    void Parse(const wxString& text);
    void ParseBytes(const std::string& bytes) { Parse(DecodeText(bytes)); }

    TemplateGroup& Root() { return m_root; }
    const TemplateGroup& Root() const { return m_root; }

private:
    TemplateGroup m_root;
};

} // namespace yrk
