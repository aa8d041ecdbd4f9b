/*
 * Turns received bytes into lines, a line into commands and a command into header and arguments.
 * LineReader keeps the partial line, its quote state and its overrun flag between Feed calls, so a
 * line may arrive in any number of chunks. SplitCommands and ParseCommand keep no state and share
 * one quote-aware splitter.
 */
#include "tools/vxmsim/instrument/lineparser.h"

#include <cctype>

namespace yrk::sim
{

void LineReader::Feed(const char* data, size_t size, std::vector<std::string>& lines)
{
    for (size_t i = 0; i < size; ++i)
    {
        const char c = data[i];
        if (c == '"')
            m_inQuote = !m_inQuote;
        if (c == '\n' && !m_inQuote)
        {
            if (m_overrun)
                ++m_overruns;
            else
            {
                if (!m_line.empty() && m_line.back() == '\r')
                    m_line.pop_back();
                lines.push_back(std::move(m_line));
            }
            m_line.clear();
            m_overrun = false;
            continue;
        }
        // Tested after the line end, so exactly kMaxLine characters followed by a newline still
        // pass; one character more discards the line, and m_overrun keeps the rest of it out of
        // m_line.
        if (m_line.size() >= kMaxLine)
        {
            m_overrun = true;
            m_line.clear();
        }
        if (!m_overrun)
            m_line.push_back(c);
    }
}

// m_overruns survives, so lines dropped before a device clear are still reported by TakeOverruns.
void LineReader::Reset()
{
    m_line.clear();
    m_inQuote = false;
    m_overrun = false;
}

size_t LineReader::TakeOverruns()
{
    const size_t count = m_overruns;
    m_overruns = 0;
    return count;
}

namespace
{

// The quotes stay in the pieces. With keepEmpty, "1,,3" gives three pieces with an empty middle
// one, so arguments keep their positions; without it the empty piece is dropped.
std::vector<std::string> SplitOutsideQuotes(const std::string& text, char separator, bool keepEmpty)
{
    std::vector<std::string> pieces;
    std::string piece;
    bool inQuote = false;
    for (char c : text)
    {
        if (c == '"')
            inQuote = !inQuote;
        if (c == separator && !inQuote)
        {
            if (keepEmpty || !Trim(piece).empty())
                pieces.push_back(Trim(piece));
            piece.clear();
            continue;
        }
        piece.push_back(c);
    }
    if (keepEmpty || !Trim(piece).empty())
        pieces.push_back(Trim(piece));
    return pieces;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

std::string Trim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string ToUpper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> SplitCommands(const std::string& line)
{
    return SplitOutsideQuotes(line, ';', false);
}

ParsedCommand ParseCommand(const std::string& command)
{
    ParsedCommand parsed;
    parsed.text = Trim(command);
    size_t headerEnd = 0;
    while (headerEnd < parsed.text.size() && !IsBlank(parsed.text[headerEnd]))
        ++headerEnd;
    std::string header = ToUpper(parsed.text.substr(0, headerEnd));
    if (!header.empty() && header.front() == ':')
        header.erase(0, 1);
    // Only a '?' touching the header makes a query: ":filt? 1" gives header FILT, query true and
    // argText "1", while "FILT ?" passes '?' as an argument.
    if (!header.empty() && header.back() == '?')
    {
        parsed.query = true;
        header.pop_back();
    }
    parsed.header = header;
    parsed.argText = Trim(parsed.text.substr(headerEnd));
    // Without this test an empty argText would yield one empty argument instead of none.
    if (!parsed.argText.empty())
        parsed.args = SplitOutsideQuotes(parsed.argText, ',', true);
    return parsed;
}

} // namespace yrk::sim
