/*
 * Walks argv once from left to right, looks up each dashed word in the caller's table and appends
 * one item per option or argument. The first broken rule ends the walk, so on failure items holds
 * what was accepted before it. On success error is left untouched.
 */
#include "tools/cmdline/commandline.h"

namespace yrk::cmdline
{

namespace
{

bool StartsWith(const std::string& word, const char* prefix)
{
    // compare() clamps the length to the word, so a word shorter than the prefix is unequal.
    return word.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

const OptionSpec* Find(const std::vector<OptionSpec>& options, const std::string& name)
{
    // The whole word must match, so "--model=x" does not find "--model"; of duplicate names the
    // first wins.
    for (const OptionSpec& option : options)
        if (name == option.name)
            return &option;
    return nullptr;
}

} // namespace

bool SplitCommandLine(int argc, const char* const* argv, const std::vector<OptionSpec>& options,
                      size_t maxArguments, std::vector<CommandLineItem>& items, std::string& error)
{
    items.clear();
    size_t arguments = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string word = argv[i];
        // A lone "-" is no option (a name some tools read as standard input).
        if (word.size() > 1 && word[0] == '-')
        {
            const OptionSpec* option = Find(options, word);
            if (option == nullptr)
            {
                error = "unknown option " + word;
                return false;
            }
            CommandLineItem item;
            item.name = word;
            // Only "--" bars a value: in "--offset -5" the "-5" is taken.
            const bool next = i + 1 < argc && !StartsWith(argv[i + 1], "--");
            if (option->kind == OptionKind::Value && !next)
            {
                error = word + " needs a value";
                return false;
            }
            if ((option->kind == OptionKind::Value || option->kind == OptionKind::OptionalValue) &&
                next)
            {
                // Stepping i here keeps the value from being read again as a word of its own.
                item.value = argv[++i];
                item.hasValue = true;
            }
            items.push_back(item);
            if (option->kind == OptionKind::Final)
                return true;
            continue;
        }
        // With maxArguments 0 the first argument is already refused.
        if (arguments == maxArguments)
        {
            error = "unknown argument " + word;
            return false;
        }
        ++arguments;
        CommandLineItem item;
        item.value = word;
        item.hasValue = true;
        items.push_back(item);
    }
    return true;
}

} // namespace yrk::cmdline
