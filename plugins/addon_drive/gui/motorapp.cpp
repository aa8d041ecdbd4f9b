#include "plugins/addon_drive/gui/motorapp.h"

#include <wx/intl.h>

#include "plugins/addon_drive/gui/motorframe.h"

namespace yrk
{

MotorApp::~MotorApp() = default;

bool MotorApp::OnInit()
{
    // The framework has told the user why when it fails.
    if (!Init(wxTRANSLATE("Motor")))
        return false;
    // The controller grants it with a switch to exclusive mode; there is no direct answer.
    SendCode2();
    auto* frame = new MotorFrame(*this);
    SetTopWindow(frame);
    frame->Show();
    return true;
}

} // namespace yrk
