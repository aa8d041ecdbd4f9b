// The time plot's main window: the information strip above a plot container with one plot
// window of the first requested value over the rows; menus, tool bar and a context menu;
// panning with the mouse or zooming by rectangle, wheel, keys and commands; the value hint and
// the screenshot.
#pragma once

#include <memory>

#include <wx/artprov.h>

#include "plugins/addon_chart/window/wxplotsource.h"
#include "plugins/shared/frame/jvsharedpluginframe.h"

class wxPlotterContainer;
class wxPlotterLabelY;
class wxPlotterZoomBeginEvent;
class wxPlotterZoomEndEvent;
class wxStaticText;

namespace yrk
{

class wxPlotInfos;
class wxPlotWindow;

class JVPlotFrame : public JVSharedPluginFrame
{
public:
    static constexpr int ID_PLOT = 10009;
    enum
    {
        ID_AUTORANGE = 6003,
        ID_FOLLOW = 6004,
        ID_FIT_WIDTH = 6005,
        ID_ZOOM_MODE = 6006,
        ID_SPLINE = 6007,
        ID_LINES = 6008,
        ID_AUTOSCALE = 6009,
        ID_YRULER = 6010,
        ID_XRULER = 6011,
        ID_BARS = 6016,
        ID_ZOOM_OUT = 6017,
        ID_ZOOM_IN = 6018,
        ID_ZOOM_FIT = 6019,
        ID_SCREENSHOT = 6020
    };

    explicit JVPlotFrame(JVPlugApp& app);
    ~JVPlotFrame() override;

    void OnModeChanged(JVEvent& event) override;
    void OnValuesAdded(JVRqListChangeEvent& event) override;
    void OnValuesRemoved(JVRqListChangeEvent& event) override;
    void RefreshValues() override;
    void LoadSettings(tinyxml2::XMLElement* config) override;
    void SaveSettings(tinyxml2::XMLElement* config) override;
    wxMenuBar* CreateMenuBar() override;
    wxToolBar* CreateToolBar() override;

    wxWindow* GetTestWindow() override;
    wxString GetTestState() override;

    wxPlotWindow* GetPlot() const { return m_plot; }
    wxPlotterContainer* GetContainer() const { return m_container; }
    bool IsZoomMode() const { return m_zoomMode; }
    void UpdateHint();
    // What the screenshot command saves: the plot area as the program drew it.
    wxBitmap RenderPlotArea();

private:
    void OnMenu(wxCommandEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnZoomBegin(wxPlotterZoomBeginEvent& event);
    void OnZoomEnd(wxPlotterZoomEndEvent& event);
    void OnPlotRightDown(wxMouseEvent& event);
    void OnPlotDoubleClick(wxMouseEvent& event);
    void OnPanDown(wxMouseEvent& event);
    void OnPanUp(wxMouseEvent& event);
    void OnPlotMotion(wxMouseEvent& event);
    void ConnectPan();
    void DisconnectPan();
    void ZoomBoth(int direction);
    void FitAll();
    void SetFollowTool(bool on);
    bool IsFollowToolOn() const;
    void SaveScreenshot();
    void UpdatePointCount();

    wxPlotInfos* m_infos = nullptr;
    wxPlotWindow* m_plot = nullptr;
    wxPlotterContainer* m_container = nullptr;
    std::unique_ptr<wxPlotSource> m_source;
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_zoomMode = false;
    bool m_panConnected = false;
    wxPlotterLabelY* m_label = nullptr;
    wxStaticText* m_caption = nullptr;
};

} // namespace yrk
