/*
 * Draws the bottom and left rulers of a plot window together with their help lines. The rulers
 * store nothing but their owner: visibility, rectangle and ticks come from its model, pens and
 * brushes from its visuals. Each attaches itself on construction and detaches on destruction. The
 * vertical ruler's strip is refilled just when the axis is flagged for repaint, while its help
 * lines are drawn each time.
 */
#include "plugins/plotter/wxplotterruler.h"

#include <wx/dc.h>

#include "plugins/plotter/core/model/wxplottergeometry.h"
#include "plugins/plotter/wxplotterwindow.h"

namespace
{
wxRect ToWx(const wxPlotterRect& r)
{
    return wxRect(r.x, r.y, r.width, r.height);
}
} // namespace

wxPlotterRulerX::wxPlotterRulerX(wxPlotterWindow* owner) : wxPlotterRuler(owner)
{
    // The window takes ownership here and deletes its previous horizontal ruler, so a ruler has to
    // be created with new.
    m_owner->AttachRuler(this);
}

wxPlotterRulerX::~wxPlotterRulerX()
{
    m_owner->DetachRuler(wxPLOTTER_HORIZONTAL);
}

void wxPlotterRulerX::Show(bool show)
{
    // The owner redraws when it is told to.
    m_owner->GetModel().ShowXRuler(show);
}

bool wxPlotterRulerX::IsShown() const
{
    return m_owner->GetModel().IsXRulerShown();
}

wxRect wxPlotterRulerX::GetRect() const
{
    return ToWx(m_owner->GetModel().GetXRulerRect());
}

void wxPlotterRulerX::Draw(wxDC& dc)
{
    const wxPlotterModel& model = m_owner->GetModel();
    if (!model.IsXRulerShown())
        return;
    const wxPlotterVisuals& visuals = m_owner->GetVisuals();
    const wxRect r = GetRect();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(visuals.m_brushes[1]);
    dc.DrawRectangle(r);
    dc.SetPen(visuals.m_pens[2]);
    for (const wxPlotterXMark& mark : wxPlotterXRulerMarks(model))
    {
        dc.DrawText(wxString::FromUTF8(*mark.m_label), mark.x, r.y + 5);
        // The line runs from the ruler's top edge up to row 0, across the whole plot height.
        dc.DrawLine(mark.x, r.y, mark.x, 0);
    }
}

// ---------------------------------------------------------------------------------------------

wxPlotterRulerY::wxPlotterRulerY(wxPlotterWindow* owner) : wxPlotterRuler(owner)
{
    m_owner->AttachRuler(this);
}

wxPlotterRulerY::~wxPlotterRulerY()
{
    m_owner->DetachRuler(wxPLOTTER_VERTICAL);
}

void wxPlotterRulerY::Show(bool show)
{
    m_owner->ShowYRuler(show);
}

bool wxPlotterRulerY::IsShown() const
{
    return m_owner->GetModel().IsYRulerShown();
}

wxRect wxPlotterRulerY::GetRect() const
{
    return ToWx(m_owner->GetModel().GetYRulerRect());
}

void wxPlotterRulerY::SetThinLines(bool thin)
{
    m_owner->GetModel().GetYAxis().m_thinLines = thin;
    m_owner->GetModel().UpdateYRuler(2);
}

bool wxPlotterRulerY::GetThinLines() const
{
    return m_owner->GetModel().GetYAxis().m_thinLines;
}

void wxPlotterRulerY::SetNeedsRepaint()
{
    // The next Draw then refills the strip and writes the labels; Render also ignores its region
    // for that pass.
    m_owner->GetModel().GetYAxis().m_needsRepaint = true;
}

double wxPlotterRulerY::GetStep() const
{
    return m_owner->GetModel().GetYAxis().m_step;
}

void wxPlotterRulerY::Draw(wxDC& dc)
{
    wxPlotterModel& model = m_owner->GetModel();
    if (!model.IsYRulerShown())
        return;
    const wxPlotterVisuals& visuals = m_owner->GetVisuals();
    wxPlotterYAxis& axis = model.GetYAxis();
    const wxRect r = GetRect();
    // The fill and the labels depend on the same flag, since labels written without the fill would
    // land on the old ones.
    if (axis.m_needsRepaint)
    {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(visuals.m_brushes[1]);
        dc.DrawRectangle(r);
    }
    // Client rows throughout: text drawn with the y axis turned upwards would land above its
    // anchor.
    const int right = model.GetClientWidth();
    for (const wxPlotterYLine& line : wxPlotterYRulerLines(model))
    {
        const int pen = line.m_kind == wxPlotterYLine::Zero   ? 1
                        : line.m_kind == wxPlotterYLine::Thin ? 3
                                                              : 2;
        dc.SetPen(visuals.m_pens[pen]);
        // Starting at the ruler's width keeps the lines off the strip: with a width of 40 and a
        // client width of 300 they run from 40 to 300.
        dc.DrawLine(r.width, line.m_row, right, line.m_row);
        if (axis.m_needsRepaint && line.m_label)
            dc.DrawText(wxString::FromUTF8(*line.m_label), 2, line.m_row + 1);
    }
    // Cleared after the loop, which still reads it. A hidden ruler returns earlier and keeps the
    // flag until it is shown.
    axis.m_needsRepaint = false;
}
