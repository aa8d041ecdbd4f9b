#include "plugins/addon_grid/jvgridapp.h"

#include "plugins/addon_grid/jvgridframe.h"

namespace yrk
{

bool JVGridApp::OnInit()
{
    if (!Init("Table"))
        return false;
    // The table takes any number of values.
    SetMaxRequests(0);
    auto* frame = new JVGridFrame(*this);
    SetTopWindow(frame);
    // Enabled once the controller has registered the plug-in.
    frame->Disable();
    frame->SetSize(wxSize(400, 300));
    frame->Show();
    return true;
}

} // namespace yrk
