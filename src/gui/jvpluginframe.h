// The base of every plug-in program's main window: shown with its title once the controller
// registered the plug-in, the shared "File"/"Exit" menu and "Quit" tool, and the plug-in's
// configuration XML that the controller keeps in its project.
#pragma once

#include <wx/frame.h>

#include "src/threads/jvevent.h"

class wxMenuBar;
class wxToolBar;

namespace tinyxml2
{
class XMLElement;
}

namespace yrk
{

class JVPlugApp;

class JVPluginFrame : public wxFrame
{
public:
    // The command of the base's "Exit" item and "Quit" tool.
    static constexpr int ID_EXIT = 6000;

    // app: the plug-in application whose events the frame follows (and whose requests it saves).
    JVPluginFrame(JVPlugApp& app, const wxString& title, const wxSize& size);
    ~JVPluginFrame() override;

    virtual void OnModeChanged(JVEvent& event) {}
    virtual void UpdateTitle(JVEvent& event);
    virtual void LoadSettings(tinyxml2::XMLElement* config) = 0;
    virtual void SaveSettings(tinyxml2::XMLElement* config) = 0;
    virtual void CreateBars();
    virtual wxToolBar* CreateToolBar();
    virtual wxMenuBar* CreateMenuBar();

    void LoadConfig(JVLoadSaveEvent& event);
    void SaveConfig(JVLoadSaveEvent& event);
    // Derived frames' menu and tool handlers call it first.
    void OnMenu(wxCommandEvent& event);

    const wxString& GetTitleBase() const { return m_titleBase; }
    JVPlugApp& GetApp() const { return m_app; }

private:
    void OnModeChangedEvent(JVEvent& event) { OnModeChanged(event); }
    void OnTitleEvent(JVEvent& event) { UpdateTitle(event); }

    JVPlugApp& m_app;
    wxString m_titleBase;
};

} // namespace yrk
