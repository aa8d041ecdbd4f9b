#include "controller/app/gui/commands/jvscripteditorcommand.h"

#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/app/gui/jvmodalloops.h"
#include "controller/device/commands/valuecatalogue.h"
#include "controller/device/models/jvvxmbase.h"
#include "controller/scripteditor/gui/scripteditorrun.h"
#include "src/config/jvlanguage.h"

#include <wx/busyinfo.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <optional>

namespace yrk
{

namespace
{

constexpr long kVariablesTimeoutMs = 3000;

// The answer's text; an answer framed as a definite-length block loses its header.
wxString AnswerText(const wxString& answer)
{
    if (answer.length() < 2 || answer[0] != '#' || answer[1] < '1' || answer[1] > '9')
        return answer;
    const size_t digits = size_t(answer[1].GetValue() - '0');
    return answer.length() >= 2 + digits ? answer.substr(2 + digits) : wxString();
}

void ReadScriptVariables(wxWindow* parent, ValueCatalogue& catalogue)
{
    if (!g_device || !g_device->IsConnected())
        return;
    if (parent)
        parent->Refresh();
    wxBusyInfo busy(_("Retrieving script variable list from VXM..."), parent);
    wxString answer;
    if (g_device->Write("*TST? 10") <= 0 || g_device->ReadLine(answer, kVariablesTimeoutMs) <= 0)
        return;
    const MeasuringMode mode = catalogue.GetMode();
    catalogue.Build(g_device->GetDeviceData(), mode);
    CatalogueValueList removed, changed;
    catalogue.UpdateScriptVariables(AnswerText(answer), removed, changed);
    catalogue.Build(g_device->GetDeviceData(), mode);
    wxString names;
    for (const CatalogueValue& value : catalogue.GetScriptVariables())
        names += (names.empty() ? "" : ",") + value.GetShortName();
    JVTestNote("script variables " + names);
}

} // namespace

void JVRunScriptEditor(wxWindow* parent, ValueCatalogue& catalogue)
{
    // The editor runs a modal loop of its own: not while the program is quitting.
    if (JVModalLoops::IsQuitting())
        return;
    ScriptEditorRun run;
    run.parent = parent;
    run.device = g_device;
    run.language = int(JVSettings::ReadLong(key::Language, JVLANGUAGE_ENGLISH));
    // The controller's message box: its test recorder sees the editor's questions too.
    run.dialogs.messageBox = [](const wxString& text, const wxString& caption, long style)
    { return JVMessageBox(text, caption, style); };
    run.readScriptVariables = [parent, &catalogue] { ReadScriptVariables(parent, catalogue); };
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
