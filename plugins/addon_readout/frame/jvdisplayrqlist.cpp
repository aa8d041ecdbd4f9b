/*
 * Shows the entries in a wxVListBox, which asks for heights and drawing on demand, so the entries
 * here are the only data behind the rows. The JVDisplay functions decide how entries change; the
 * methods here add measuring, the item count and the repaint. Heights are kept in each entry and
 * have to be measured again whenever its font, its request or its number of values changes. Menu
 * commands act on the selected entry, and a removal is only requested here: the entry leaves later
 * through RemoveEntries.
 */
#include "plugins/addon_readout/frame/jvdisplayrqlist.h"

#include <wx/dc.h>
#include <wx/intl.h>
#include <wx/menu.h>

#include "plugins/addon_readout/frame/jvdisplayframe.h"
#include "plugins/shared/frame/jvsharedpluginframe.h"
#include "plugins/shared/testdoor/jvplugtestdoor.h"
#include "plugins/shared/testdoor/jvplugtestlines.h"
#include "src/plugin/jvplugin.h"

namespace yrk
{

JVDisplayRqList::JVDisplayRqList(JVDisplayFrame* frame)
    : wxVListBox(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "wxVListBox"), m_frame(frame)
{
    SetMargins(5, 10);
    SetItemCount(0);
    Bind(wxEVT_RIGHT_DOWN, &JVDisplayRqList::OnRightDown, this);
    // Only these three are handled here. ID_CHANGE_BACKGROUND is left unbound, so that command
    // travels up to the frame, where the same number, 6005, is ID_BACKGROUND and recolours the
    // whole display.
    for (int id : {ID_CHANGE_FONT, ID_CHANGE_COLOUR, ID_REMOVE_THIS})
        Bind(wxEVT_MENU, &JVDisplayRqList::OnMenuCommand, this, id);
}

// The value count must be final before this call, as the item height is worked out from it. The
// label is built anew each time because a cut changes the request it is taken from.
void JVDisplayRqList::MeasureEntry(DisplayEntry& entry) const
{
    entry.m_label = JVDisplayLabel(entry.m_rq);
    int width = 0, height = 0;
    const wxFont font = entry.m_font.IsOk() ? entry.m_font : *wxNORMAL_FONT;
    GetTextExtent(entry.m_label, &width, &height, nullptr, nullptr, &font);
    entry.m_lineHeight = height;
    entry.m_itemHeight = JVDisplayItemHeight(entry.m_values.size(), height);
}

int JVDisplayRqList::AddEntries(const std::vector<DisplayEntry>& entries)
{
    // Works on a copy, since the defaults, values and measures are filled in before the entry is
    // stored.
    for (DisplayEntry e : entries)
    {
        if (!e.m_colour.IsOk())
            e.m_colour = m_textColour.IsOk() ? m_textColour : *wxBLACK;
        if (!e.m_font.IsOk())
            e.m_font = m_font.IsOk() ? m_font : *wxNORMAL_FONT;
        // Comes before MeasureEntry, which needs the number of values; they stand at 0 until a row
        // is taken.
        e.m_values.assign(JVDisplayValueCount(e.m_rq), 0.0);
        e.m_keep = true;
        MeasureEntry(e);
        m_entries.push_back(e);
    }
    SetItemCount(m_entries.size());
    RefreshAll();
    return m_entries.empty() ? -1 : int(m_entries.size()) - 1;
}

void JVDisplayRqList::RemoveEntries(const std::vector<JVRq>& pairs)
{
    // Only entries whose request was cut come back from the removal; the others keep their label
    // and height.
    for (size_t i : JVDisplayRemove(m_entries, pairs))
        MeasureEntry(m_entries[i]);
    // The cast keeps the comparison signed: wxNOT_FOUND is -1 and would turn into a huge number
    // against an unsigned size. With 3 entries left, selection 3 is dropped.
    if (GetSelection() >= int(m_entries.size()))
        SetSelection(wxNOT_FOUND);
    SetItemCount(m_entries.size());
    RefreshAll();
}

// No measuring here, because the entries that stay are unchanged.
void JVDisplayRqList::KeepEntries(const std::vector<JVRq>& requests)
{
    JVDisplayKeep(m_entries, requests);
    if (GetSelection() >= int(m_entries.size()))
        SetSelection(wxNOT_FOUND);
    SetItemCount(m_entries.size());
    RefreshAll();
}

void JVDisplayRqList::ApplyStoredDisplay(size_t index, const JVStoredDisplay& stored)
{
    if (index >= m_entries.size())
        return;
    DisplayEntry& e = m_entries[index];
    // The entry's own font and colour are passed as the fallback, where the frame passes the
    // list's for entries still being made.
    JVApplyStoredDisplay(stored, e.m_font, e.m_colour, e);
    if (!e.m_colour.IsOk())
        e.m_colour = *wxBLACK;
    MeasureEntry(e);
    RefreshAll();
}

// Has to run after a change to the entries or to the plug-in's requests and before the next
// TakeRow or drawing, as both find their columns through the result.
void JVDisplayRqList::UpdateColumns()
{
    JVDisplayUpdateColumns(m_entries, m_frame->GetApp().GetRequests());
}

// Changes the values only; the caller repaints with RefreshAll.
void JVDisplayRqList::TakeRow(const double* row, size_t rowLength)
{
    JVDisplayTakeRow(m_entries, row, rowLength);
}

void JVDisplayRqList::ClearValues()
{
    JVDisplayClearValues(m_entries);
}

void JVDisplayRqList::Relayout()
{
    for (DisplayEntry& e : m_entries)
        MeasureEntry(e);
    SetItemCount(m_entries.size());
    RefreshAll();
}

std::vector<wxString> JVDisplayRqList::GetValueTexts(const DisplayEntry& entry) const
{
    std::vector<JVPlugColumn>& columns = m_frame->GetApp().GetColumns();
    std::vector<wxString> texts;
    for (size_t i = 0; i < entry.m_values.size(); ++i)
    {
        // For first column -1 the cast wraps round, but the sum is used only after the check for
        // >= 0. With first column 4, three values and 6 columns, the third value would be column
        // 6: it gets no formatter and shows as "----".
        const size_t column = size_t(entry.m_firstColumn) + i;
        VXMDataFormatter* formatter = entry.m_firstColumn >= 0 && column < columns.size()
                                          ? &columns[column].m_formatter
                                          : nullptr;
        texts.push_back(JVDisplayValueText(formatter, entry.m_values[i]));
    }
    return texts;
}

// Relies on AddEntries having given each entry a valid font and colour. With fewer than two values
// the label and the value share one line.
void JVDisplayRqList::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    if (n >= m_entries.size())
        return;
    const DisplayEntry& e = m_entries[n];
    dc.SetFont(e.m_font);
    dc.SetTextForeground(e.m_colour);
    const std::vector<wxString> texts = GetValueTexts(e);
    if (texts.size() < 2)
    {
        dc.DrawText(e.m_label + (texts.empty() ? wxString() : texts[0]), rect.x, rect.y);
        return;
    }
    dc.DrawText(e.m_label, rect.x, rect.y);
    // The lines fill the measured height exactly: with a line height of 16 and three values they
    // start 21, 37 and 53 below the top, and the last ends at 69, the item height.
    for (size_t i = 0; i < texts.size(); ++i)
        dc.DrawText(texts[i], 10, rect.y + e.m_lineHeight + 5 + int(i) * e.m_lineHeight);
}

