/*
 * Keeps the harmonics chart fitted to its window: each size change fits the width, lets the base
 * class react, sets the value range from the source and redraws.
 */
#include "plugins/addon_bars/jvharmplot.h"

#include "plugins/addon_bars/core/jvharmsource.h"
#include "plugins/plotter/wxplotterhint.h"

namespace yrk
{

JVHarmPlot::JVHarmPlot(wxWindow* container, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       long style)
    : wxPlotterWindow(container, id, pos, size, style)
{
    m_hint = new wxPlotHint(this);
    m_hint->Hide();
}

void JVHarmPlot::SetHarmSource(JVHarmSource* source)
{
    m_harmSource = source;
    SetSource(source);
}

void JVHarmPlot::OnSizeChanged(wxSizeEvent& event)
{
    FitToWidth();
    wxPlotterWindow::OnSizeChanged(event);
    // Size events can come before a source is set. A maximum at or below Floor would make the
    // range empty or upside down, so it is left alone then.
    if (m_harmSource && m_harmSource->GetMaximum() > JVHarmSource::Floor)
        SetValueRange(m_harmSource->GetMaximum(), JVHarmSource::Floor);
    Redraw(wxPLOTTER_REDRAW_ALL);
}

} // namespace yrk
