#include "controller/app/gui/commands/jvremotedialogcommand.h"

#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/menus/gui/pages/wxremotevxmdialog.h"

namespace yrk
{

void JVRunRemoteDialog(wxWindow* parent, const wxString& title, wxIOBase* transport, int timeoutMs,
                       const wxString& windowName)
{
    if (!transport)
        return;
    wxRemoteVxmDialog dialog(parent, wxID_ANY, title, transport, timeoutMs, wxDefaultPosition,
                             wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, windowName);
    JVTestNote("remote configuration shown");
    dialog.ShowModal();
}

} // namespace yrk
