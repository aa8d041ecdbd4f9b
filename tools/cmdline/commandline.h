#pragma once
// The command line of the tools (vxmsim, vxmprobe): words split into options and arguments by a
// table of the names a tool knows, with the rules they share. A word that begins with "-" is an
// option and must be in the table ("unknown option --bogus", wherever it stands); an option that
// takes a value takes the next word, which never begins with "--" ("--model --help" is a
// missing value, not the model "--help"); any other word is an argument. Pure: no I/O.
#include <cstddef>
#include <string>
#include <vector>

namespace yrk::cmdline
{

enum class OptionKind
{
    Flag,          // stands alone
    Value,         // takes the next word
    OptionalValue, // takes the next word when there is one that is no option
    Final // stands alone, and nothing after it is read (--help: the rest may be unfinished)
};

struct OptionSpec
{
    const char* name; // with its dashes: "--model"
    OptionKind kind;
};

// One option as given, or an argument (an empty name, the word as its value).
struct CommandLineItem
{
    std::string name;
    std::string value;
    bool hasValue = false;
};

// Splits argv[1..argc-1] in their order. At most `maxArguments` arguments are taken ("unknown
// argument X" for the next one). False with the error for the first word that breaks a rule.
bool SplitCommandLine(int argc, const char* const* argv, const std::vector<OptionSpec>& options,
                      size_t maxArguments, std::vector<CommandLineItem>& items, std::string& error);

} // namespace yrk::cmdline
