#include "controller/devicegui/view/jvhtmlwindow.h"

namespace yrk
{

wxDEFINE_EVENT(JVEVT_HTML_LINK, wxCommandEvent);

void JVHtmlWindow::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    wxWindow* parent = GetParent();
    if (parent == nullptr)
        return;
    auto* event = new wxCommandEvent(JVEVT_HTML_LINK, 0);
    event->SetString(link.GetHref());
    event->SetEventObject(this);
    event->ResumePropagation(wxEVENT_PROPAGATE_MAX);
    wxQueueEvent(parent, event);
}

} // namespace yrk
