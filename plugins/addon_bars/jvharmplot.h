// The harmonics chart's plot window: the plotting library's window with the value hint, which
// fits the bars to its width whenever its size changes.
#pragma once

#include "plugins/plotter/wxplotterwindow.h"

class wxPlotHint;

namespace yrk
{

class JVHarmSource;

class JVHarmPlot : public wxPlotterWindow
{
public:
    JVHarmPlot(wxWindow* container, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0);

    wxPlotHint* GetHint() const { return m_hint; }
    void SetHarmSource(JVHarmSource* source);

protected:
    void OnSizeChanged(wxSizeEvent& event) override;

private:
    wxPlotHint* m_hint = nullptr;
    JVHarmSource* m_harmSource = nullptr;
};

} // namespace yrk
