// The HTML window of the device view: it keeps the instrument, the recording and the link
// flags, rebuilds its page whenever one of them changes, and posts clicked links to its parent
// as left-click command events. The device information dialog uses the same class for a page
// of its own (it replaces the page and ignores the link events).
#pragma once

#include "controller/devicegui/view/deviceviewpage.h"

#include <wx/html/htmlwin.h>

namespace yrk
{

class VXMHtmlWindow : public wxHtmlWindow
{
public:
    VXMHtmlWindow(const wxString& archive, wxWindow* parent, wxWindowID id = wxID_ANY,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxHW_DEFAULT_STYLE, const wxString& name = "htmlWindow");
    ~VXMHtmlWindow() override;

    // The instrument and whether it is connected; the recording info is cleared.
    void SetDevice(const DeviceData& device, bool connected);
    void SetRecording(const wxString& path, int state);
    void SetConnected(bool connected);
    void SetRestricted(bool restricted);
    void SetSearchEnabled(bool enabled);
    void SetSearchShown(bool shown);
    void SetLinksEnabled(bool enabled);
    bool GetLinksEnabled() const { return m_view.linksEnabled; }
    const VXMDeviceView& GetView() const { return m_view; }

    // Queues, for the parent, a left-click command event (id 0, the link's target as its
    // string) that propagates all the way up.
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;

private:
    void BuildPage();

    VXMDeviceView m_view;
};

} // namespace yrk
