#include "plugins/addon_setup/jvconfigapp.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "plugins/addon_setup/core/jvconfigsession.h"
#include "plugins/addon_setup/jvconfigframe.h"
#include "plugins/shared/testdoor/jvplugtestdoor.h"
#include "src/plugin/wxioproxy.h"

namespace yrk
{

bool JVConfigApp::OnInit()
{
    // The framework translates the title once the catalogue is loaded.
    if (!Init(wxTRANSLATE("Configuration")))
        return false;
    SetExitOnFrameDelete(true);
    wxIOProxy* proxy = GetIOProxy();
    if (proxy->Open("") != 0)
    {
        // A controller that is closing has told us to go already, or has gone while it was
        // asked: nobody waits for a box.
        if (!IsClosing())
            JVPluginMessageBox(_("The remote configuration cannot start.") + "\n" +
                                   JVExclusiveRefusalText(proxy->GetOpenStatus()),
                               _("Configuration"), wxOK | wxICON_ERROR, nullptr);
        // The main loop never runs, so the goodbye is said here.
        ExitCleanUp();
        return false;
    }
    // Packets that came while the request waited were handled before the frame existed: the
    // frame looks at the mode the plug-in is in now.
    auto* frame = new JVConfigFrame(*this);
    SetTopWindow(frame);
    frame->Show();
    return true;
}

} // namespace yrk
