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

wxString Ask(const wxString& message, const wxString& defaultDir, const wxString& defaultFile,
             const wxString& wildcard, long style, wxWindow* parent,
             const wxString& defaultExtension)
{
    // A copy: a recorder may set the next one while it answers.
    if (const JVFileDialogRecorder recorder = Recorder())
        return recorder(message, defaultDir, defaultFile, wildcard, style);
    // Shown for real with the program's own dialogs, for a test that acts while one is open.
    if (JVDialogsRecorded() && !JVTestShowsDialogs())
        return wxString();
    wxFileDialog dialog(parent, message, defaultDir, defaultFile, wildcard, style,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (!defaultExtension.empty())
    {
        wxArrayString descriptions, filters;
        wxParseCommonDialogsFilter(wildcard, descriptions, filters);
        for (size_t n = 0; n < filters.size(); ++n)
        {
            if (filters[n].Contains(defaultExtension))
            {
                dialog.SetFilterIndex(static_cast<int>(n));
                break;
            }
        }
    }
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}
} // namespace

wxString JVFileSelector(const wxString& message, const wxString& defaultDir,
                        const wxString& defaultFile, const wxString& wildcard, long style,
                        wxWindow* parent, const wxString& defaultExtension)
{
    JVTestNote(wxString::Format("file dialog %s: folder=%s file=%s ext=%s style=0x%lx wildcard=%s",
                                message, defaultDir, defaultFile, defaultExtension, style,
                                wildcard));
    const wxString answer =
        Ask(message, defaultDir, defaultFile, wildcard, style, parent, defaultExtension);
    JVTestNote("file answer " + answer);
    return answer;
}

JVFileDialogRecorder JVSetFileDialogRecorder(const JVFileDialogRecorder& recorder)
{
    JVFileDialogRecorder previous = Recorder();
    Recorder() = recorder;
    return previous;
}

} // namespace yrk
