#include "plugins/addon_setup/core/jvconfigsession.h"

#include <wx/intl.h>

namespace yrk
{

void JVConfigSession::OnModeChanged(bool exclusive)
{
    if (exclusive)
    {
        ++m_grants;
        m_grantPending = true;
        return;
    }
    // A grant counts as held from its announcement on, even when the frame has not acted on it
    // yet: what follows it takes it away.
    if (m_held || m_grantPending)
        m_ending = true;
}

JVConfigStep JVConfigSession::Next()
{
    if (m_ending)
        return JVConfigStep::End;
    if (!m_grantPending)
        return JVConfigStep::None;
    m_grantPending = false;
    const bool first = !m_held;
    m_held = true;
    return first ? JVConfigStep::Build : JVConfigStep::Rebuild;
}

wxString JVExclusiveRefusalText(uint32_t status)
{
    switch (status)
    {
    case 2:
        return _("Juvano did not answer, or it is closing its plugins.");
    case 3:
        return _("Juvano does not give exclusive access in its present mode.");
    case 4:
        return _("Juvano is recording or showing a recording.");
    case 5:
        return _("Another plugin has exclusive access to the VXM. Close it first.");
    case 12:
        return _("No VXM is connected to Juvano.");
    default:
        return wxString::Format(_("Juvano refused exclusive access (code %u)."), unsigned(status));
    }
}

} // namespace yrk
