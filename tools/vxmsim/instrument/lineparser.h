#pragma once
// Pure byte-level parsing of what the instrument receives: the line reader with
// its quote rule, the split of a line into commands and the split of one
// command into header and arguments. No I/O happens here.
#include <string>
#include <vector>

namespace yrk::sim
{

// Cuts a byte stream into lines. A line ends at "\n" unless that "\n" lies
// between double quotes; the "\n" is not part of the line. A trailing "\r"
// (from terminals that send CR LF) is dropped as well.
class LineReader
{
public:
    // The instrument's input buffer: a longer line is dropped whole (up to its
    // "\n") and counted, instead of growing without bound.
    static constexpr size_t kMaxLine = 65536;

    // Feeds bytes and appends every line completed by them to `lines`.
    void Feed(const char* data, size_t size, std::vector<std::string>& lines);
    // Drops a partial line (device clear).
    void Reset();
    const std::string& Pending() const { return m_line; }
    // Lines dropped for their length since the last call; resets the count.
    size_t TakeOverruns();

private:
    std::string m_line;
    bool m_inQuote = false;
    bool m_overrun = false; // the current line passed kMaxLine
    size_t m_overruns = 0;
};

// Splits one line at ";" outside double quotes. Empty pieces are dropped.
std::vector<std::string> SplitCommands(const std::string& line);

struct ParsedCommand
{
    std::string text;              // the command as received, surrounding blanks removed
    std::string header;            // upper case, no leading ':' and no trailing '?'
    bool query = false;            // the header ended in '?'
    std::string argText;           // everything after the header, blanks trimmed
    std::vector<std::string> args; // argText split at ',' outside quotes, each trimmed
};

// Splits one command into header and arguments. The header is the text up to the
// first blank; headers are case-insensitive and may start with ':'.
ParsedCommand ParseCommand(const std::string& command);

// Removes blanks (space, tab, CR) at both ends.
std::string Trim(const std::string& text);
std::string ToUpper(std::string text);

} // namespace yrk::sim
