// The table plug-in's main window: one grid over the table model, "Follow last value" in the
// View menu and on the tool bar, and the shared frame's value commands and refresh ticks.
#pragma once

#include <memory>

#include "plugins/shared/frame/jvsharedpluginframe.h"

namespace yrk
{

class JVGrid;
class JVGridTable;

class JVGridFrame : public JVSharedPluginFrame
{
public:
    static constexpr int ID_FOLLOW = 6003;

    explicit JVGridFrame(JVPlugApp& app);
    ~JVGridFrame() override;

    void OnModeChanged(JVEvent& event) override;
    // The table keeps no settings of its own: its configuration is the window and the requests.
    void LoadSettings(tinyxml2::XMLElement*) override {}
    void SaveSettings(tinyxml2::XMLElement*) override {}
    wxToolBar* CreateToolBar() override;
    wxMenuBar* CreateMenuBar() override;
    void OnValuesAdded(JVRqListChangeEvent& event) override;
    void OnValuesRemoved(JVRqListChangeEvent& event) override;
    // A tick: rows that arrived are appended to what the grid shows (its selection and scroll
    // position stay), the last row is brought into view while following, and all is repainted.
    void RefreshValues() override;
    virtual void OnMenu(wxCommandEvent& event);

    // Following on or off, with the menu item and the tool showing it.
    void SetFollow(bool follow);
    bool IsFollowing() const { return m_follow; }
    JVGrid* GetGrid() const { return m_grid; }
    JVGridTable* GetTable() const { return m_table.get(); }

    // The test door (jvgridtestdoor.cpp).
    wxWindow* GetTestWindow() override;
    wxString GetTestState() override;
    bool RunTestLine(const wxArrayString& words) override;

private:
    // Hands the grid the table again: rows and columns read anew, selection and sizes dropped.
    void AttachTable();
    void ScrollToLastRow();
    void RepaintGrid();
    void OnGridScroll(wxScrollWinEvent& event);
    void OnGridSize(wxSizeEvent& event);

    JVGrid* m_grid = nullptr;
    // Attached without ownership: the frame keeps it for its whole life, the grid only shows it.
    std::unique_ptr<JVGridTable> m_table;
    bool m_follow = true;
    int m_viewX = 0;
    int m_viewY = 0;
};

// The program's window icon, drawn here.
wxIcon JVGridIcon();

} // namespace yrk
