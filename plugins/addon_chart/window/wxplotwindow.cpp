/*
 * Carries the look and behaviour of a live plot window into a wxPlotSettings value and back. Save
 * writes what GetSettings collects; Load reads into a fresh value and hands it to ApplySettings,
 * which changes only what that value contains. The keypad keys work on the live window, so a later
 * Save includes their effect.
 */
#include "plugins/addon_chart/window/wxplotwindow.h"

#include <algorithm>

#include "plugins/plotter/wxplotterhint.h"
#include "plugins/plotter/wxplotterpainters.h"
#include "plugins/plotter/wxplotterruler.h"

namespace yrk
{

namespace
{
wxPlotBrushSetting BrushSetting(const wxBrush& brush)
{
    // An invalid brush cannot be asked for its colour or style, so it is recorded as black with
    // the fixed style 100.
    const wxColour c = brush.IsOk() ? brush.GetColour() : *wxBLACK;
    return {c.Red(), c.Green(), c.Blue(), brush.IsOk() ? int(brush.GetStyle()) : 100};
}

wxPlotPenSetting PenSetting(const wxPen& pen)
{
    if (!pen.IsOk())
        return {0, 0, 0, 0, 0};
    const wxColour c = pen.GetColour();
    return {c.Red(), c.Green(), c.Blue(), int(pen.GetStyle()), pen.GetWidth()};
}
} // namespace

wxPlotWindow::wxPlotWindow(wxWindow* container, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, long style)
    : wxPlotterWindow(container, id, pos, size, style)
{
    // The hint is a child window, so wxWidgets destroys it together with the plot and no delete is
    // needed.
    m_hint = new wxPlotHint(this);
    m_hint->Hide();
    Bind(wxEVT_KEY_DOWN, &wxPlotWindow::OnKeyDown, this);
    Bind(wxEVT_LEFT_DOWN, &wxPlotWindow::OnLeftDown, this);
}

void wxPlotWindow::OnLeftDown(wxMouseEvent& event)
{
    // Keys go to the window with the focus: a click on the plot gives it that.
    SetFocus();
    // Skip passes the press on to the handlers after this one; without it the base window would
    // not see the click.
    event.Skip();
}

void wxPlotWindow::OnKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_NUMPAD_MULTIPLY:
        // The value stops at its limit: a further press there changes nothing but still redraws.
        SetLabelSpacing(std::min(GetLabelSpacing() + 1, wxPlotMaxLabelSpacing));
        break;
    case WXK_NUMPAD_DIVIDE:
        SetLabelSpacing(std::max(GetLabelSpacing() - 1, wxPlotMinLabelSpacing));
        break;
    case WXK_NUMPAD_ADD:
        SetMinDeltaY(std::min(GetMinDeltaY() + 1, wxPlotMaxTickDistance));
        break;
    case WXK_NUMPAD_SUBTRACT:
        SetMinDeltaY(std::max(GetMinDeltaY() - 1, wxPlotMinTickDistance));
        break;
    default:
        break;
    }
    // Every key redraws, and none goes on.
    Redraw(wxPLOTTER_REDRAW_RENDER | wxPLOTTER_REDRAW_SHOW);
}

wxPlotSettings wxPlotWindow::GetSettings() const
{
    wxPlotSettings s;
    const wxPlotterVisuals& v = GetVisuals();
    for (int i = 0; i < 4; ++i)
    {
        s.m_brushes[i] = BrushSetting(v.m_brushes[i]);
        s.m_pens[i] = PenSetting(v.m_pens[i]);
    }
    s.m_text =
        wxPlotColourSetting{v.m_textColour.Red(), v.m_textColour.Green(), v.m_textColour.Blue()};
    s.m_minDeltaX = GetLabelSpacing();
    s.m_minDeltaY = GetMinDeltaY();
    const unsigned flags = GetFlags();
    s.m_autorange = (flags & wxPLOTTER_AUTORANGE) != 0;
    s.m_autoscale = (flags & wxPLOTTER_AUTOSCALE) != 0;
    s.m_follow = (flags & wxPLOTTER_FOLLOW) != 0;
    // A ruler that does not exist is recorded as hidden, just as a missing painter is recorded as
    // type 0 below.
    s.m_xruler = GetXRuler() && GetXRuler()->IsShown();
    s.m_yruler = GetYRuler() && GetYRuler()->IsShown();
    s.m_yscale = GetModel().GetYScale();
    s.m_xzoom = GetXZoom();
    s.m_zeroline = GetOrigin();
    s.m_painter = GetGraphPainter() ? GetGraphPainter()->GetType() : 0;
    return s;
}

void wxPlotWindow::ApplySettings(const wxPlotSettings& s)
{
    for (int i = 0; i < 4; ++i)
    {
        // An absent entry leaves the window's present brush alone; the same holds for the pens and
        // the single values below.
        if (const auto& b = s.m_brushes[i])
            SetBrush(i,
                     wxBrush(wxColour(b->m_red, b->m_green, b->m_blue), wxBrushStyle(b->m_style)));
        if (const auto& p = s.m_pens[i])
            SetPen(i, wxPen(wxColour(p->m_red, p->m_green, p->m_blue), p->m_width,
                            wxPenStyle(p->m_style)));
    }
    if (s.m_text)
        SetTextColour(wxColour(s.m_text->m_red, s.m_text->m_green, s.m_text->m_blue, 255));
    wxPlotterModel& model = GetModel();
    if (s.m_yscale)
        model.ApplyYScale(*s.m_yscale);
    if (s.m_xzoom)
        SetXZoom(*s.m_xzoom);
    if (s.m_zeroline)
    {
        SetOrigin(*s.m_zeroline);
        // The first layout keeps a loaded origin; without one it still puts 0 in the middle.
        model.SetStateFlags(wxPLOTTER_STATE_ORIGIN_LOADED);
    }
    if (s.m_painter)
        SetGraphPainter(*s.m_painter);
    if (s.m_minDeltaX)
        SetLabelSpacing(*s.m_minDeltaX);
    if (s.m_minDeltaY)
        SetMinDeltaY(*s.m_minDeltaY);
    // Three cases: an absent value leaves the bit as it is, true sets it and false clears it.
    // Testing only for true would lose a stored "off".
    const auto flag = [&](const std::optional<bool>& v, unsigned bit)
    {
        if (!v)
            return;
        if (*v)
            SetFlags(bit);
        else
            ClearFlags(bit);
    };
    flag(s.m_autorange, wxPLOTTER_AUTORANGE);
    flag(s.m_autoscale, wxPLOTTER_AUTOSCALE);
    flag(s.m_follow, wxPLOTTER_FOLLOW);
    // Both the setting and the ruler may be absent, and Show needs the two of them.
    if (s.m_xruler && GetXRuler())
        GetXRuler()->Show(*s.m_xruler);
    if (s.m_yruler && GetYRuler())
        GetYRuler()->Show(*s.m_yruler);
    UpdateYRuler(3);
    // One full redraw at the end takes in all the changes above.
    Redraw(wxPLOTTER_REDRAW_ALL);
}

void wxPlotWindow::Save(tinyxml2::XMLElement* node) const
{
    wxWritePlotSettings(node, GetSettings());
}

void wxPlotWindow::Load(const tinyxml2::XMLElement* node)
{
    // Starts fresh rather than from GetSettings, so an entry that was not read stays absent and
    // ApplySettings passes over it.
    wxPlotSettings settings;
    wxReadPlotSettings(node, settings);
    ApplySettings(settings);
}

} // namespace yrk
