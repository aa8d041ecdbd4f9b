// The time plot's plot window: the plotting library's window with the value hint as a child,
// the keypad keys for label spacing and tick distance, and its settings kept in the plug-in's
// configuration ("visuals" and "parameters").
#pragma once

#include "plugins/addon_chart/core/wxplotsettings.h"
#include "plugins/plotter/wxplotterwindow.h"

class wxPlotHint;

namespace yrk
{

class wxPlotWindow : public wxPlotterWindow
{
public:
    wxPlotWindow(wxWindow* container, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0);

    wxPlotHint* GetHint() const { return m_hint; }

    // The window's present look and parameters, and back.
    wxPlotSettings GetSettings() const;
    void ApplySettings(const wxPlotSettings& settings);
    // Appends "visuals" and "parameters" to the node.
    void Save(tinyxml2::XMLElement* node) const;
    // Reads them from under the node; what is missing or not in good form stays as it is.
    void Load(const tinyxml2::XMLElement* node);

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    wxPlotHint* m_hint = nullptr;
};

} // namespace yrk
