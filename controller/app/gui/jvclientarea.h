// The main window's client area, the controller's start page: the device panel on top and,
// below it, the expander holding the plug-in panel.
#pragma once

#include <wx/panel.h>

namespace yrk
{

class JVCtrl;
class JVExpander;

class JVClientArea : public wxPanel
{
public:
    explicit JVClientArea(JVCtrl* mainWindow);
    ~JVClientArea() override;

    // The main window expands the plug-in panel in configuration mode and when the plug-ins
    // pause, and collapses it when they start or a recording begins.
    void ShowPlugins();
    void HidePlugins();
    JVExpander* GetExpander() const { return m_expander; }
    wxWindow* GetPluginPanel() const { return m_pluginPanel; }
    wxWindow* GetDevicePanel() const { return m_devicePanel; }

    // A device search over every interface.
    void StartSearch();
    // The device panel's links follow the configuration mode.
    void SetLinksEnabled(bool enabled) { m_linksEnabled = enabled; }
    bool GetLinksEnabled() const { return m_linksEnabled; }
    // The recording shown in the device view (0 none, 1 recording, 2 step recording, 3 waiting
    // for the start event, 4 viewing).
    void SetRecordingInfo(const wxString& path, int state);

private:
    JVCtrl* m_main;
    wxWindow* m_devicePanel = nullptr;
    JVExpander* m_expander = nullptr;
    wxWindow* m_pluginPanel = nullptr;
    bool m_linksEnabled = false;
};

} // namespace yrk
