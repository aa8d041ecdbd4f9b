// The floating value hint over a plot: a small light-yellow box with one line of fixed-pitch
// bold text. It never takes the mouse from the plot under it.
#pragma once

#include <wx/window.h>

class wxPlotHint : public wxWindow
{
public:
    explicit wxPlotHint(wxWindow* parent);

    // Nothing when the text is unchanged; otherwise the hint takes the text's size plus 4
    // pixels each way and is repainted.
    void SetText(const wxString& text);
    const wxString& GetText() const { return m_text; }
    // How often SetText changed the text (for the test notes: the same text twice resizes and
    // repaints nothing).
    unsigned GetChangeCount() const { return m_changes; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnMouse(wxMouseEvent& event);

    wxString m_text;
    unsigned m_changes = 0;
};
