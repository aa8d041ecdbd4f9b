// The controller's remote configuration: the instrument's own menu pages shown in a modal dialog
// over the controller's instrument transport.
#pragma once

#include <wx/string.h>

class wxWindow;

namespace yrk
{

class wxIOBase;

// Shows the dialog until the user closes it; its polls end with it, so the caller has the
// transport to itself again afterwards.
void JVRunRemoteDialog(wxWindow* parent, const wxString& title, wxIOBase* transport, int timeoutMs,
                       const wxString& windowName);

} // namespace yrk
