// The harmonics chart's main window: one bar per value column of the newest row (or per row of
// a spectrum recording) on a logarithmic value axis whose range grows and never shrinks by
// itself; zoom steps by menu, tool bar and wheel; the value hint follows the mouse.
#pragma once

#include <memory>

#include <wx/artprov.h>
#include <wx/timer.h>

#include "plugins/addon_bars/core/jvharmsource.h"
#include "plugins/shared/frame/jvsharedpluginframe.h"

class wxPlotterContainer;
class wxPlotterLabelY;
class wxStaticText;

namespace yrk
{

class JVHarmPlot;
struct JVPlugColumn;

class JVHarmFrame : public JVSharedPluginFrame
{
public:
    enum
    {
        ID_LOG_SCALE = 6003,
        ID_FIT_WIDTH = 6004,
        ID_ZOOM_OUT = 6005,
        ID_ZOOM_IN = 6006,
        ID_HINT_TIMER = 6007
    };
    static constexpr int HintMs = 100;

    explicit JVHarmFrame(JVPlugApp& app);
    ~JVHarmFrame() override;

    void OnModeChanged(JVEvent& event) override;
    void OnValuesAdded(JVRqListChangeEvent& event) override;
    void OnValuesRemoved(JVRqListChangeEvent& event) override;
    void RefreshValues() override;
    void LoadSettings(tinyxml2::XMLElement*) override {}
    void SaveSettings(tinyxml2::XMLElement*) override {}
    wxMenuBar* CreateMenuBar() override;
    wxToolBar* CreateToolBar() override;

    wxWindow* GetTestWindow() override;
    wxString GetTestState() override;

    JVHarmPlot* GetPlot() const { return m_plot; }
    const JVHarmSource& GetSource() const { return *m_source; }
    void RefreshBars();
    void StepZoom(int direction);
    void UpdateHint();

private:
    void OnMenu(wxCommandEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnHintTimer(wxTimerEvent& event);
    // A spectrum recording's bars are named by their own column, not by the frequency axis
    // that comes first among a viewed recording's requests.
    void LabelSpectrumBars();
    // The value column whose formatter writes the bars' values.
    JVPlugColumn* BarColumn();

    wxTimer m_timer;
    JVHarmPlot* m_plot = nullptr;
    wxPlotterContainer* m_container = nullptr;
    std::unique_ptr<JVHarmSource> m_source;
    wxPlotterLabelY* m_label = nullptr;
    wxStaticText* m_caption = nullptr;
};

} // namespace yrk
