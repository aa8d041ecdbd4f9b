// An HTML window whose links become command events for the window chain above it, where the
// main window's link handler decides what a link does (start links of the plug-in panel).
#pragma once

#include <wx/event.h>
#include <wx/html/htmlwin.h>

namespace yrk
{

// A clicked link: a command event with id 0 whose string is the link's target; it propagates
// all the way up.
wxDECLARE_EVENT(JVEVT_HTML_LINK, wxCommandEvent);

class JVHtmlWindow : public wxHtmlWindow
{
public:
    using wxHtmlWindow::wxHtmlWindow;

    // Queues JVEVT_HTML_LINK for the parent; the window itself never follows the link. Without a
    // parent nothing happens.
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
};

} // namespace yrk
