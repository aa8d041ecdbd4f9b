/*
 * Paints two lines of bold text: the display name of the first request and the number of plotted
 * values. No text is cached: the timer asks for a repaint and OnPaint builds both lines anew, so
 * nobody has to report a change. The application and the source are held by reference and must
 * outlive the window.
 */
#include "plugins/addon_chart/window/wxplotinfos.h"

#include <wx/dcclient.h>
#include <wx/intl.h>

#include "plugins/plotter/core/data/wxplottersource.h"
#include "src/plugin/jvplugin.h"

namespace yrk
{

wxPlotInfos::wxPlotInfos(wxWindow* frame, JVPlugApp& app, const wxPlotterSource& source)
    : wxWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE,
               "panel"),
      m_app(app), m_source(source), m_timer(this)
{
    SetBackgroundColour(*wxWHITE);
    // With this style nothing erases the window before a paint, so OnPaint has to clear it itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxFont font = GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    SetFont(font);
    int w = 0, h = 0;
    GetTextExtent("Height", &w, &h);
    // Matches the positions in OnPaint: with h = 16 the lines start at 5 and 26, the second ends
    // at 42, and the height of 47 leaves 5 below.
    SetMinSize(wxSize(-1, 2 * h + 15));
    Bind(wxEVT_PAINT, &wxPlotInfos::OnPaint, this);
    Bind(wxEVT_TIMER, &wxPlotInfos::OnTimer, this, m_timer.GetId());
    m_timer.Start(RefreshMs);
}

wxPlotInfos::~wxPlotInfos()
{
    m_timer.Stop();
}

wxString wxPlotInfos::GetLine1() const
{
    const std::vector<JVRq>& requests = m_app.GetRequests();
    if (requests.empty())
        return _("No value selected");
    return wxString::Format(_("Plotting %s"), requests.front().GetDisplayName());
}

wxString wxPlotInfos::GetLine2() const
{
    return wxString::Format(_("Plotted values: %u"), m_source.GetCount());
}

void wxPlotInfos::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(*wxBLACK);
    int w = 0, h = 0;
    dc.GetTextExtent("Height", &w, &h);
    dc.DrawText(GetLine1(), 5, 5);
    dc.DrawText(GetLine2(), 5, h + 10);
}

void wxPlotInfos::OnTimer(wxTimerEvent&)
{
    Refresh(false);
}

} // namespace yrk
