// The controller's script editor command: the editor run modally over the controller's
// instrument connection, then the instrument's script variables read into the value list.
#pragma once

#include <functional>

class wxWindow;

namespace yrk
{

// readScriptVariables: the controller's own reading of the variables, once the connection is
// back.
void JVRunScriptEditor(wxWindow* parent, const std::function<void()>& readScriptVariables);

} // namespace yrk
