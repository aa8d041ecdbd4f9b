// The controller's script editor command: the editor run modally over the controller's
// instrument connection, then the instrument's script variables read into the value list.
#pragma once

class wxWindow;

namespace yrk
{

class ValueCatalogue;

void JVRunScriptEditor(wxWindow* parent, ValueCatalogue& catalogue);

} // namespace yrk
