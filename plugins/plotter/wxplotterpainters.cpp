#include "plugins/plotter/wxplotterpainters.h"

#include <wx/dc.h>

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
}

void wxPlotterGraphStraightLines::BuildGeometry(wxPlotterGeometry& out)
{
    const wxPlotterModel& model = m_owner->GetModel();
    wxPlotterLinesGeometry(model.GetColumns(), model.GetUsedColumns(),
                           wxPlotterPaintFrame::Of(model), out);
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
