// The numeric display's value list: one owner-drawn entry per shown request, each with its own
// font and text colour, the name and the newest value (or a line per value of a list), and a
// menu on the right mouse button for the entry under the pointer.
#pragma once

#include <vector>

#include <wx/vlbox.h>

#include "plugins/addon_readout/values/jvdisplayentry.h"
#include "plugins/addon_readout/values/jvdisplaysettings.h"

namespace yrk
{

class JVDisplayFrame;

class JVDisplayRqList : public wxVListBox
{
public:
    static constexpr int ID_CHANGE_FONT = 6003;
    static constexpr int ID_CHANGE_COLOUR = 6004;
    static constexpr int ID_CHANGE_BACKGROUND = 6005;
    static constexpr int ID_REMOVE_THIS = 6008;

    explicit JVDisplayRqList(JVDisplayFrame* frame);

    // Label and heights in the entry's font.
    void MeasureEntry(DisplayEntry& entry) const;
    // Appends them (unset colours and fonts take the list's, else black and the normal font);
    // the index of the last entry, -1 when the list is empty.
    int AddEntries(const std::vector<DisplayEntry>& entries);
    void RemoveEntries(const std::vector<JVRq>& pairs);
    void KeepEntries(const std::vector<JVRq>& requests);
    // A stored "request_display" on entry index; what it lacks keeps the entry's own.
    void ApplyStoredDisplay(size_t index, const JVStoredDisplay& stored);
    // First columns from the plug-in's request list.
    void UpdateColumns();
    void TakeRow(const double* row, size_t rowLength);
    void ClearValues();
    void SetAllFonts();
    void SetAllColours();
    // "Change font", "Change font color" and "Remove this value" for the selected entry;
    // nothing without one.
    void OnEntryCommand(int id);

    // What the entry shows: one text per value, as drawn.
    std::vector<wxString> GetValueTexts(const DisplayEntry& entry) const;
    const std::vector<DisplayEntry>& GetEntries() const { return m_entries; }
    const wxFont& GetListFont() const { return m_font; }
    const wxColour& GetListColour() const { return m_textColour; }
    // Every entry's area is measured again and the list repainted.
    void Relayout();

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;

private:
    void OnRightDown(wxMouseEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    DisplayEntry* Selected();

    std::vector<DisplayEntry> m_entries;
    JVDisplayFrame* m_frame;
    // For new entries; unset until the user chooses one.
    wxFont m_font;
    wxColour m_textColour;
};

} // namespace yrk
