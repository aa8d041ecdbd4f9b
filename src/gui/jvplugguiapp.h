// The wxApp half of a plug-in program: the toolkit's application object that carries JVPlugApp,
// polls the controller link from a timer, shows the message boxes and ends the main loop (once
// no box or dialog of its own runs a loop of its own).
#pragma once

#include <wx/app.h>
#include <wx/timer.h>

#include "src/plugin/jvplugin.h"

namespace yrk
{

class JVPlugGuiApp : public wxApp, public JVPlugApp
{
public:
    // How often the controller link is looked at while the program waits for events.
    static constexpr int PollIntervalMs = 10;

    JVPlugGuiApp();

    // The command line, the toolkit's image handlers, then the plug-in start-up. A program's
    // OnInit calls it with its untranslated title and ends at once when it returns false.
    bool Init(const wxString& title) override;
    int OnExit() override;

protected:
    void ShowMessageBox(const wxString& message, const wxString& caption,
                        JVPlugMessageIcon icon) override;
    void RequestExit() override;

private:
    void OnPollTimer(wxTimerEvent& event);

    wxTimer m_pollTimer;
};

} // namespace yrk
