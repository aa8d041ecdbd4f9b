/*
 * Turns link clicks into queued command events and marks the second click of a double-click, which
 * JVLinkClicks recognises from the previous click's target and time.
 */
#include "controller/devicegui/view/jvhtmlwindow.h"

#include <wx/settings.h>

namespace yrk
{

wxDEFINE_EVENT(JVEVT_HTML_LINK, wxCommandEvent);

bool JVLinkClicks::IsSecondClick(const wxString& href, long atMs, long intervalMs)
{
    // With an interval of 400, clicks on one link at 1000, 1300 and 1500 count as first, second
    // and first. A time earlier than the stored one never makes a second click.
    const bool second = m_first && href == m_href && atMs >= m_atMs && atMs - m_atMs <= intervalMs;
    // A third click begins the next gesture.
    m_first = !second;
    m_href = href;
    m_atMs = atMs;
    return second;
}

void JVHtmlWindow::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    wxWindow* parent = GetParent();
    if (parent == nullptr)
        return;
    auto* event = new wxCommandEvent(JVEVT_HTML_LINK, 0);
    event->SetString(link.GetHref());
    if (const wxMouseEvent* mouse = link.GetEvent())
    {
        long interval = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC, this);
        // The toolkit's own default where the desktop names none.
        if (interval <= 0)
            interval = 400;
        if (m_clicks.IsSecondClick(link.GetHref(), mouse->GetTimestamp(), interval))
            event->SetInt(kSecondClickOfDouble);
    }
    event->SetEventObject(this);
    event->ResumePropagation(wxEVENT_PROPAGATE_MAX);
    // The queue takes ownership of the event.
    wxQueueEvent(parent, event);
}

} // namespace yrk
