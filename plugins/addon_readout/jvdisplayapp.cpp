#include "plugins/addon_readout/jvdisplayapp.h"

#include "plugins/addon_readout/frame/jvdisplayframe.h"

namespace yrk
{

bool JVDisplayApp::OnInit()
{
    if (!Init("Display"))
        return false;
    // The display takes any number of values.
    SetMaxRequests(0);
    auto* frame = new JVDisplayFrame(*this);
    SetTopWindow(frame);
    // Enabled once the controller has registered the plug-in.
    frame->Disable();
    frame->SetSize(wxSize(300, 200));
    frame->Show();
    return true;
}

} // namespace yrk
