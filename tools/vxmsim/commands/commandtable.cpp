/*
 * Keeps the registered commands in a vector and resolves a received header to one of them through
 * a map from accepted spellings to vector indices. Adding, aliasing and removing all end in a
 * rebuild of that map, because the indices shift when the vector changes. The map's keys are upper
 * case, so a header has to be upper case before it is looked up.
 */
#include "tools/vxmsim/commands/commandtable.h"

#include <algorithm>
#include <cctype>

namespace yrk::sim
{

namespace
{

// All spellings of one SCPI node: its short form (the upper-case letters) and
// its long form; a node without lower-case letters has one spelling.
std::vector<std::string> NodeSpellings(const std::string& node)
{
    std::string shortForm;
    for (char c : node)
        if (!std::islower(static_cast<unsigned char>(c)))
            shortForm.push_back(c);
    const std::string longForm = ToUpper(node);
    if (shortForm == longForm)
        return {longForm};
    return {shortForm, longForm};
}

// Combines the spellings of the nodes from left to right: "SYSTem:LANGuage" first gives SYST and
// SYSTEM, then SYST:LANG, SYST:LANGUAGE, SYSTEM:LANG and SYSTEM:LANGUAGE.
std::vector<std::string> Spellings(const std::string& pattern)
{
    std::vector<std::string> result{""};
    size_t start = 0;
    while (true)
    {
        const size_t colon = pattern.find(':', start);
        // For the last node colon is npos, and the huge count that results makes substr run to the
        // end of the pattern.
        const std::string node = pattern.substr(start, colon - start);
        std::vector<std::string> next;
        for (const auto& prefix : result)
            for (const auto& spelling : NodeSpellings(node))
                next.push_back(prefix.empty() ? spelling : prefix + ":" + spelling);
        result = std::move(next);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return result;
}

} // namespace

void CommandTable::Add(CommandDef def)
{
    Remove(def.name);
    m_defs.push_back(std::move(def));
    Reindex();
}

bool CommandTable::AddAlias(const std::string& name, const std::string& alias)
{
    CommandDef* def = FindByName(name);
    if (!def)
        return false;
    def->aliases.push_back(alias);
    Reindex();
    return true;
}

// The pointer leads into the vector, so a later Add or Remove can invalidate it.
CommandDef* CommandTable::FindByName(const std::string& name)
{
    const std::string upper = ToUpper(name);
    for (auto& def : m_defs)
        if (ToUpper(def.name) == upper)
            return &def;
    return nullptr;
}

void CommandTable::Remove(const std::string& name)
{
    const std::string upper = ToUpper(name);
    for (size_t i = 0; i < m_defs.size(); ++i)
    {
        if (ToUpper(m_defs[i].name) == upper)
        {
            // Every later definition moves down one place here, so the indices in the map are
            // stale until Reindex has run.
            m_defs.erase(m_defs.begin() + static_cast<long>(i));
            Reindex();
            return;
        }
    }
}

void CommandTable::Reindex()
{
    // Rebuilt as a whole, so a later registration of a spelling wins and a
    // removed command leaves no spelling behind.
    m_headers.clear();
    for (size_t i = 0; i < m_defs.size(); ++i)
    {
        for (const auto& spelling : Spellings(m_defs[i].name))
            m_headers[spelling] = i;
        for (const auto& alias : m_defs[i].aliases)
        {
            std::string bare = alias;
            if (!bare.empty() && bare.front() == ':')
                bare.erase(0, 1);
            for (const auto& spelling : Spellings(bare))
                m_headers[spelling] = i;
        }
    }
}

CommandTable::Match CommandTable::Find(const std::string& header) const
{
    auto it = m_headers.find(header);
    // The full header is tried before digits are split off, so a command whose own name ends in a
    // digit is found as itself.
    if (it != m_headers.end())
        return {&m_defs[it->second], -1};
    // A trailing number may be the channel of a value that takes one ("U2").
    size_t digits = header.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(header[digits - 1])))
        --digits;
    // One to three digits after a non-empty name are accepted, which also keeps stoi in range:
    // "U12" becomes "U" with suffix 12, while "U1234" is unknown.
    if (digits == header.size() || digits == 0 || header.size() - digits > 3)
        return {};
    it = m_headers.find(header.substr(0, digits));
    if (it == m_headers.end() || !m_defs[it->second].takesSuffix)
        return {};
    return {&m_defs[it->second], std::stoi(header.substr(digits))};
}

std::vector<std::string> CommandTable::ListedNames() const
{
    std::vector<const CommandDef*> listed;
    for (const auto& def : m_defs)
        if (def.listed)
            listed.push_back(&def);
    // The default order of 1 << 30 puts commands without a place of their own behind those given a
    // smaller number.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const CommandDef* a, const CommandDef* b)
                     { return a->listOrder < b->listOrder; });
    std::vector<std::string> names;
    for (const CommandDef* def : listed)
        names.push_back(def->name);
    return names;
}

} // namespace yrk::sim
