#include "src/gui/jvplugguiapp.h"

#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/sysopt.h>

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
    JVPlugApp::RequestExit();
    m_pollTimer.Stop();
    ExitMainLoop();
}

void JVPlugGuiApp::OnPollTimer(wxTimerEvent&)
{
    PollSocket();
}

} // namespace yrk
