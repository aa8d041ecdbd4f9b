/*
 * Keeps the recent log entries and draws them as wrapped, coloured rows in a dialog. JVLogWnd adds
 * and removes entries, while JVLogList works on the same deque by reference, so its item count
 * must be set again after each change. Measuring a row stores its line lengths in the entry, and
 * drawing reads them from there, so a row has to be measured before it is drawn.
 */
#include "controller/app/gui/log/jvlogwnd.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "controller/app/core/startup/jvlogwrap.h"

namespace yrk
{

namespace
{
// A newline at the end of a display line is drawn as a blank.
wxString Shown(const wxString& piece)
{
    if (!piece.empty() && piece.Last() == '\n')
    {
        return piece.Left(piece.length() - 1) + " ";
    }
    return piece;
}
} // namespace

JVLogList::JVLogList(wxWindow* parent, std::deque<JVLogEntry>& entries)
    : wxVListBox(parent, wxID_ANY, wxDefaultPosition, wxSize(640, 480), wxBORDER_SUNKEN,
                 "wxVListBox"),
      m_entries(entries), m_font(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE))
{
    wxClientDC dc(this);
    dc.SetFont(m_font);
    // The font is fixed-pitch, so one character width is enough to work out how many fit on a
    // line.
    m_charWidth = dc.GetCharWidth();
    m_charHeight = dc.GetCharHeight();
    SetItemCount(0);
}

wxColour JVLogList::Background(int level)
{
    switch (level)
    {
    case 0:
        return wxColour(255, 175, 0);
    case 1:
        return wxColour(255, 250, 0);
    case 2:
        return wxColour(0, 225, 255);
    // The box variants and debug entries (levels 3 to 5) share this pale background and the grey
    // text.
    default:
        return wxColour(255, 225, 255);
    }
}

wxColour JVLogList::Foreground(int level)
{
    return (level >= 0 && level <= 2) ? wxColour(0, 0, 0) : wxColour(70, 70, 70);
}

wxCoord JVLogList::OnMeasureItem(size_t n) const
{
    if (n >= m_entries.size())
    {
        return m_charHeight + 4;
    }
    JVLogEntry& entry = m_entries[n];
    const JVLogWrap wrap =
        WrapLogText(entry.text, LogCharsPerLine(GetClientSize().x, m_charWidth), m_charHeight);
    // Kept for OnDrawItem, so that it breaks the text exactly where the height was reckoned.
    entry.lines = wrap.lengths;
    return wrap.height;
}

void JVLogList::OnDrawBackground(wxDC&, const wxRect&, size_t) const
{
    // OnDrawItem fills the whole item itself.
}

void JVLogList::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    if (n >= m_entries.size())
    {
        return;
    }
    const JVLogEntry& entry = m_entries[n];
    const bool selected = IsSelected(n);
    const wxColour back = selected ? Foreground(entry.level) : Background(entry.level);
    const wxColour fore = selected ? Background(entry.level) : Foreground(entry.level);
    dc.SetBrush(wxBrush(back));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
    dc.SetTextForeground(fore);
    dc.SetFont(m_font);
    int y = 2;
    size_t pos = 0;
    // The lengths cover all display lines but the last, which is drawn after the loop as the rest
    // of the text. With 25 characters and lengths 10 and 10, the pieces start at 0, 10 and 20; at
    // a character height of 16 they sit at y 2, 20 and 38.
    for (size_t length : entry.lines)
    {
        dc.DrawText(Shown(entry.text.Mid(pos, length)), rect.x + 5, rect.y + y);
        pos += length;
        y += m_charHeight + 2;
    }
    dc.DrawText(Shown(entry.text.Mid(pos)), rect.x + 5, rect.y + y);
}

void JVLogList::OnDrawSeparator(wxDC& dc, wxRect& rect, size_t n) const
{
    if (n == 0)
    {
        return;
    }
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SHORT_DASH));
    dc.DrawLine(rect.x + 5, rect.y, rect.x + rect.width - 5, rect.y);
    // Moves the item's area below the dashed line, as OnDrawItem fills its rectangle afterwards
    // and would paint over it.
    rect.y += 1;
}

// ---------------------------------------------------------------------------

JVLogWnd::JVLogWnd(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Recent log messages"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxRESIZE_BORDER, "dialog")
{
    m_list = new JVLogList(this, m_entries);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ClearId, _("Clear log")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_OK, _("Ok")), 0, wxALL, 5);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_list, 1, wxEXPAND | wxALL, 5);
    top->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &JVLogWnd::OnClear, this, ClearId);
}

void JVLogWnd::AddEntry(int level, const wxString& text)
{
    const size_t oldCount = m_entries.size();
    JVLogEntry entry;
    entry.text = text;
    entry.level = level;
    m_entries.push_back(std::move(entry));
    // Whatever floods the log (a peer that sends thousands of refused values) cannot make it
    // grow without end.
    size_t first = m_list->GetVisibleRowsBegin();
    if (m_entries.size() > MaxEntries)
    {
        m_entries.pop_front();
        // Dropping the oldest entry moves each row up by one: the text at row 7 is now at row 6,
        // and a reader who has scrolled back keeps the same text at the top.
        first = first > 0 ? first - 1 : 0;
    }
    // The view follows new entries only while the last one was in view.
    const bool lastVisible = m_list->GetVisibleRowsEnd() >= oldCount;
    m_list->SetItemCount(m_entries.size());
    // At the limit the count stays the same while the rows hold other texts, so the redraw is
    // asked for explicitly.
    m_list->RefreshAll();
    if (lastVisible)
    {
        m_list->ScrollToRow(m_entries.size() - 1);
    }
    else
    {
        m_list->ScrollToRow(first);
    }
}

void JVLogWnd::Clear()
{
    // The count goes to 0 before the entries do, so the list has no rows left that point at
    // removed entries.
    m_list->SetItemCount(0);
    m_list->Refresh();
    m_entries.clear();
}

void JVLogWnd::OnClear(wxCommandEvent&)
{
    Clear();
}

} // namespace yrk
