#include "controller/app/gui/dialogs/jvfiledialog.h"

#include "controller/app/gui/dialogs/jvmessagebox.h"

#include <wx/filedlg.h>

namespace yrk
{

namespace
{
JVFileDialogRecorder& Recorder()
{
    static JVFileDialogRecorder recorder;
    return recorder;
}
} // namespace

wxString JVFileSelector(const wxString& message, const wxString& defaultDir,
                        const wxString& defaultFile, const wxString& wildcard, long style,
                        wxWindow* parent)
{
    if (Recorder())
        return Recorder()(message, defaultDir, defaultFile, wildcard, style);
    if (JVDialogsRecorded())
        return wxString();
    wxFileDialog dialog(parent, message, defaultDir, defaultFile, wildcard, style,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

void JVSetFileDialogRecorder(const JVFileDialogRecorder& recorder)
{
    Recorder() = recorder;
}

} // namespace yrk
