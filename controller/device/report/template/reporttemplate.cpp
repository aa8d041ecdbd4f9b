/*
 * Turns the bytes of an INI-like template into a tree of named groups with key and value entries.
 * DecodeText picks the encoding by the byte order mark, and Parse builds the tree line by line
 * through AddGroup and SetEntry, which merge repeated names instead of storing them twice. Each
 * group owns its subgroups, and these point back to their parent. Storage keeps the order of the
 * file, while the sorted views are made afresh on request, so a view taken before a rename may
 * hold a pointer to a group that is gone.
 */
#include "controller/device/report/template/reporttemplate.h"

#include <wx/strconv.h>
#include <wx/tokenzr.h>

#include <algorithm>

namespace yrk
{

namespace
{

// The cast matters where char is signed: a byte 0xEF would otherwise be negative and never equal
// the mark.
bool StartsWith(const std::string& bytes, std::initializer_list<unsigned char> mark)
{
    if (bytes.size() < mark.size())
        return false;
    size_t i = 0;
    for (unsigned char b : mark)
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    return true;
}

void AppendCodePoint(std::wstring& out, char32_t cp)
{
    // Lone surrogates and values beyond the Unicode range are no characters and become the
    // replacement character U+FFFD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    out.push_back(static_cast<wchar_t>(cp));
}

wxString DecodeUtf16(const std::string& bytes, size_t start, bool bigEndian)
{
    std::wstring out;
    auto unit = [&](size_t i)
    {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? char32_t((a << 8) | b) : char32_t((b << 8) | a);
    };
    // A last odd byte belongs to no character and is dropped.
    for (size_t i = start; i + 1 < bytes.size(); i += 2)
    {
        const char32_t u = unit(i);
        // A high surrogate needs two more bytes after its own unit. Without a complete low
        // surrogate behind it, it falls through to AppendCodePoint and is replaced.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size())
        {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                // The units D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step
                // of 2 below skips the low unit already used.
                AppendCodePoint(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendCodePoint(out, u);
    }
    return wxString(out);
}

wxString DecodeUtf32(const std::string& bytes, size_t start, bool bigEndian)
{
    std::wstring out;
    // One to three bytes left over at the end form no character and are dropped.
    for (size_t i = start; i + 3 < bytes.size(); i += 4)
    {
        char32_t cp = 0;
        for (int k = 0; k < 4; ++k)
        {
            // Bytes are taken with the highest first, so the index runs backwards for little
            // endian.
            const auto b = static_cast<unsigned char>(bytes[i + (bigEndian ? k : 3 - k)]);
            cp = (cp << 8) | b;
        }
        AppendCodePoint(out, cp);
    }
    return wxString(out);
}

// Names ordered without regard to case; stable, so equal names keep their order.
template <class T, class Name> void SortByName(std::vector<T>& items, Name name)
{
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return name(a).CmpNoCase(name(b)) < 0; });
}

} // namespace

std::vector<TemplateEntry> TemplateGroup::SortedEntries() const
{
    std::vector<TemplateEntry> entries = m_entries;
    SortByName(entries, [](const TemplateEntry& e) -> const wxString& { return e.key; });
    return entries;
}

std::vector<TemplateGroup*> TemplateGroup::SortedGroups() const
{
    std::vector<TemplateGroup*> groups;
    for (const auto& g : m_groups)
        groups.push_back(g.get());
    SortByName(groups, [](const TemplateGroup* g) -> const wxString& { return g->GetName(); });
    return groups;
}

TemplateGroup* TemplateGroup::FindGroup(const wxString& name) const
{
    for (const auto& g : m_groups)
        if (g->GetName() == name)
            return g.get();
    return nullptr;
}

// The reference stays valid while further groups are added, since the list holds pointers, but not
// once RenameGroup merges this group away.
TemplateGroup& TemplateGroup::AddGroup(const wxString& name)
{
    if (TemplateGroup* existing = FindGroup(name))
        return *existing;
    m_groups.push_back(std::make_unique<TemplateGroup>(name, this));
    return *m_groups.back();
}

// A repeated key keeps its first position and takes the latest value.
void TemplateGroup::SetEntry(const wxString& key, const wxString& value)
{
    for (auto& e : m_entries)
        if (e.key == key)
        {
            e.value = value;
            return;
        }
    m_entries.push_back({key, value});
}

// Returns the group that bears the name afterwards. When a sibling already has it, the group is
// merged into that sibling and destroyed, so the caller must go on with the returned pointer. A
// null group, one of another parent or an unchanged name comes back as it was.
TemplateGroup* TemplateGroup::RenameGroup(TemplateGroup* group, const wxString& name)
{
    if (group == nullptr || group->m_parent != this || group->m_name == name)
        return group;
    TemplateGroup* other = FindGroup(name);
    if (other == nullptr)
    {
        group->m_name = name;
        return group;
    }
    // On equal keys the values of the merged group replace those of the sibling.
    for (const auto& e : group->m_entries)
        other->SetEntry(e.key, e.value);
    for (auto& sub : group->m_groups)
    {
        // The parent must be changed along with the owner, or a later RenameGroup on the new
        // parent would refuse this subgroup.
        sub->m_parent = other;
        other->m_groups.push_back(std::move(sub));
    }
    m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(),
                                  [&](const std::unique_ptr<TemplateGroup>& g)
                                  { return g.get() == group; }),
                   m_groups.end());
    return other;
}

