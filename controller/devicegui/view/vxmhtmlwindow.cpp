/*
 * Keeps the state of the device view in m_view and shows it. Each setter changes its fields and
 * then calls BuildPage, which renders the whole state anew, so a new setter has to end the same
 * way or the window keeps showing the old page.
 */
#include "controller/devicegui/view/vxmhtmlwindow.h"

namespace yrk
{

VXMHtmlWindow::VXMHtmlWindow(const wxString& archive, wxWindow* parent, wxWindowID id,
                             const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name)
    : wxHtmlWindow(parent, id, pos, size, style, name)
{
    // The archive has to be set before the first page is built, since the pictures' paths come
    // from it.
    m_view.archive = archive;
    BuildPage();
}

VXMHtmlWindow::~VXMHtmlWindow() = default;

void VXMHtmlWindow::SetDevice(const DeviceData& device, bool connected)
{
    m_view.device = device;
    m_view.connected = connected;
    // A path left here would hide the new instrument, because the page prefers the recording.
    m_view.recordingPath.clear();
    m_view.recordingState = VXM_RECORDING_NONE;
    BuildPage();
}

void VXMHtmlWindow::SetRecording(const wxString& path, int state)
{
    // An empty path brings back the page of the instrument, which is kept meanwhile.
    m_view.recordingPath = path;
    m_view.recordingState = state;
    BuildPage();
}

void VXMHtmlWindow::SetConnected(bool connected)
{
    m_view.connected = connected;
    BuildPage();
}

void VXMHtmlWindow::SetRestricted(bool restricted)
{
    m_view.restricted = restricted;
    BuildPage();
}

void VXMHtmlWindow::SetSearchEnabled(bool enabled)
{
    m_view.searchEnabled = enabled;
    BuildPage();
}

void VXMHtmlWindow::SetSearchShown(bool shown)
{
    m_view.searchShown = shown;
    BuildPage();
}

void VXMHtmlWindow::SetLinksEnabled(bool enabled)
{
    m_view.linksEnabled = enabled;
    BuildPage();
}

void VXMHtmlWindow::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    wxWindow* parent = GetParent();
    if (parent == nullptr)
        return;
    auto* event = new wxCommandEvent(wxEVT_COMMAND_LEFT_CLICK, 0);
    event->SetString(link.GetHref());
    event->SetEventObject(this);
    event->ResumePropagation(wxEVENT_PROPAGATE_MAX);
    // The parent handles the event later, after this click has returned, so a handler may rebuild
    // the page without replacing it in the middle of the click.
    wxQueueEvent(parent, event);
}

void VXMHtmlWindow::BuildPage()
{
    SetPage(VXMDeviceViewPage(m_view));
}

} // namespace yrk
