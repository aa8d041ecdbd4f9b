/*
 * Shows a plotter model through an off-screen bitmap. Redraw runs up to three steps in a fixed
 * order, chosen by flags: bring the columns up to date, render into m_buffer, and have the toolkit
 * paint, where OnPaint merely copies the bitmap. Size events pass the new client size to the model
 * and render again. Mouse events drive the zoom band, and the parent decides through events
 * whether it starts and what it zooms. The window owns its rulers and painters.
 */
#include "plugins/plotter/wxplotterwindow.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/region.h>
#include <wx/settings.h>

#include "plugins/plotter/wxplottercontainer.h"
#include "plugins/plotter/wxplotterpainters.h"
#include "plugins/plotter/wxplotterruler.h"

namespace
{
// Rows arrive as 64-bit values and may lie far outside an int: 5000000000 becomes 2147483647
// instead of wrapping to an unrelated row.
int ClampToInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
} // namespace

// As drawn here, brush 0 fills the plot, 1 the rulers, 2 the zoom band and 3 is set for the graph.
// Pen 0 draws the graph, 1 the zero line, 2 the help lines of both rulers and 3 the thin lines.
wxPlotterVisuals::wxPlotterVisuals()
    : m_brushes{*wxWHITE_BRUSH, *wxLIGHT_GREY_BRUSH, wxBrush(*wxRED, wxBRUSHSTYLE_CROSSDIAG_HATCH),
                *wxTRANSPARENT_BRUSH},
      m_pens{*wxBLACK_PEN, wxPen(*wxLIGHT_GREY, 2, wxPENSTYLE_SOLID),
             wxPen(*wxLIGHT_GREY, 1, wxPENSTYLE_DOT), wxPen(*wxLIGHT_GREY, 1, wxPENSTYLE_DOT)},
      m_textColour(*wxBLACK)
{
}

wxPlotterWindow::wxPlotterWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                 const wxSize& size, long style)
    : wxWindow(parent, id, pos, size, style, "panel"), m_zoomRect(this)
{
    // The buffer is the only picture: the toolkit must not clear the window before a paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The model gets its text widths through this callback. It measures in wxSWISS_FONT because
    // Render draws the ruler labels in that font; change both together.
    m_model.SetTextWidth(
        [this](const std::string& text)
        {
            int w = 0, h = 0;
            GetTextExtent(wxString::FromUTF8(text), &w, &h, nullptr, nullptr, wxSWISS_FONT);
            return w;
        });
    const wxSize client = GetClientSize();
    m_model.SetClientSize(client.x, client.y);
    RecreateBuffer();
    m_painters = CreateGraphPainters(this);
    SetGraphPainter(0);

    Bind(wxEVT_PAINT, &wxPlotterWindow::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &wxPlotterWindow::OnEraseBackground, this);
    Bind(wxEVT_SIZE, &wxPlotterWindow::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &wxPlotterWindow::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &wxPlotterWindow::OnMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &wxPlotterWindow::OnMouse, this);
    Bind(wxEVT_MOTION, &wxPlotterWindow::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &wxPlotterWindow::OnCaptureLost, this);
}

// The rulers must go in this body, while m_model still exists: their destructors call DetachRuler,
// which changes the model. The capture is given back first, as wxWidgets does not allow a window
// to be destroyed while holding it.
wxPlotterWindow::~wxPlotterWindow()
{
    if (HasCapture())
        ReleaseMouse();
    // The rulers detach themselves as they go.
    delete m_xRuler;
    delete m_yRuler;
    for (wxPlotterGraphPainter* p : m_painters)
        delete p;
}

// A kind that no painter has leaves none selected; DrawGraph then draws nothing and DescribeState
// reports -1.
void wxPlotterWindow::SetGraphPainter(int kind)
{
    m_painter = nullptr;
    for (wxPlotterGraphPainter* p : m_painters)
        if (p->GetType() == kind)
        {
            m_painter = p;
            return;
        }
}

