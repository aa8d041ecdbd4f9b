/*
 * Stacks plot windows in a two-column grid, labels on the left and plots on the right, and moves
 * them together along the points. AddPlot adds a grid row and a vector entry in one go, so an
 * entry's index is its row. The start index travels two ways: a plot's Redraw calls
 * UpdateScrollBar, which sets the bar and moves the other plots, while OnScroll carries the bar's
 * position to the plots. Both move plots through Redraw, which calls UpdateScrollBar again, so
 * they share m_updating to stop the recursion.
 */
#include "plugins/plotter/wxplottercontainer.h"

#include <wx/dcclient.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "plugins/plotter/wxplotterwindow.h"

wxPlotterLabelY::wxPlotterLabelY(wxWindow* parent, const wxString& label)
    : wxControl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, wxDefaultValidator, "control")
{
    // The qualified call stores the text without the parent layout and repaint that this class's
    // SetLabel adds.
    wxControl::SetLabel(label);
    Bind(wxEVT_PAINT, &wxPlotterLabelY::OnPaint, this);
}

void wxPlotterLabelY::SetLabel(const wxString& label)
{
    wxControl::SetLabel(label);
    // The cached best size belongs to the old text; unless it is dropped first, the layout below
    // would use it.
    InvalidateBestSize();
    if (GetParent())
        GetParent()->Layout();
    Refresh();
}

wxSize wxPlotterLabelY::DoGetBestSize() const
{
    int w = 0, h = 0;
    GetTextExtent(GetLabel(), &w, &h);
    // Width and height change places because the text is turned: a label 60 wide and 15 high asks
    // for 15 by 60.
    return wxSize(h, w);
}

void wxPlotterLabelY::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    // Turned by 90 degrees the text runs upwards from its anchor, so it starts at the bottom edge.
    dc.DrawRotatedText(GetLabel(), 0, GetClientSize().y, 90.0);
}

// ---------------------------------------------------------------------------------------------

wxPlotterContainer::wxPlotterContainer(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel")
{
    m_outer = new wxBoxSizer(wxVERTICAL);
    m_grid = new wxFlexGridSizer(2, 0, 0);
    m_grid->AddGrowableCol(1);
    m_outer->Add(m_grid, 1, wxEXPAND);
    SetSizer(m_outer);
}

void wxPlotterContainer::AddScrollBar()
{
    // A second call does nothing, which keeps the handlers below bound once.
    if (m_scrollBar)
        return;
    m_scrollBar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL,
                                  wxDefaultValidator, "scrollBar");
    m_outer->Add(m_scrollBar, 0, wxEXPAND);
    const wxEventTypeTag<wxScrollEvent> kinds[] = {
        wxEVT_SCROLL_TOP,        wxEVT_SCROLL_BOTTOM,       wxEVT_SCROLL_LINEUP,
        wxEVT_SCROLL_LINEDOWN,   wxEVT_SCROLL_PAGEUP,       wxEVT_SCROLL_PAGEDOWN,
        wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};
    for (const auto& kind : kinds)
        Bind(kind, &wxPlotterContainer::OnScroll, this);
    Layout();
}

wxPlotterEntry wxPlotterContainer::AddPlot(int flags, wxPlotterWindow* window)
{
    if (!window)
        window =
            new wxPlotterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    wxPlotterEntry entry;
    entry.m_window = window;
    const int row = int(m_entries.size());
    // The left cell is filled in either case. Without the empty spacer the grid would put the plot
    // in column 0 and shift what follows.
    if (flags & wxPLOTTER_ENTRY_LABEL)
    {
        entry.m_label = new wxPlotterLabelY(this, wxEmptyString);
        m_grid->Add(entry.m_label, 0, wxALIGN_CENTER_VERTICAL);
    }
    else
        m_grid->Add(0, 0);
    if (flags & wxPLOTTER_ENTRY_CAPTION)
    {
        entry.m_caption = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                           wxDefaultSize, 0, "staticText");
        auto* box = new wxBoxSizer(wxVERTICAL);
        box->Add(window, 1, wxEXPAND);
        box->Add(entry.m_caption, 0, wxALIGN_CENTER_HORIZONTAL);
        m_grid->Add(box, 1, wxEXPAND);
    }
    else
        m_grid->Add(window, 1, wxEXPAND);
    window->SetContainer(this);
    m_grid->AddGrowableRow(row);
    m_entries.push_back(entry);
    Layout();
    return entry;
}

wxSize wxPlotterContainer::GetPlotAreaSize() const
{
    wxSize size = GetClientSize();
    if (m_scrollBar)
        size.y -= m_scrollBar->GetSize().y;
    return size;
}

void wxPlotterContainer::UpdateScrollBar(wxPlotterWindow* window)
{
    if (!m_scrollBar || m_updating)
        return;
    const wxPlotterScrollState s = window->GetModel().GetScrollState();
    m_scrollBar->SetScrollbar(s.m_position, s.m_thumb, s.m_range, s.m_page);
    m_updating = true;
    const unsigned start = window->GetStartIndex();
    for (const wxPlotterEntry& e : m_entries)
    {
        wxPlotterWindow* other = e.m_window;
        // Plots too short for the index stay where they are: with start 100, a plot of 100 points
        // ends at index 99 and is skipped.
        if (other == window || other->GetStartIndex() == start ||
            other->GetModel().GetPointCount() <= start)
            continue;
        other->ClearFlags(wxPLOTTER_FOLLOW);
        other->SetStartIndex(start);
        other->Redraw(wxPLOTTER_REDRAW_ALL);
    }
    m_updating = false;
}

void wxPlotterContainer::OnScroll(wxScrollEvent& event)
{
    // Scroll events climb from child windows too; those of other bars are passed on.
    if (event.GetEventObject() != m_scrollBar)
    {
        event.Skip();
        return;
    }
    const int position = event.GetPosition();
    if (position < 0)
        return;
    const unsigned p = unsigned(position);
    // Each Redraw below calls UpdateScrollBar; the flag makes it return, so the bar is not set
    // again while the plots are still moving.
    m_updating = true;
    for (const wxPlotterEntry& e : m_entries)
    {
        wxPlotterWindow* w = e.m_window;
        if (w->GetStartIndex() == p || w->GetModel().GetPointCount() <= p)
            continue;
        w->ClearFlags(wxPLOTTER_FOLLOW);
        w->SetStartIndex(p);
        w->Redraw(wxPLOTTER_REDRAW_ALL);
    }
    m_updating = false;
}
