#include "src/gui/jvplugguiapp.h"

#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/sysopt.h>

#include "src/gui/jvmodalloops.h"

namespace yrk
{

JVPlugGuiApp::JVPlugGuiApp() : m_pollTimer(this)
{
    Bind(wxEVT_TIMER, &JVPlugGuiApp::OnPollTimer, this, m_pollTimer.GetId());
}

bool JVPlugGuiApp::Init(const wxString& title)
{
    std::vector<wxString> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    SetArguments(args);
    SetEventTarget(this);
    // Every modal loop the program runs is known, so that a close can end the one that is open.
    JVModalLoops::Install();
    if (!JVPlugApp::Init(title))
        return false;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxSystemOptions::SetOption("msw.remap", 0);
    m_pollTimer.Start(PollIntervalMs);
    return true;
}

int JVPlugGuiApp::OnExit()
{
    m_pollTimer.Stop();
    ExitCleanUp();
    return wxApp::OnExit();
}

void JVPlugGuiApp::ShowMessageBox(const wxString& message, const wxString& caption,
                                  JVPlugMessageIcon icon)
{
    wxMessageBox(message, caption,
                 wxOK | (icon == JVPLUG_ICON_ERROR ? wxICON_ERROR : wxICON_WARNING));
}

void JVPlugGuiApp::RequestExit()
{
    const bool first = !IsExitRequested();
    JVPlugApp::RequestExit();
    m_pollTimer.Stop();
    if (!first)
        return;
    // A box or dialog of the program's own may be open (a file chooser, a colour dialog): its
    // loop is the running one, and the main loop told to end would not end before it, nor would
    // the socket be read again. It is ended as its Cancel would end it, and the main loop once it
    // has returned.
    JVModalLoops::QuitWhenNoneOpen([this] { ExitMainLoop(); });
}

void JVPlugGuiApp::OnPollTimer(wxTimerEvent&)
{
    PollSocket();
}

} // namespace yrk
