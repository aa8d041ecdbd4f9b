/*
 * Wraps a wxTimer that is made at the first Start, reused by later ones and stopped with this
 * object.
 */
#include "plugins/shared/rows/jvrefreshtimer.h"

namespace yrk
{

JVRefreshTimer::JVRefreshTimer(wxEvtHandler* owner, int id, int step, int minimum, int maximum)
    : m_step(step), m_minimum(minimum), m_maximum(maximum), m_id(id), m_owner(owner)
{
}

JVRefreshTimer::~JVRefreshTimer()
{
    if (m_timer && m_timer->IsRunning())
        m_timer->Stop();
}

bool JVRefreshTimer::Start(int intervalMs)
{
    // Noted before the timer is made, as the test would be false afterwards.
    const bool made = !m_timer;
    if (made)
        m_timer = std::make_unique<wxTimer>(m_owner, m_id);
    m_timer->StartOnce(intervalMs);
    return made;
}

void JVRefreshTimer::Stop()
{
    if (m_timer)
        m_timer->Stop();
}

} // namespace yrk
