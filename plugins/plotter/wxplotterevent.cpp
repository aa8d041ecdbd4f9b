/*
 * Builds the events a plot window sends and keeps the rectangle the user drags over it. An event
 * carries its window as object and id and climbs the parent chain. The rectangle runs from Begin
 * through SetSize to End or Cancel, storing a fixed start corner and a signed size that is
 * normalised whenever a rectangle is asked for.
 */
#include "plugins/plotter/wxplotterevent.h"

#include <wx/dc.h>

#include "plugins/plotter/core/model/wxplotterzoom.h"
#include "plugins/plotter/wxplotterwindow.h"

wxDEFINE_EVENT(wxEVT_PLOTTER, wxPlotterEvent);
wxDEFINE_EVENT(wxEVT_PLOTTER_ZOOM_BEGIN, wxPlotterZoomBeginEvent);
wxDEFINE_EVENT(wxEVT_PLOTTER_ZOOM_END, wxPlotterZoomEndEvent);
wxDEFINE_EVENT(wxEVT_PLOTTER_EXCEEDED, wxPlotterExceededEvent);

// These macros create objects through the default constructor, which is why each event has one
// beside the one taking a window.
wxIMPLEMENT_DYNAMIC_CLASS(wxPlotterEvent, wxEvent);
wxIMPLEMENT_DYNAMIC_CLASS(wxPlotterZoomBeginEvent, wxPlotterEvent);
wxIMPLEMENT_DYNAMIC_CLASS(wxPlotterZoomEndEvent, wxPlotterEvent);
wxIMPLEMENT_DYNAMIC_CLASS(wxPlotterExceededEvent, wxPlotterEvent);

wxPlotterEvent::wxPlotterEvent() : wxEvent(0, wxEVT_PLOTTER)
{
}

// A null window is allowed and gives id 0 and no event object; the derived default constructors
// rely on it.
wxPlotterEvent::wxPlotterEvent(wxPlotterWindow* window, wxEventType type)
    : wxEvent(window ? window->GetId() : 0, type)
{
    SetEventObject(window);
    // Up the parent chain like a command event: the program frame above the container binds it.
    m_propagationLevel = wxEVENT_PROPAGATE_MAX;
}

wxPlotterZoomBeginEvent::wxPlotterZoomBeginEvent()
    : wxPlotterEvent(nullptr, wxEVT_PLOTTER_ZOOM_BEGIN)
{
}

wxPlotterZoomBeginEvent::wxPlotterZoomBeginEvent(wxPlotterWindow* window)
    : wxPlotterEvent(window, wxEVT_PLOTTER_ZOOM_BEGIN)
{
}

wxPlotterZoomEndEvent::wxPlotterZoomEndEvent() : wxPlotterEvent(nullptr, wxEVT_PLOTTER_ZOOM_END)
{
}

// The pointer is stored, and Clone copies just the pointer, so the rectangle must outlive the
// event and its copies.
wxPlotterZoomEndEvent::wxPlotterZoomEndEvent(wxPlotterWindow* window, const wxRect* rect)
    : wxPlotterEvent(window, wxEVT_PLOTTER_ZOOM_END), m_rect(rect)
{
}

wxPlotterExceededEvent::wxPlotterExceededEvent() : wxPlotterEvent(nullptr, wxEVT_PLOTTER_EXCEEDED)
{
}

wxPlotterExceededEvent::wxPlotterExceededEvent(wxPlotterWindow* window, int topPixel,
                                               int bottomPixel)
    : wxPlotterEvent(window, wxEVT_PLOTTER_EXCEEDED), m_topPixel(topPixel),
      m_bottomPixel(bottomPixel)
{
}

// ---------------------------------------------------------------------------------------------

void wxPlotterZoomRect::Begin(const wxMouseEvent& event)
{
    // wxWidgets stacks captures, so a second one would outlast the single release in End.
    if (!m_owner->HasCapture())
        m_owner->CaptureMouse();
    m_active = true;
    m_x = event.GetX();
    m_y = event.GetY();
    m_width = m_height = 0;
}

std::optional<wxRect> wxPlotterZoomRect::End(const wxMouseEvent& event)
{
    if (m_owner->HasCapture())
        m_owner->ReleaseMouse();
    m_active = false;
    // The release point replaces the last SetSize. Dragging left gives a negative width: from x
    // 100 to x 60 it is -40.
    m_width = event.GetX() - m_x;
    m_height = event.GetY() - m_y;
    wxPlotterRect r;
    if (!wxPlotterBand{m_x, m_y, m_width, m_height}.Normalised(r))
        return std::nullopt;
    return wxRect(r.x, r.y, r.width, r.height);
}

wxRect wxPlotterZoomRect::GetRect() const
{
    wxPlotterRect r;
    // Unlike End this yields an empty rectangle at the start corner, which callers can still
    // inflate and redraw.
    if (!wxPlotterBand{m_x, m_y, m_width, m_height}.Normalised(r))
        return wxRect(m_x, m_y, 0, 0);
    return wxRect(r.x, r.y, r.width, r.height);
}

void wxPlotterZoomRect::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void wxPlotterZoomRect::Draw(wxDC& dc) const
{
    const wxPen pen = dc.GetPen();
    const wxBrush brush = dc.GetBrush();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(m_owner->GetVisuals().m_brushes[2]);
    dc.DrawRectangle(GetRect());
    dc.SetPen(pen);
    dc.SetBrush(brush);
}
