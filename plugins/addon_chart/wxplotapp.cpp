#include "plugins/addon_chart/wxplotapp.h"

#include <wx/intl.h>

#include "plugins/addon_chart/frame/jvplotframe.h"

namespace yrk
{

bool wxPlotApp::OnInit()
{
    if (!Init(_("Plot")))
        return false;
    // The time plot shows one value: the controller's selection replaces it.
    SetMaxRequests(1);
    SetExitOnFrameDelete(true);
    auto* frame = new JVPlotFrame(*this);
    SetTopWindow(frame);
    frame->Show();
    frame->SetSize(600, 400);
    return true;
}

} // namespace yrk
