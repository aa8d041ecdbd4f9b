// The numeric display's main window: the value list, the View menu (pause, fonts, colours,
// background), the "Update" tool, and its part of the plug-in configuration.
#pragma once

#include <vector>

#include "plugins/addon_readout/values/jvdisplaysettings.h"
#include "plugins/shared/frame/jvsharedpluginframe.h"

namespace yrk
{

class JVDisplayRqList;

class JVDisplayFrame : public JVSharedPluginFrame
{
public:
    static constexpr int ID_BACKGROUND = 6005;
    static constexpr int ID_PAUSE = 6006;
    static constexpr int ID_FONT_ALL = 6009;
    static constexpr int ID_COLOUR_ALL = 6010;

    explicit JVDisplayFrame(JVPlugApp& app);

    void OnModeChanged(JVEvent& event) override;
    void LoadSettings(tinyxml2::XMLElement* config) override;
    void SaveSettings(tinyxml2::XMLElement* config) override;
    wxToolBar* CreateToolBar() override;
    wxMenuBar* CreateMenuBar() override;
    void OnValuesAdded(JVRqListChangeEvent& event) override;
    void OnValuesRemoved(JVRqListChangeEvent& event) override;
    // The newest row's values into the entries (unless paused), and a repaint.
    void RefreshValues() override;
    virtual void OnMenu(wxCommandEvent& event);

    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }
    void SetDisplayBackground(const wxColour& colour);
    JVDisplayRqList* GetList() const { return m_list; }
    size_t GetStoredDisplayCount() const { return m_storedDisplays.size(); }

    // The test door (jvdisplaytestdoor.cpp).
    wxWindow* GetTestWindow() override;
    wxString GetTestState() override;
    bool RunTestLine(const wxArrayString& words) override;

private:
    JVDisplayRqList* m_list = nullptr;
    // Read by the last LoadSettings; used up by the next values-added notification.
    std::vector<JVStoredDisplay> m_storedDisplays;
    bool m_paused = false;
};

// The program's window icon, drawn here.
wxIcon JVDisplayIcon();

} // namespace yrk