wxRect wxPlotterWindow::GetPlotRect() const
{
    const wxPlotterRect r = m_model.GetPlotRect();
    return wxRect(r.x, r.y, r.width, r.height);
}

bool wxPlotterWindow::GetColumnAt(int x, const wxPlotterColumn** column, wxPoint& point) const
{
    return m_model.GetColumnAt(x, column, point.x, point.y);
}

bool wxPlotterWindow::GetColumnOfPixel(int x, const wxPlotterColumn** column, wxPoint& point) const
{
    return m_model.GetColumnOfPixel(x, column, point.x, point.y);
}

void wxPlotterWindow::SetBrush(int index, const wxBrush& brush)
{
    if (index < 0 || index > 3)
        return;
    m_visuals.m_brushes[index] = brush;
    // Brush 1 fills the vertical ruler, whose pixels are kept between renders, so a new colour
    // would not appear without this flag. The caller still has to call Redraw.
    if (index == 1)
        m_model.GetYAxis().m_needsRepaint = true;
}

void wxPlotterWindow::SetPen(int index, const wxPen& pen)
{
    if (index >= 0 && index <= 3)
        m_visuals.m_pens[index] = pen;
}

void wxPlotterWindow::AttachRuler(wxPlotterRuler* ruler)
{
    // This runs inside the ruler's constructor. The virtual call works because the derived
    // constructors attach in their own bodies; from the base constructor it would reach a pure
    // virtual function.
    if (ruler->GetOrientation() == wxPLOTTER_HORIZONTAL)
    {
        // Deleting the old ruler runs DetachRuler, which clears the pointer and detaches the
        // model. The new pointer and the attach must follow it, or they would be undone.
        delete m_xRuler;
        m_xRuler = static_cast<wxPlotterRulerX*>(ruler);
        m_model.AttachXRuler();
    }
    else
    {
        delete m_yRuler;
        m_yRuler = static_cast<wxPlotterRulerY*>(ruler);
        m_model.AttachYRuler();
    }
}

void wxPlotterWindow::DetachRuler(int orientation)
{
    if (orientation == wxPLOTTER_HORIZONTAL)
    {
        m_xRuler = nullptr;
        m_model.DetachXRuler();
    }
    else
    {
        m_yRuler = nullptr;
        m_model.DetachYRuler();
    }
}

void wxPlotterWindow::ShowYRuler(bool show)
{
    m_model.ShowYRuler(show);
}

// Nothing is sent when the model has nothing to report or the window has no parent. wxQueueEvent
// takes ownership of the event.
void wxPlotterWindow::PostExceeded()
{
    int64_t top = 0, bottom = 0;
    if (!m_model.TakeExceeded(top, bottom) || !GetParent())
        return;
    // Queued: the owner reacts after the redraw that found it.
    wxQueueEvent(GetParent()->GetEventHandler(),
                 new wxPlotterExceededEvent(this, ClampToInt(top), ClampToInt(bottom)));
}

void wxPlotterWindow::UpdateColumns(bool skipAuto)
{
    m_model.UpdateColumns(skipAuto);
    PostExceeded();
}

void wxPlotterWindow::AutoScale()
{
    m_model.AutoScale();
}

void wxPlotterWindow::RecreateBuffer()
{
    const wxSize client = GetClientSize();
    // A bitmap cannot have a zero side, so an empty client area still gets 1 by 1. The old picture
    // is lost, and Render has to follow.
    m_buffer.Create(std::max(1, client.x), std::max(1, client.y), 24);
}

