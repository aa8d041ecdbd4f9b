#include "controller/app/gui/jvtestcontrol.h"

namespace yrk
{

JVTestControl::JVTestControl(const wxString& path, const Handler& handler)
    : m_lines(path), m_handler(handler)
{
    Start(100);
}

void JVTestControl::Notify()
{
    for (const wxString& line : m_lines.TakeLines())
    {
        if (m_handler)
        {
            m_handler(line);
        }
    }
}

} // namespace yrk
