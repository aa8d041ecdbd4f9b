// A panel with a clickable header line that shows or hides the window below it (the start
// page's plug-in panel).
#pragma once

#include <wx/panel.h>

namespace yrk
{

class JVExpander : public wxPanel
{
public:
    JVExpander(wxWindow* parent, wxWindowID id = wxID_ANY);

    void SetPanel(wxWindow* panel);
    void SetExpanded(bool expanded);
    bool IsExpanded() const { return m_expanded; }
    int GetHeaderHeight() const { return m_headerHeight; }
    // The header's text as it is painted.
    wxString GetHeaderText() const;

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxWindow* m_panel = nullptr;
    bool m_expanded = true;
    int m_headerHeight = 0;
};

} // namespace yrk