void wxPlotterWindow::Redraw(int flags, const wxRegion* region)
{
    if (flags & (wxPLOTTER_REDRAW_COLUMNS | wxPLOTTER_REDRAW_ALL))
    {
        UpdateColumns(false);
        // This may redraw the container's other plots before this one is rendered. Their own calls
        // back return at once.
        if (m_container)
            m_container->UpdateScrollBar(this);
    }
    if (flags & (wxPLOTTER_REDRAW_RENDER | wxPLOTTER_REDRAW_ALL))
    {
        // The block ends the memory DC before the last step, because Update paints from m_buffer
        // at once and the bitmap should no longer be selected into a DC then.
        wxMemoryDC dc(m_buffer);
        // Crisp single pixels, as the columns are: no grey edges, and far fewer to fill.
        if (wxGraphicsContext* gc = dc.GetGraphicsContext())
            gc->SetAntialiasMode(wxANTIALIAS_NONE);
        Render(dc, region);
    }
    if (flags & (wxPLOTTER_REDRAW_SHOW | wxPLOTTER_REDRAW_ALL))
    {
        // A client DC cannot draw outside a paint handler everywhere: the toolkit is asked to
        // paint the rectangles now, and the paint handler copies them from the buffer.
        if (region && !region->IsEmpty())
        {
            for (wxRegionIterator it(*region); it; ++it)
                RefreshRect(it.GetRect(), false);
        }
        else
            Refresh(false);
        Update();
    }
}

void wxPlotterWindow::Render(wxDC& dc, const wxRegion* region)
{
    if (m_model.IsPlotAreaEmpty())
        return;
    // A ruler that must be repainted is repainted whole, whatever the region.
    if (region && m_model.GetYAxis().m_needsRepaint && m_model.IsYRulerShown())
        region = nullptr;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(m_visuals.m_brushes[0]);
    if (region && !region->IsEmpty())
    {
        for (wxRegionIterator it(*region); it; ++it)
            dc.DrawRectangle(it.GetRect());
        // The rulers and the graph are drawn in full below; the clipping confines them to the
        // region.
        dc.SetDeviceClippingRegion(*region);
    }
    else
    {
        // An empty region counts as none, and null tells the end of the method that there is no
        // clipping to remove.
        region = nullptr;
        // The rulers keep their pixels between repaints.
        dc.DrawRectangle(GetPlotRect());
    }
    // The rulers come first, so the graph lies over their help lines and the zoom band over both.
    if (m_xRuler || m_yRuler)
    {
        dc.SetFont(*wxSWISS_FONT);
        dc.SetBrush(m_visuals.m_brushes[1]);
        dc.SetTextForeground(m_visuals.m_textColour);
        if (m_yRuler)
            m_yRuler->Draw(dc);
        if (m_xRuler)
            m_xRuler->Draw(dc);
    }
    DrawGraph(dc);
    if (m_zoomRect.IsActive())
        m_zoomRect.Draw(dc);
    if (region)
        dc.DestroyClippingRegion();
}

void wxPlotterWindow::DrawGraph(wxDC& dc)
{
    if (!m_painter)
        return;
    // Lines may run past the plot's edge; without the clip they would mark the rulers, whose
    // strips are not refilled on each render.
    wxDCClipper clip(dc, GetPlotRect());
    const wxPen pen = dc.GetPen();
    const wxBrush brush = dc.GetBrush();
    dc.SetPen(m_visuals.m_pens[0]);
    dc.SetBrush(m_visuals.m_brushes[3]);
    m_painter->Paint(dc);
    dc.SetPen(pen);
    dc.SetBrush(brush);
}

void wxPlotterWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.DrawBitmap(m_buffer, 0, 0);
}

void wxPlotterWindow::OnSize(wxSizeEvent& event)
{
    const wxSize client = GetClientSize();
    // The model needs the new size before OnSizeChanged lays it out, and the buffer is replaced
    // there before Redraw renders into it.
    m_model.SetClientSize(client.x, client.y);
    OnSizeChanged(event);
    Redraw(wxPLOTTER_REDRAW_RENDER | wxPLOTTER_REDRAW_SHOW);
}

void wxPlotterWindow::OnSizeChanged(wxSizeEvent&)
{
    const wxPlotterSizeResult result = m_model.OnSizeChanged();
    PostExceeded();
    if (result.m_recreateBuffer)
        RecreateBuffer();
    if (result.m_updateScrollBar && m_container)
        m_container->UpdateScrollBar(this);
}

