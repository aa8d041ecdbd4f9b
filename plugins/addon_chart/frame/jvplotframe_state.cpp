// The time plot as the plug-ins' test door sees it: keys, the wheel and the mouse go to the
// plot; the state line adds what the plot and the frame hold.
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "plugins/addon_chart/frame/jvplotframe.h"
#include "plugins/addon_chart/window/wxplotinfos.h"
#include "plugins/addon_chart/window/wxplotwindow.h"
#include "plugins/plotter/wxplottercontainer.h"
#include "plugins/plotter/wxplotterhint.h"
#include "plugins/plotter/wxplotterpainters.h"

namespace yrk
{

wxWindow* JVPlotFrame::GetTestWindow()
{
    return m_plot;
}

namespace
{
// The maxima (or minima) of the first 64 used columns, as the plot holds them ("-" for an
// empty column).
wxString ColumnExtremes(const wxPlotterModel& model, bool maxima)
{
    wxString out;
    const auto& columns = model.GetColumns();
    const unsigned n = std::min<unsigned>(model.GetUsedColumns(), 64);
    for (unsigned i = 0; i < n && i < columns.size(); ++i)
    {
        if (i > 0)
            out += ",";
        out += columns[i].m_empty
                   ? wxString("-")
                   : wxString::Format("%.10g", maxima ? columns[i].m_max : columns[i].m_min);
    }
    return out.empty() ? wxString("-") : out;
}
} // namespace

wxString JVPlotFrame::GetTestState()
{
    const auto* bars = dynamic_cast<const wxPlotterGraphBars*>(
        m_plot->GetGraphPainter() ? m_plot->GetGraphPainter() : nullptr);
    const wxSize area = m_container->GetPlotAreaSize();
    const wxPoint screen = m_plot->GetScreenPosition();
    const wxPlotHint* hint = m_plot->GetHint();
    const wxToolBar* bar = GetToolBar();
    return JVSharedPluginFrame::GetTestState() + " " + m_plot->DescribeState() +
           wxString::Format(
               " bargap=%d zoommode=%d labelspacing=%d tickdistance=%d "
               "plotarea=%dx%d plotscreen=%d,%d followtool=%d zoomtool=%d "
               "xruler=%d hintshown=%d hintchanges=%u focus=%d colmax=%s colmin=%s",
               bars ? int(bars->GetGap()) : -1, m_zoomMode, m_plot->GetLabelSpacing(),
               m_plot->GetMinDeltaY(), area.x, area.y, screen.x, screen.y,
               bar && bar->GetToolState(ID_FOLLOW), bar && bar->GetToolState(ID_ZOOM_MODE),
               m_plot->GetModel().IsXRulerShown(), hint->IsShown(), hint->GetChangeCount(),
               wxWindow::FindFocus() == m_plot, ColumnExtremes(m_plot->GetModel(), true),
               ColumnExtremes(m_plot->GetModel(), false)) +
           " hint=\"" + hint->GetText() + "\" strip1=\"" + m_infos->GetLine1() + "\" strip2=\"" +
           m_infos->GetLine2() + "\" ylabel=\"" + m_label->GetLabel() + "\" caption=\"" +
           m_caption->GetLabel() + "\"";
}

} // namespace yrk
