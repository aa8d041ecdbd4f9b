// The panel around one or more plot windows: their rotated axis captions on the left, captions
// below, and one horizontal scroll bar that pages through the points of all of them.
#pragma once

#include <vector>

#include <wx/control.h>
#include <wx/panel.h>

class wxBoxSizer;
class wxFlexGridSizer;
class wxScrollBar;
class wxScrollEvent;
class wxStaticText;
class wxPlotterWindow;

// An axis caption that reads upwards.
class wxPlotterLabelY : public wxControl
{
public:
    wxPlotterLabelY(wxWindow* parent, const wxString& label);
    void SetLabel(const wxString& label) override;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
};

struct wxPlotterEntry
{
    wxPlotterWindow* m_window = nullptr;
    wxStaticText* m_caption = nullptr;
    wxPlotterLabelY* m_label = nullptr;
};

// Flags of AddPlot.
enum
{
    wxPLOTTER_ENTRY_LABEL = 1,
    wxPLOTTER_ENTRY_CAPTION = 2
};

class wxPlotterContainer : public wxPanel
{
public:
    explicit wxPlotterContainer(wxWindow* parent);

    void AddScrollBar();
    // Without a window one is made in the container. The entry is a copy: later entries move
    // the container's own.
    wxPlotterEntry AddPlot(int flags, wxPlotterWindow* window = nullptr);
    // The client size less the scroll bar.
    wxSize GetPlotAreaSize() const;
    // The bar follows the window; the container's other plots take its start index.
    void UpdateScrollBar(wxPlotterWindow* window);

    const std::vector<wxPlotterEntry>& GetEntries() const { return m_entries; }
    wxScrollBar* GetScrollBar() const { return m_scrollBar; }

private:
    void OnScroll(wxScrollEvent& event);

    std::vector<wxPlotterEntry> m_entries;
    wxScrollBar* m_scrollBar = nullptr;
    wxFlexGridSizer* m_grid = nullptr;
    wxBoxSizer* m_outer = nullptr;
    bool m_updating = false;
};
