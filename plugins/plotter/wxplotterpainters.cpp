#include "plugins/plotter/wxplotterpainters.h"

#include <wx/dc.h>
#include <wx/graphics.h>

#include "plugins/plotter/wxplotterwindow.h"

namespace
{

std::vector<wxPlotterPainterFactory>& Factories()
{
    static std::vector<wxPlotterPainterFactory> factories;
    return factories;
}

void RegisterBuiltIn()
{
    RegisterGraphPainter([](wxPlotterWindow* w) { return new wxPlotterGraphStraightLines(w); });
    RegisterGraphPainter([](wxPlotterWindow* w) { return new wxPlotterGraphBars(w); });
    RegisterGraphPainter([](wxPlotterWindow* w) { return new wxPlotterGraphSpline(w); });
}

} // namespace

void RegisterGraphPainter(const wxPlotterPainterFactory& factory)
{
    Factories().push_back(factory);
}

std::vector<wxPlotterGraphPainter*> CreateGraphPainters(wxPlotterWindow* window)
{
    // A window made before the module ran (or in a program without modules) still gets them.
    if (Factories().empty())
        RegisterBuiltIn();
    std::vector<wxPlotterGraphPainter*> painters;
    for (const wxPlotterPainterFactory& f : Factories())
        painters.push_back(f(window));
    return painters;
}

wxIMPLEMENT_DYNAMIC_CLASS(wxGraphPaintersModule, wxModule);

bool wxGraphPaintersModule::OnInit()
{
    if (Factories().empty())
        RegisterBuiltIn();
    return true;
}

void wxPlotterGraphPainter::Paint(wxDC& dc)
{
    m_geometry.Clear();
    BuildGeometry(m_geometry);
    std::vector<wxPoint> points;
    for (const std::vector<wxPlotterPoint>& line : m_geometry.m_polylines)
    {
        if (line.size() < 2)
            continue;
        points.resize(line.size());
        for (size_t i = 0; i < line.size(); ++i)
            points[i] = wxPoint(line[i].x, line[i].y);
        dc.DrawLines(int(points.size()), points.data());
    }
    for (const wxPlotterPoint& p : m_geometry.m_points)
        dc.DrawPoint(p.x, p.y);
    for (const wxPlotterRect& r : m_geometry.m_rects)
        dc.DrawRectangle(r.x, r.y, r.width, r.height);
    if (m_geometry.m_spans.empty())
        return;
    // The runs in the pen's colour, straight to the context where there is one: a rectangle
    // of its own each fills faster than one path of them all, whose fill is worked out as one
    // shape.
    const wxBrush brush(dc.GetPen().GetColour());
    if (wxGraphicsContext* gc = dc.GetGraphicsContext())
    {
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(brush);
        for (const wxPlotterRect& r : m_geometry.m_spans)
            gc->DrawRectangle(r.x, r.y, r.width, r.height);
        // The context takes the DC's pen and brush again, for whatever the DC draws next.
        gc->SetPen(dc.GetPen());
        gc->SetBrush(dc.GetBrush());
        return;
    }
    const wxPen pen = dc.GetPen();
    const wxBrush old = dc.GetBrush();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(brush);
    for (const wxPlotterRect& r : m_geometry.m_spans)
        dc.DrawRectangle(r.x, r.y, r.width, r.height);
    dc.SetPen(pen);
    dc.SetBrush(old);
}

void wxPlotterGraphStraightLines::BuildGeometry(wxPlotterGeometry& out)
{
    const wxPlotterModel& model = m_owner->GetModel();
    // Runs of pixels stand for a thin solid pen only; any other pen strokes the lines.
    const wxPen& pen = m_owner->GetVisuals().m_pens[0];
    const bool spans = pen.IsOk() && pen.GetStyle() == wxPENSTYLE_SOLID && pen.GetWidth() <= 1;
    wxPlotterLinesGeometry(model.GetColumns(), model.GetUsedColumns(),
                           wxPlotterPaintFrame::Of(model), out, spans);
}

void wxPlotterGraphBars::BuildGeometry(wxPlotterGeometry& out)
{
    const wxPlotterModel& model = m_owner->GetModel();
    wxPlotterBarsGeometry(model.GetColumns(), model.GetUsedColumns(),
                          wxPlotterPaintFrame::Of(model), model.ValueToPixels(m_baseValue), m_gap,
                          out);
}

void wxPlotterGraphSpline::BuildGeometry(wxPlotterGeometry& out)
{
    const wxPlotterModel& model = m_owner->GetModel();
    m_spline.Build(model.GetColumns(), model.GetUsedColumns(), wxPlotterPaintFrame::Of(model), out);
}