// Entries are erased before SetItemCount lowers the count, so an index past the end is answered
// with 0 instead of being read.
wxCoord JVDisplayRqList::OnMeasureItem(size_t n) const
{
    return n < m_entries.size() ? m_entries[n].m_itemHeight : 0;
}

void JVDisplayRqList::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const
{
    if (n >= m_entries.size())
        return;
    // A selected entry looks like any other: the list shows values, not a choice.
    dc.SetBrush(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    // Without this the rectangle would get an outline in the current pen.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
}

void JVDisplayRqList::OnRightDown(wxMouseEvent& event)
{
    // The entry under the pointer is the one the menu acts on.
    const int n = VirtualHitTest(event.GetPosition().y);
    // A click below the last entry clears the selection, so the entry commands then do nothing.
    SetSelection(n >= 0 && size_t(n) < m_entries.size() ? n : wxNOT_FOUND);
    wxMenu menu;
    menu.Append(JVSharedPluginFrame::ID_REQUEST_VALUE, _("Request value"));
    menu.AppendSeparator();
    menu.Append(ID_CHANGE_BACKGROUND, _("Change background"));
    menu.Append(ID_REMOVE_THIS, _("Remove this value"));
    menu.Append(ID_CHANGE_FONT, _("Change font"));
    menu.Append(ID_CHANGE_COLOUR, _("Change font color"));
    JVPluginPopupMenu(this, &menu, event.GetPosition());
}

// The event is not skipped, so it ends here. Passed on, it would reach the frame's OnMenu, which
// would run the same entry command a second time.
void JVDisplayRqList::OnMenuCommand(wxCommandEvent& event)
{
    OnEntryCommand(event.GetId());
}

// The pointer leads into m_entries and is valid only until entries are added or removed.
DisplayEntry* JVDisplayRqList::Selected()
{
    const int n = GetSelection();
    return n >= 0 && size_t(n) < m_entries.size() ? &m_entries[size_t(n)] : nullptr;
}

void JVDisplayRqList::OnEntryCommand(int id)
{
    DisplayEntry* entry = Selected();
    if (!entry)
        return;
    if (id == ID_CHANGE_FONT)
    {
        wxFont font;
        if (!JVPluginChooseFont(this, entry->m_font, &font))
            return;
        entry->m_font = font;
        // The choice also becomes the default for entries added later; the other present entries
        // keep their fonts.
        m_font = font;
        MeasureEntry(*entry);
    }
    else if (id == ID_CHANGE_COLOUR)
    {
        wxColour colour;
        if (!JVPluginChooseColour(this, entry->m_colour, &colour))
            return;
        entry->m_colour = colour;
        m_textColour = colour;
        MeasureEntry(*entry);
    }
    else if (id == ID_REMOVE_THIS)
    {
        // The entry goes when the controller's removal arrives.
        m_frame->GetApp().SendRemoveRequests(entry->m_rq);
        return;
    }
    else
        return;
    RefreshAll();
}

// Replaces fonts chosen for single entries as well, and all are measured again because the line
// height depends on the font. Cancelling changes nothing.
void JVDisplayRqList::SetAllFonts()
{
    wxFont font;
    if (!JVPluginChooseFont(this, m_font, &font))
        return;
    m_font = font;
    for (DisplayEntry& e : m_entries)
        e.m_font = font;
    Relayout();
}

void JVDisplayRqList::SetAllColours()
{
    wxColour colour;
    if (!JVPluginChooseColour(this, m_textColour, &colour))
        return;
    m_textColour = colour;
    for (DisplayEntry& e : m_entries)
        e.m_colour = colour;
    Relayout();
}

} // namespace yrk
