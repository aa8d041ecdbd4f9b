// The one door through which the controller opens web and mail links: the desktop's opener
// (xdg-open) with the link as its one argument, no shell, not waited for. A test sets a recorder
// instead: nothing is started, every launch is handed to the recorder.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

namespace yrk
{

// Starts the opener for the link; false when it could not be started.
bool JVOpenUrl(const wxString& url);

// The program's arguments as they would have been started ({"xdg-open", url}).
using JVLaunchRecorder = std::function<void(const std::vector<wxString>& argv)>;
// An empty recorder starts programs again.
void JVSetLaunchRecorder(const JVLaunchRecorder& recorder);

} // namespace yrk
