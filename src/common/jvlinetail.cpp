/*
 * Reopens the file on each call, reads on from the saved offset and cuts the bytes into lines,
 * keeping an unfinished rest in m_pending.
 */
#include "src/common/jvlinetail.h"

#include <cstdio>

namespace yrk
{

std::vector<wxString> JVLineTail::TakeLines()
{
    std::vector<wxString> lines;
    FILE* f = std::fopen(m_path.utf8_str(), "rb");
    if (!f)
        return lines;
    if (std::fseek(f, m_offset, SEEK_SET) == 0)
    {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        {
            m_pending.append(buffer, n);
            m_offset += long(n);
        }
    }
    std::fclose(f);
    size_t end = 0;
    while ((end = m_pending.find('\n')) != std::string::npos)
    {
        // Decoded only up to a newline, so a character split between two reads is whole by then.
        wxString line = wxString::FromUTF8(m_pending.substr(0, end));
        m_pending.erase(0, end + 1);
        line.Trim().Trim(false);
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

} // namespace yrk
