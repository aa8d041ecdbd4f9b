/*
 * Runs the editor as a modal session: RunScriptEditor does not return until its own event loop has
 * ended. A connected device gives up its transport to the frame on entry, and the frame hands it
 * back through ReleaseTransport afterwards. A device that was not connected lends nothing and is
 * asked to connect once the session is over. The frame is held by a weak reference because it can
 * be destroyed while the loop runs.
 */
#include "controller/scripteditor/gui/scripteditorrun.h"

#include "controller/device/link/vxmdevice.h"

#include <wx/evtloop.h>
#include <wx/intl.h>
#include <wx/weakref.h>

namespace yrk
{

wxString ScriptEditorHelpBook(int language)
{
    return language >= 87 && language <= 92 ? "help/vxmsed_help_de.zip" : "help/vxmsed_help_en.zip";
}

void RunScriptEditor(const ScriptEditorRun& run)
{
    VXMDevice* device = run.device;
    DeviceData data;
    std::unique_ptr<wxIOBase> transport;
    if (device)
    {
        data = device->GetDeviceData();
        if (device->IsConnected())
        {
            // Has to go out before ReleaseIO, which takes away the transport it is written to.
            device->Write("FRMT 0\n");
            transport = device->ReleaseIO();
        }
    }
    // Noted now, because the move into the frame leaves transport null.
    const bool lent = transport != nullptr;
    wxWeakRef<ScriptEditorFrame> frame = new ScriptEditorFrame(
        data, "dist/vxmcommands.db", ScriptEditorHelpBook(run.language), "dist/scripteditor.rsc",
        run.parent, _("Script editor"), wxDefaultPosition, wxDefaultSize, std::move(transport));
    frame->SetDialogs(run.dialogs);

    wxGUIEventLoop loop;
    frame->SetClosedHandler([&loop] { loop.ScheduleExit(); });
    ScriptEditorFrame* const window = frame.get();
    // An editor destroyed from elsewhere ends the loop too.
    frame->Bind(wxEVT_DESTROY,
                [&loop, window](wxWindowDestroyEvent& event)
                {
                    if (event.GetWindow() == window && loop.IsRunning())
                        loop.ScheduleExit();
                    event.Skip();
                });
    frame->Show();
    frame->ReceiveScript();
    frame->MakeModal(true);
    if (run.shown)
        run.shown(*frame);
    // The shown callback may already have closed or destroyed the editor; a loop started then
    // would have no closing left to end it.
    if (frame && frame->IsShown())
        loop.Run();

    if (frame)
    {
        frame->MakeModal(false);
        frame->SetClosedHandler(nullptr);
    }
    if (device)
    {
        if (lent)
        {
            if (frame)
                device->AttachIO(frame->ReleaseTransport());
        }
        else
            device->Connect();
        device->Write("FRMT 1\n");
    }
    if (run.readScriptVariables)
        run.readScriptVariables();
    if (frame)
        frame->Destroy();
}

} // namespace yrk
