// The strip above the time plot: what is plotted and how many points, repainted twice a
// second. Its texts come from the application's own catalogue (no locale of its own).
#pragma once

#include <wx/timer.h>
#include <wx/window.h>

class wxPlotterSource;

namespace yrk
{

class JVPlugApp;

class wxPlotInfos : public wxWindow
{
public:
    static constexpr int RefreshMs = 500;

    wxPlotInfos(wxWindow* frame, JVPlugApp& app, const wxPlotterSource& source);
    ~wxPlotInfos() override;

    // The two lines as painted.
    wxString GetLine1() const;
    wxString GetLine2() const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnTimer(wxTimerEvent& event);

    JVPlugApp& m_app;
    const wxPlotterSource& m_source;
    wxTimer m_timer;
};

} // namespace yrk
