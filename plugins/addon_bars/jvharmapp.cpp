#include "plugins/addon_bars/jvharmapp.h"

#include <wx/intl.h>

#include "plugins/addon_bars/jvharmframe.h"

namespace yrk
{

bool JVHarmApp::OnInit()
{
    if (!Init(_("Harmonics")))
        return false;
    // One value (a list of orders is one value): the controller's selection replaces it.
    SetMaxRequests(1);
    SetExitOnFrameDelete(true);
    m_frame = new JVHarmFrame(*this);
    SetTopWindow(m_frame);
    // The shared frame enables it once the controller registered the plug-in.
    m_frame->Disable();
    m_frame->Show();
    return true;
}

} // namespace yrk
