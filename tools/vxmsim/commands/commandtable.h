#pragma once
// The commands the simulated instrument understands: one registration per
// command, each with an optional setting handler and an optional query handler.
// Handlers get the parsed command; they report failures by throwing CommandError.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/vxmsim/instrument/lineparser.h"
#include "tools/vxmsim/instrument/reply.h"

namespace yrk::sim
{

class Instrument;

// What a handler sees: the command, and the channel number when the header
// carried one as a numeric suffix ("U2?" for a value registered as "U"); -1 when not.
struct Invocation
{
    const ParsedCommand& command;
    int suffix = -1;
    // For a command that takes the rest of its line ("ACTN;U1?;P2?"): the
    // commands after it, not executed.
    std::vector<std::string> rest = {};
};

using SetHandler = std::function<void(Instrument&, const Invocation&)>;
using QueryHandler = std::function<void(Instrument&, const Invocation&, Answer&)>;

struct CommandDef
{
    std::string name;                      // as registered (SCPI node syntax for SCPI forms)
    bool takesSuffix = false;              // a numeric suffix (channel) may follow the header
    SetHandler set;                        // null: the command cannot be set
    QueryHandler query;                    // null: the command cannot be queried
    std::vector<std::string> aliases = {}; // further names (the SCPI form of a short command)
    bool listed = true;                    // reported by "shead? 1"
    int listOrder = 1 << 30; // place in that list; equal places keep registration order
    bool takesRestOfLine = false;
};

class CommandTable
{
public:
    // `pattern` uses SCPI node syntax: nodes separated by ':', each node matching
    // its upper-case letters (short form) or the whole node (long form), so
    // "SYSTem:LANGuage" accepts SYST:LANG, SYSTEM:LANGUAGE, SYST:LANGUAGE, ...
    // Plain names ("FRMT", "*IDN") match only themselves. Registering a name
    // again replaces the earlier definition.
    void Add(CommandDef def);
    // Another name for a registered command; false when `name` is unknown.
    bool AddAlias(const std::string& name, const std::string& alias);
    // Removes a command with all its names.
    void Remove(const std::string& name);
    // The command registered under exactly this name (case-insensitive), or null.
    CommandDef* FindByName(const std::string& name);

    struct Match
    {
        const CommandDef* def = nullptr;
        int suffix = -1;
    };
    // Looks a header (upper case, no ':' in front, no '?') up; def is null when unknown.
    Match Find(const std::string& header) const;
    // The names of the listed commands in registration order.
    std::vector<std::string> ListedNames() const;
    // Every command, e.g. to change what is listed.
    std::vector<CommandDef>& Definitions() { return m_defs; }

private:
    void Reindex();

    std::vector<CommandDef> m_defs;
    std::map<std::string, size_t> m_headers; // every accepted spelling -> index into m_defs
};

} // namespace yrk::sim
