// The plug-in panel of the start page: the plug-ins the scan found, each picture a start link
// that goes up the window chain as a JVEVT_HTML_LINK event (the main window starts the plug-in).
#pragma once

#include "controller/app/core/pages/jvpluginpage.h"

#include <wx/panel.h>

#include <vector>

namespace yrk
{

class JVHtmlWindow;

class JVPluginPanel : public wxPanel
{
public:
    JVPluginPanel(wxWindow* parent, wxWindowID id = wxID_ANY,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxTAB_TRAVERSAL, const wxString& name = "pluginpanel");

    // Appends the plug-in and shows the page again.
    void AddPlugin(const JVPluginDescriptor& plugin);
    const std::vector<JVPluginDescriptor>& GetPlugins() const { return m_plugins; }
    JVHtmlWindow* GetHtmlWindow() const { return m_html; }

private:
    void BuildPage();

    std::vector<JVPluginDescriptor> m_plugins;
    JVHtmlWindow* m_html;
};

} // namespace yrk
