#include "controller/app/gui/log/jvmsgbubble.h"

#include <wx/gauge.h>
#include <wx/html/htmlwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "src/threads/jvevent.h"

namespace yrk
{

wxString JVMsgBubble::Picture(int level)
{
    switch (level)
    {
    case 0:
        return "memory:error.png";
    case 1:
        return "memory:warning.png";
    case 2:
        return "memory:message.png";
    default:
        return wxString();
    }
}

wxString JVMsgBubble::Page(int level, const wxString& text, const wxColour& c)
{
    const unsigned long rgb = c.Red() * 65536ul + c.Green() * 256ul + c.Blue();
    return wxString::Format(
        "<html><body bgcolor=\"#%lx\"><table><tr><td valign=top><img src=\"%s\"></td>"
        "<td>%s</td></tr></table></body></html>",
        rgb, Picture(level), text);
}

JVMsgBubble::JVMsgBubble(wxWindow* parent, int level, const wxString& text)
    : wxMiniFrame(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(Width, 1),
                  wxBORDER_SIMPLE, "frame"),
      m_text(text), m_timer(this)
{
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    m_html = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO,
                              "htmlWindow");
    m_html->SetPage(Page(level, text, face));
    m_gauge = new wxGauge(this, wxID_ANY, DisplayMs, wxDefaultPosition, wxSize(10, -1),
                          wxGA_VERTICAL, wxDefaultValidator, "gauge");
    auto* box = new wxBoxSizer(wxHORIZONTAL);
    box->Add(m_gauge, 0, wxEXPAND | wxLEFT | wxTOP | wxBOTTOM, 5);
    box->Add(m_html, 1, wxEXPAND);
    SetSizer(box);
    // A window of height 0 is refused by some window managers; the bubble opens from one pixel.
    SetSize(Width, 1);
    m_html->SetSize(15, 0, 285, 100);
    m_gauge->SetSize(5, 5, 10, 90);
    m_gauge->SetBackgroundColour(face);
    SetBackgroundColour(face);
    m_gauge->SetValue(DisplayMs);
    Bind(wxEVT_SIZE, &JVMsgBubble::OnSize, this);
    Bind(wxEVT_TIMER, &JVMsgBubble::OnTimer, this);
    Bind(wxEVT_CLOSE_WINDOW, &JVMsgBubble::OnClose, this);
    m_timer.Start(TickMs);
    Show();
}

JVMsgBubble::~JVMsgBubble()
{
    m_timer.Stop();
}

void JVMsgBubble::OnSize(wxSizeEvent& event)
{
    // While the bubble opens, its page and gauge keep their full size and the frame shows a
    // part of them: laid out to the few pixels of an opening step, the page's scroll bar would
    // get less than its least height, which GTK reports as a critical fault at every step.
    if (m_height >= FullHeight)
        event.Skip();
}

void JVMsgBubble::OnTimer(wxTimerEvent&)
{
    Tick();
}

void JVMsgBubble::Tick()
{
    if (m_height < FullHeight)
    {
        const int old = m_height;
        m_height = std::min(FullHeight, m_height + 10);
        const wxRect r = GetRect();
        // The bottom edge stays where it is.
        const int oldShown = std::max(old, 1);
        SetSize(r.x, r.y + oldShown - m_height, Width, m_height);
        Refresh();
        Update();
        if (m_height == FullHeight)
        {
            Layout();
        }
    }
    if (GetScreenRect().Contains(wxGetMousePosition()))
    {
        m_remaining = std::min(DisplayMs, m_remaining + TickMs);
    }
    else
    {
        m_remaining -= TickMs;
    }
    m_gauge->SetValue(std::max(0, m_remaining));
    if (m_remaining < 0)
    {
        Expire();
    }
}

void JVMsgBubble::OnClose(wxCloseEvent&)
{
    // A window manager's close request ends the bubble as its time does: the parent keeps a list
    // of its bubbles and destroys them, so the bubble must not destroy itself behind its back.
    Expire();
}

void JVMsgBubble::Expire()
{
    if (m_expired)
    {
        return;
    }
    m_expired = true;
    m_timer.Stop();
    Hide();
    JVEvent expired(JVEVT_BUBBLE_EXPIRED);
    expired.SetId(0);
    expired.SetEventObject(this);
    expired.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    if (GetParent())
    {
        wxPostEvent(GetParent(), expired);
    }
}

} // namespace yrk
