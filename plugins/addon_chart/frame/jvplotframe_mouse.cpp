// The time plot's mouse: panning, the wheel, the zoom rectangle's events, the zoom commands and
// the value hint.
#include <wx/intl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "plugins/addon_chart/core/jvplotlogic.h"
#include "plugins/addon_chart/frame/jvplotframe.h"
#include "plugins/addon_chart/window/wxplotwindow.h"
#include "plugins/plotter/core/model/wxplotterzoom.h"
#include "plugins/plotter/wxplotterevent.h"
#include "plugins/plotter/wxplotterhint.h"
#include "plugins/plotter/wxplotterpainters.h"
#include "src/plugin/jvplugin.h"

namespace yrk
{

void JVPlotFrame::ConnectPan()
{
    // The flag keeps the handlers bound at most once: after a second Bind, one DisconnectPan would
    // remove just one of the two entries and panning would go on.
    if (m_panConnected)
        return;
    // Bound after the plot's own handlers, so called before them; they do not pass the events
    // on, and the plot's zoom rectangle never starts while panning.
    m_plot->Bind(wxEVT_LEFT_DOWN, &JVPlotFrame::OnPanDown, this);
    m_plot->Bind(wxEVT_LEFT_UP, &JVPlotFrame::OnPanUp, this);
    m_plot->Bind(wxEVT_MOTION, &JVPlotFrame::OnPlotMotion, this);
    m_panConnected = true;
}

void JVPlotFrame::DisconnectPan()
{
    if (!m_panConnected)
        return;
    m_plot->Unbind(wxEVT_LEFT_DOWN, &JVPlotFrame::OnPanDown, this);
    m_plot->Unbind(wxEVT_LEFT_UP, &JVPlotFrame::OnPanUp, this);
    m_plot->Unbind(wxEVT_MOTION, &JVPlotFrame::OnPlotMotion, this);
    m_panConnected = false;
}

void JVPlotFrame::OnPanDown(wxMouseEvent& event)
{
    // The plot's own press handler, which takes the focus, is not reached while panning, so the
    // focus is set here; without it the keypad keys would not arrive.
    m_plot->SetFocus();
    m_lastX = event.GetX();
    m_lastY = event.GetY();
    // The capture keeps motion and the button's release coming to the plot when the pointer leaves
    // it during a drag.
    if (!m_plot->HasCapture())
        m_plot->CaptureMouse();
}

void JVPlotFrame::OnPanUp(wxMouseEvent&)
{
    if (m_plot->HasCapture())
        m_plot->ReleaseMouse();
}

void JVPlotFrame::OnPlotMotion(wxMouseEvent& event)
{
    // A drag that began in another window has no capture here, so it does not pan from an old
    // start position.
    if (event.LeftIsDown() && m_plot->HasCapture())
    {
        if (JVPlotPanStep(m_plot->GetModel(), m_lastX, m_lastY, event.GetX(), event.GetY()))
        {
            m_plot->Redraw(wxPLOTTER_REDRAW_COLUMNS);
            SetFollowTool(false);
        }
        m_plot->Redraw(wxPLOTTER_REDRAW_RENDER | wxPLOTTER_REDRAW_SHOW);
        // Each step starts where the last one ended: a press at x 100 and moves to 110 and 115
        // give steps from 100 to 110 and from 110 to 115.
        m_lastX = event.GetX();
        m_lastY = event.GetY();
        return;
    }
    if (!m_zoomMode)
        UpdateHint();
}

void JVPlotFrame::OnMouseWheel(wxMouseEvent& event)
{
    const int rotation = event.GetWheelRotation();
    if (event.ControlDown())
        m_plot->ZoomY(rotation < 0 ? 0.75 : 1.33);
    else if (event.ShiftDown())
    {
        // The gap between bars; the other painters have none.
        if (auto* bars = dynamic_cast<wxPlotterGraphBars*>(m_plot->GetGraphPainter()))
        {
            const unsigned gap = bars->GetGap();
            // The gap is unsigned: below 0 it would wrap round to a huge number. From 2, three
            // turns down give 1, 0 and 0.
            if (rotation < 0 && gap == 0)
                return;
            bars->SetGap(rotation < 0 ? gap - 1 : gap + 1);
            m_plot->Redraw(wxPLOTTER_REDRAW_RENDER | wxPLOTTER_REDRAW_SHOW);
        }
        return;
    }
    else
        m_plot->SetXZoom(wxPlotterWheelXZoom(m_plot->GetXZoom(), rotation < 0 ? -1 : 1));
    // The columns are rebuilt first because UpdateHint reads them; the drawing comes last.
    m_plot->Redraw(wxPLOTTER_REDRAW_COLUMNS);
    if (!m_zoomMode)
        UpdateHint();
    m_plot->Redraw(wxPLOTTER_REDRAW_RENDER | wxPLOTTER_REDRAW_SHOW);
}

void JVPlotFrame::OnZoomBegin(wxPlotterZoomBeginEvent& event)
{
    if (m_zoomMode)
        event.m_vetoed = 0;
}

void JVPlotFrame::OnZoomEnd(wxPlotterZoomEndEvent& event)
{
    event.m_axes = 3;
}

void JVPlotFrame::ZoomBoth(int direction)
{
    JVPlotZoomBoth(m_plot->GetModel(), direction);
    m_plot->Redraw(wxPLOTTER_REDRAW_COLUMNS);
    if (!m_zoomMode)
        UpdateHint();
    m_plot->Redraw(wxPLOTTER_REDRAW_RENDER | wxPLOTTER_REDRAW_SHOW);
}

void JVPlotFrame::UpdateHint()
{
    wxPlotHint* hint = m_plot->GetHint();
    std::vector<JVPlugColumn>& columns = GetApp().GetColumns();
    const wxPoint mouse = m_plot->ScreenToClient(wxGetMousePosition());
    const wxPlotterColumn* column = nullptr;
    wxPoint point;
    const wxSize client = m_plot->GetClientSize();
    // The tests run from left to right: the mouse must be inside the plot before a column is
    // looked up, and the column is read only once it is known to exist.
    if (columns.empty() || mouse.x < 0 || mouse.y < 0 || mouse.x >= client.x ||
        mouse.y >= client.y || !m_plot->GetColumnAt(mouse.x, &column, point) || !column ||
        column->m_empty)
    {
        hint->Hide();
        return;
    }
    const wxString value = columns.front().m_formatter.Format(column->m_max);
    const wxString label = wxString::FromUTF8(column->m_lastLabel);
    hint->SetText(label.empty() ? wxString::Format("y = %s", value)
                                : wxString::Format("(x = %s y = %s)", label, value));
    // Kept inside the plot, so that a point at an edge still shows its hint.
    const wxSize size = hint->GetSize();
    // In a plot 300 wide, a hint 80 wide wanted at 280 moves to 220. If the hint is wider than the
    // plot, the limit is negative and the outer max puts it at 0.
    point.x = std::max(0, std::min(point.x, client.x - size.x));
    point.y = std::max(0, std::min(point.y, client.y - size.y));
    hint->Move(point);
    hint->Show();
}

} // namespace yrk
