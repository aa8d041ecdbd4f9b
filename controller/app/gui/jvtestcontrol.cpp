#include "controller/app/gui/jvtestcontrol.h"

#include <cstdio>

namespace yrk
{

JVTestControl::JVTestControl(const wxString& path, const Handler& handler)
    : m_path(path), m_handler(handler)
{
    Start(100);
}

void JVTestControl::Notify()
{
    FILE* f = std::fopen(m_path.utf8_str(), "rb");
    if (!f)
    {
        return;
    }
    if (std::fseek(f, m_offset, SEEK_SET) == 0)
    {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        {
            m_pending.append(buffer, n);
            m_offset += static_cast<long>(n);
        }
    }
    std::fclose(f);
    // Only whole lines count; a line still being written waits for its end.
    size_t end = 0;
    while ((end = m_pending.find('\n')) != std::string::npos)
    {
        wxString line = wxString::FromUTF8(m_pending.substr(0, end));
        m_pending.erase(0, end + 1);
        line.Trim().Trim(false);
        if (!line.empty() && m_handler)
        {
            m_handler(line);
        }
    }
}

} // namespace yrk