void wxPlotterWindow::OnMouse(wxMouseEvent& event)
{
    // Skipped up front, so default handling and other handlers get the event on each return path
    // below.
    event.Skip();
    const int rulerEdge = GetYRulerWidth();
    if (event.GetEventType() == wxEVT_LEFT_DOWN)
    {
        // A press on the ruler starts no band: with a ruler 40 wide, x 40 is ignored and x 41
        // accepted.
        if (event.GetX() <= rulerEdge || !GetParent())
            return;
        wxPlotterZoomBeginEvent begin(this);
        GetParent()->GetEventHandler()->ProcessEvent(begin);
        // ProcessEvent has run the handlers by now. If none lifted the veto, m_vetoed is still 1
        // and no band starts.
        if (!begin.m_vetoed)
            m_zoomRect.Begin(event);
    }
    else if (event.GetEventType() == wxEVT_LEFT_UP)
    {
        if (!m_zoomRect.IsActive())
            return;
        // Taken before End, which overwrites the size with the release point; the area drawn last
        // would otherwise be unknown.
        const wxRect band = m_zoomRect.GetRect();
        const std::optional<wxRect> rect = m_zoomRect.End(event);
        if (!rect)
        {
            // The band drawn so far goes again.
            wxRegion erase(wxRect(band).Inflate(1));
            Redraw(wxPLOTTER_REDRAW_RENDER | wxPLOTTER_REDRAW_SHOW, &erase);
            return;
        }
        // The event points into the local rect, which lives until the handlers have returned. A
        // handler that needs it later must copy it.
        wxPlotterZoomEndEvent end(this, &*rect);
        const bool handled = GetParent() && GetParent()->GetEventHandler()->ProcessEvent(end);
        // A handler that skips the event leaves it unhandled, so a zoom needs one that does not,
        // with axes other than 4.
        if (handled && end.m_axes != 4)
        {
            wxPlotterRect r;
            r.x = rect->x;
            r.y = rect->y;
            r.width = rect->width;
            r.height = rect->height;
            m_model.ApplyZoomRect(r, end.m_axes);
            Redraw(wxPLOTTER_REDRAW_ALL);
        }
        else
        {
            // The band as last drawn and as released: the button may come up elsewhere.
            wxRegion erase(wxRect(band).Inflate(1));
            erase.Union(wxRect(*rect).Inflate(1));
            Redraw(wxPLOTTER_REDRAW_RENDER | wxPLOTTER_REDRAW_SHOW, &erase);
        }
    }
    else if (event.GetEventType() == wxEVT_MOTION)
    {
        if (!m_zoomRect.IsActive())
            return;
        // The band stops at the ruler: started at x 100 with a ruler 40 wide, a mouse at x 20
        // counts as 40 and the width is -60.
        const int x = std::max(event.GetX(), rulerEdge);
        // The region joins the band before and after the move, so a shrinking band leaves nothing
        // behind. The extra pixel covers its edges.
        wxRegion region(m_zoomRect.GetRect().Inflate(1));
        m_zoomRect.SetSize(x - m_zoomRect.GetX(), event.GetY() - m_zoomRect.GetY());
        region.Union(m_zoomRect.GetRect().Inflate(1));
        Redraw(wxPLOTTER_REDRAW_RENDER | wxPLOTTER_REDRAW_SHOW, &region);
    }
}

// wxWidgets expects a window that captures the mouse to handle this event. The rectangle is read
// before the cancel, to erase what was drawn.
void wxPlotterWindow::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Another window took the mouse (a menu, a dialog): the band ends without a zoom.
    if (!m_zoomRect.IsActive())
        return;
    const wxRect band = m_zoomRect.GetRect();
    m_zoomRect.Cancel();
    wxRegion erase(wxRect(band).Inflate(1));
    Redraw(wxPLOTTER_REDRAW_RENDER | wxPLOTTER_REDRAW_SHOW, &erase);
}

wxString wxPlotterWindow::DescribeState() const
{
    return wxString::FromUTF8(m_model.Describe()) +
           wxString::Format(" painter=%d", m_painter ? m_painter->GetType() : -1);
}
