// The main window's client area, the controller's start page: the device panel on top and,
// below it, the expander holding the plug-in panel. It places the message bubbles along its
// bottom edge, shows the device search's progress in the status bar, announces the
// instruments found and checks their firmware. The search's events end here: the main
// window's handlers of the tools' events never see a probe's end.
#pragma once

#include <wx/panel.h>

#include <vector>

namespace yrk
{

class DevicePanel;
class JVCtrl;
class JVExpander;
class JVMsgBubble;
class JVPluginPanel;
class YRKEvent;

class JVClientArea : public wxPanel
{
public:
    explicit JVClientArea(JVCtrl* mainWindow);
    ~JVClientArea() override;

    // What the command line named; set before the main window is made. A recording shows no
    // instrument, a project brings its own: neither searches for the saved one.
    static void SetStartupInput(bool recording, bool project);

    // The main window expands the plug-in panel in configuration mode and when the plug-ins
    // pause, and collapses it when they start or a recording begins.
    void ShowPlugins();
    void HidePlugins();
    JVExpander* GetExpander() const { return m_expander; }
    JVPluginPanel* GetPluginPanel() const { return m_pluginPanel; }
    DevicePanel* GetDevicePanel() const { return m_devicePanel; }

    // A device search over every interface.
    void StartSearch();
    // The device panel's links follow the configuration mode.
    void SetLinksEnabled(bool enabled);
    bool GetLinksEnabled() const;
    // The recording shown in the device view (0 none, 1 recording, 2 step recording, 3 waiting
    // for the start event, 4 viewing).
    void SetRecordingInfo(const wxString& path, int state);

    // Places the bubbles in rows along the bottom edge, oldest first.
    void LayoutBubbles(const std::vector<JVMsgBubble*>& bubbles);

private:
    void OnSizeOrMove(wxEvent& event);
    void OnSearchStatus(YRKEvent& event);
    void OnToolThreadFinished(YRKEvent& event);
    void OnDeviceFound(YRKEvent& event);
    void OnSearchFinished(YRKEvent& event);
    // The end of a search for the user: the status field cleared, the search links back when
    // nothing was found, the message in the log and a bubble (an error's when it failed).
    void EndSearch(int found, const wxString& message, bool failed);
    void SetSearchField(const wxString& text);
    wxString GetSearchField() const;

    JVCtrl* m_main;
    DevicePanel* m_devicePanel = nullptr;
    JVExpander* m_expander = nullptr;
    JVPluginPanel* m_pluginPanel = nullptr;
};

} // namespace yrk