// The group itself is not counted: two subgroups, one of them with three of its own, give 5.
size_t TemplateGroup::CountGroups(bool recursive) const
{
    size_t count = m_groups.size();
    if (recursive)
        for (const auto& g : m_groups)
            count += g->CountGroups(true);
    return count;
}

wxString ReportTemplate::DecodeText(const std::string& bytes)
{
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
    {
        // FromUTF8 returns an empty string for invalid input, so an empty result counts as valid
        // only when nothing follows the mark. Otherwise the bytes are read as ISO 8859-1, which
        // has a character for each byte.
        const wxString text = wxString::FromUTF8(bytes.data() + 3, bytes.size() - 3);
        if (!text.empty() || bytes.size() == 3)
            return text;
        return wxString(bytes.data() + 3, wxConvISO8859_1, bytes.size() - 3);
    }
    // Must come before the UTF-16 test, because the little endian UTF-32 mark begins with the same
    // bytes FF FE.
    if (StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}))
        return DecodeUtf32(bytes, 4, false);
    if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF}))
        return DecodeUtf32(bytes, 4, true);
    if (StartsWith(bytes, {0xFF, 0xFE}))
        return DecodeUtf16(bytes, 2, false);
    if (StartsWith(bytes, {0xFE, 0xFF}))
        return DecodeUtf16(bytes, 2, true);
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (!text.empty() || bytes.empty())
        return text;
    return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}

// Entries before the first group line go into the root. Lines that are neither a group nor an
// entry are skipped without an error.
void ReportTemplate::Parse(const wxString& text)
{
    TemplateGroup* current = &m_root;
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens())
    {
        wxString line = lines.GetNextToken();
        // Trimming also takes off the carriage return that Windows line ends leave behind.
        line.Trim(true).Trim(false);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[')
        {
            const size_t close = line.rfind(']');
            if (close == wxString::npos)
                continue; // no INI line
            // Every group line names its path from the root.
            current = &m_root;
            // Empty path parts are passed over, so "[A//B]" is the same as "[A/B]", and "[]" leads
            // back to the root.
            wxStringTokenizer parts(line.Mid(1, close - 1), "/", wxTOKEN_STRTOK);
            while (parts.HasMoreTokens())
            {
                wxString part = parts.GetNextToken();
                part.Trim(true).Trim(false);
                if (!part.empty())
                    current = &current->AddGroup(part);
            }
            continue;
        }
        // The first "=" divides the line: "a=b=c" gives the key "a" and the value "b=c".
        const size_t equals = line.find('=');
        if (equals == wxString::npos)
            continue; // no INI line
        wxString key = line.Left(equals);
        wxString value = line.Mid(equals + 1);
        key.Trim(true).Trim(false);
        value.Trim(true).Trim(false);
        if (!key.empty())
            current->SetEntry(key, value);
    }
}

} // namespace yrk
