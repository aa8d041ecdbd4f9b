// "Recent log messages": every log entry since the program started (until the user clears it),
// colour-coded by level and word-wrapped to the window's width.
#pragma once

#include <wx/dialog.h>
#include <wx/vlbox.h>

#include <deque>
#include <vector>

namespace yrk
{

struct JVLogEntry
{
    wxString text;
    int level = 0;
    // Lengths of the display lines except the last, as last measured.
    std::vector<size_t> lines;
};

class JVLogList : public wxVListBox
{
public:
    JVLogList(wxWindow* parent, std::deque<JVLogEntry>& entries);

    int GetCharWidth() const { return m_charWidth; }
    int GetCharHeight() const { return m_charHeight; }

    static wxColour Background(int level);
    static wxColour Foreground(int level);

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawSeparator(wxDC& dc, wxRect& rect, size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;

private:
    std::deque<JVLogEntry>& m_entries;
    wxFont m_font;
    int m_charWidth = 8;
    int m_charHeight = 14;
};

class JVLogWnd : public wxDialog
{
public:
    explicit JVLogWnd(wxWindow* parent);

    void AddEntry(int level, const wxString& text);
    void Clear();

    const std::deque<JVLogEntry>& GetEntries() const { return m_entries; }
    JVLogList* GetList() const { return m_list; }

    static constexpr int ClearId = 1001;
    // The window keeps the newest entries; older ones go first.
    static constexpr size_t MaxEntries = 10000;

private:
    void OnClear(wxCommandEvent& event);

    std::deque<JVLogEntry> m_entries;
    JVLogList* m_list;
};

} // namespace yrk
