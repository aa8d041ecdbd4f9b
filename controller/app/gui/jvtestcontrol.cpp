#include "controller/app/gui/jvtestcontrol.h"

#include "controller/app/gui/jvapp.h"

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
        // Each line as the user's command it stands for: one job with the instrument.
        if (m_handler)
        {
            JVApp::RunAsJob([&] { m_handler(line); });
        }
    }
}

} // namespace yrk
