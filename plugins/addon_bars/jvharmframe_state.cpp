// The harmonics chart as the plug-ins' test door sees it: keys, the wheel and the mouse go to
// the plot; the state line adds what the plot and the source hold.
#include <wx/stattext.h>

#include "plugins/addon_bars/jvharmframe.h"
#include "plugins/addon_bars/jvharmplot.h"
#include "plugins/plotter/wxplottercontainer.h"
#include "plugins/plotter/wxplotterhint.h"
#include "plugins/plotter/wxplotterpainters.h"

namespace yrk
{

wxWindow* JVHarmFrame::GetTestWindow()
{
    return m_plot;
}

// Builds one line of key=value pairs in three stages: the shared frame's state, the plot's own
// state, then the values gathered here. The texts in quotes come last.
wxString JVHarmFrame::GetTestState()
{
    // The cast gives null when the painter is not the bar painter; bargap then reads -1.
    const auto* bars = dynamic_cast<const wxPlotterGraphBars*>(m_plot->GetGraphPainter());
    const wxPlotterModel& model = m_plot->GetModel();
    wxString maxima;
    // The cap keeps the line short: of 200 used columns only the first 64 are listed.
    const unsigned n = std::min<unsigned>(model.GetUsedColumns(), 64);
    for (unsigned i = 0; i < n; ++i)
    {
        const wxPlotterColumn& c = model.GetColumns()[i];
        // An empty column still takes its place, so positions match column numbers: 3.5, empty, 2
        // becomes "3.5,-,2". With no used column at all, colmax is a single "-".
        maxima += (i ? "," : "") + (c.m_empty ? wxString("-") : wxString::Format("%.10g", c.m_max));
    }
    double top = 0.0, bottom = 0.0;
    m_plot->GetYRange(top, bottom);
    const wxSize area = m_container->GetPlotAreaSize();
    const wxPoint screen = m_plot->GetScreenPosition();
    const wxPlotHint* hint = m_plot->GetHint();
    return JVSharedPluginFrame::GetTestState() + " " + m_plot->DescribeState() +
           wxString::Format(" bargap=%d labelspacing=%d tickdistance=%d plotarea=%dx%d "
                            "plotscreen=%d,%d spectrum=%d sourcemax=%.10g lastrow=%d "
                            "pixelsperbar=%d rangetop=%.10g rangebottom=%.10g hintshown=%d "
                            "colmax=%s",
                            bars ? int(bars->GetGap()) : -1, m_plot->GetLabelSpacing(),
                            m_plot->GetMinDeltaY(), area.x, area.y, screen.x, screen.y,
                            m_source->IsSpectrum(), m_source->GetMaximum(), m_source->GetLastRow(),
                            model.GetPixelsPerColumn(), top, bottom, hint->IsShown(),
                            maxima.empty() ? wxString("-") : maxima) +
           " hint=\"" + hint->GetText() + "\" ylabel=\"" + m_label->GetLabel() + "\" caption=\"" +
           m_caption->GetLabel() + "\"";
}

} // namespace yrk
