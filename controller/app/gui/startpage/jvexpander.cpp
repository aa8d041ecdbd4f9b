#include "controller/app/gui/startpage/jvexpander.h"

#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include "controller/app/gui/startpage/jvwindowplace.h"

namespace yrk
{

JVExpander::JVExpander(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE, "panel")
{
    SetBackgroundColour(wxColour(113, 154, 214));
    SetCursor(wxCursor(wxCURSOR_HAND));
    int w = 0, h = 0;
    GetTextExtent("Gg", &w, &h);
    m_headerHeight = h + 4;
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->AddSpacer(m_headerHeight);
    SetSizer(box);
    Bind(wxEVT_LEFT_DOWN, &JVExpander::OnLeftDown, this);
    Bind(wxEVT_PAINT, &JVExpander::OnPaint, this);
    Bind(wxEVT_SIZE, &JVExpander::OnSize, this);
}

void JVExpander::SetPanel(wxWindow* panel)
{
    GetSizer()->Add(panel, 1, wxEXPAND);
    GetSizer()->Show(panel, m_expanded);
    m_panel = panel;
    Layout();
}

void JVExpander::SetExpanded(bool expanded)
{
    if (expanded != m_expanded)
    {
        m_expanded = expanded;
        if (m_panel)
        {
            GetSizer()->Show(m_panel, expanded);
        }
        Layout();
        // The window around it gives the room back (or takes it).
        for (wxWindow* w = GetParent(); w; w = w->GetParent())
        {
            if (w->IsShown())
            {
                if (wxSizer* sizer = w->GetSizer())
                {
                    sizer->FitInside(w);
                }
                w->Layout();
                break;
            }
        }
        // The window's minimum follows: a collapsed panel lets it be as small as a project
        // saved it, and an expanded one makes a smaller window grow (within the screen) so
        // that the panel is not squeezed.
        if (auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this));
            top && top->GetSizer())
            JVFitToContents(*top);
    }
    Refresh();
}

wxString JVExpander::GetHeaderText() const
{
    return m_expanded ? _("Collapse plugin panel") : _("Expand plugin panel");
}

void JVExpander::OnLeftDown(wxMouseEvent& event)
{
    if (event.GetY() < m_headerHeight)
    {
        SetExpanded(!m_expanded);
    }
}

void JVExpander::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, GetClientSize().x, m_headerHeight);
    dc.SetFont(GetFont());
    dc.SetTextForeground(*wxWHITE);
    dc.DrawText(GetHeaderText(), 2, 2);
}

void JVExpander::OnSize(wxSizeEvent& event)
{
    Layout();
    event.Skip();
}

} // namespace yrk
