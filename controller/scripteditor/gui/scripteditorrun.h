// The controller's script editor command: the editor shown modally over the controller's
// instrument connection, which is lent to it for that time.
#pragma once

#include "controller/scripteditor/gui/scripteditorframe.h"

#include <wx/string.h>

#include <functional>

class wxWindow;

namespace yrk
{

class VXMDevice;

struct ScriptEditorRun
{
    wxWindow* parent = nullptr;
    // The controller's instrument connection; nullptr or not connected: the editor opens
    // without one and reports "No connection!" on transfers.
    VXMDevice* device = nullptr;
    // The user-interface language number ("/misc/language"; 87 to 92 are German).
    int language = 0;
    ScriptEditorDialogs dialogs;
    // Runs once the connection is back with the controller ("FRMT 1" sent): it reads the
    // instrument's script variables again.
    std::function<void()> readScriptVariables;
    // Runs after the editor has been shown and has read the instrument's script, before the
    // modal loop (tests drive the editor from here).
    std::function<void(ScriptEditorFrame&)> shown;
};

// "help/vxmsed_help_de.zip" for a German language number, else "help/vxmsed_help_en.zip".
wxString ScriptEditorHelpBook(int language);

// "FRMT 0" and the connection lent to a new editor; the editor shown, its script read, the
// program's other windows disabled and events dispatched until the user closes it; then the
// connection back, "FRMT 1", the script variables read and the editor destroyed.
void RunScriptEditor(const ScriptEditorRun& run);

} // namespace yrk
