/*
 * Shows one line of text in a child window that fits itself to the text. SetText measures with the
 * font chosen in the constructor and OnPaint draws with the same one, so the box and its text
 * agree. Mouse events are sent on to the parent.
 */
#include "plugins/plotter/wxplotterhint.h"

#include <wx/dcclient.h>

wxPlotHint::wxPlotHint(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel")
{
    wxFont font = GetFont();
    font.SetFamily(wxFONTFAMILY_MODERN);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    SetFont(font);
    // OnPaint fills the whole area itself; with the empty erase handler nothing is cleared
    // beforehand, which avoids flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &wxPlotHint::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &wxPlotHint::OnEraseBackground, this);
    const wxEventTypeTag<wxMouseEvent> kinds[] = {
        wxEVT_LEFT_DOWN,    wxEVT_LEFT_UP,       wxEVT_LEFT_DCLICK,  wxEVT_MIDDLE_DOWN,
        wxEVT_MIDDLE_UP,    wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN,   wxEVT_RIGHT_UP,
        wxEVT_RIGHT_DCLICK, wxEVT_MOTION,        wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,
        wxEVT_MOUSEWHEEL};
    for (const auto& kind : kinds)
        Bind(kind, &wxPlotHint::OnMouse, this);
}

void wxPlotHint::SetText(const wxString& text)
{
    if (text == m_text)
        return;
    int w = 0, h = 0;
    GetTextExtent(text, &w, &h);
    // The 4 pixels are the margin of 2 on each side that OnPaint leaves: text of 50 by 12 makes a
    // box of 54 by 16.
    SetSize(w + 4, h + 4);
    m_text = text;
    ++m_changes;
    Refresh();
}

void wxPlotHint::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(wxColour(255, 255, 225)));
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const wxSize size = GetClientSize();
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetFont(GetFont());
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(m_text, 2, 2);
}

void wxPlotHint::OnMouse(wxMouseEvent& event)
{
    // The hint sits on the plot: what the mouse does over it, the plot sees, in the plot's
    // client coordinates.
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    wxMouseEvent forwarded(event);
    // Going through screen coordinates adds the hint's own offset: at (30, 20) in the parent, a
    // point (5, 5) becomes (35, 25).
    forwarded.SetPosition(parent->ScreenToClient(ClientToScreen(event.GetPosition())));
    forwarded.SetEventObject(parent);
    forwarded.SetId(parent->GetId());
    parent->GetEventHandler()->ProcessEvent(forwarded);
}
