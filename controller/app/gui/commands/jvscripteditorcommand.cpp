#include "controller/app/gui/commands/jvscripteditorcommand.h"

#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "src/gui/jvmodalloops.h"
#include "controller/device/models/jvvxmbase.h"
#include "controller/scripteditor/gui/scripteditorrun.h"
#include "src/config/jvlanguage.h"

#include <wx/utils.h>
#include <wx/weakref.h>

#include <optional>

namespace yrk
{

void JVRunScriptEditor(wxWindow* parent, const std::function<void()>& readScriptVariables)
{
    // The editor runs a modal loop of its own: not while the program is quitting.
    if (JVModalLoops::IsQuitting())
        return;
    ScriptEditorRun run;
    run.parent = parent;
    run.device = g_device;
    run.language = int(JVSettings::ReadLong(key::Language, JVLANGUAGE_ENGLISH));
    // The controller's message box: its test recorder sees the editor's questions too.
    run.dialogs.messageBox =
        [](const wxString& text, const wxString& caption, long style, wxWindow* parent)
    { return JVMessageBox(text, caption, style, parent); };
    run.readScriptVariables = readScriptVariables;
    // A quit closes the editor as a close that cannot be refused does (its changes are not
    // asked about); the connection comes back and the quit goes on once its loop has returned.
    // The editor may be gone by then (destroyed from elsewhere, its loop ended) while the loop
    // is still known here, until the script variables have been read.
    std::optional<JVModalLoops::Own> loop;
    run.shown = [&loop](ScriptEditorFrame& frame)
    {
        wxWeakRef<ScriptEditorFrame> editor(&frame);
        loop.emplace(
            [editor]
            {
                if (editor)
                    editor->Close(true);
            });
    };
    RunScriptEditor(run);
}

} // namespace yrk
