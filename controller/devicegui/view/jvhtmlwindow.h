// An HTML window whose links become command events for the window chain above it, where the
// main window's link handler decides what a link does (start links of the plug-in panel).
#pragma once

#include <wx/event.h>
#include <wx/html/htmlwin.h>

namespace yrk
{

// A clicked link: a command event with id 0 whose string is the link's target and whose int is
// kSecondClickOfDouble for the second click of a double-click (0 otherwise); it propagates all
// the way up.
wxDECLARE_EVENT(JVEVT_HTML_LINK, wxCommandEvent);
constexpr int kSecondClickOfDouble = 1;

// Tells the second click of a double-click on a link from a click of its own. The clicks are
// told apart by the moments the display gave them, not by when they are handled: on a busy
// machine the second click of one gesture may be handled long after the first one's work.
class JVLinkClicks
{
public:
    // A click on href at the display's moment atMs (milliseconds); true when it is the second
    // click of a double-click (the same link again within intervalMs of a first click).
    bool IsSecondClick(const wxString& href, long atMs, long intervalMs);

private:
    wxString m_href;
    long m_atMs = 0;
    bool m_first = false;
};

class JVHtmlWindow : public wxHtmlWindow
{
public:
    using wxHtmlWindow::wxHtmlWindow;

    // Queues JVEVT_HTML_LINK for the parent; the window itself never follows the link. Without a
    // parent nothing happens.
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;

private:
    JVLinkClicks m_clicks;
};

} // namespace yrk
