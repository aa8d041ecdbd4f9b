#include "controller/app/gui/dialogs/jvfiledialog.h"

#include "controller/app/gui/dialogs/jvmessagebox.h"

#include "src/common/jvsavename.h"
#include "src/gui/jvfiledialogs.h"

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
             const wxString& defaultExtension, const wxArrayString& alsoAccepted)
{
    // A copy: a recorder may set the next one while it answers.
    if (const JVFileDialogRecorder recorder = Recorder())
    {
        // The recorder answers as the user types; the name is taken as the dialog takes it (a
        // name refused, and No to replacing what the completion names, cancel).
        return JVCompletedSaveName(recorder(message, defaultDir, defaultFile, wildcard, style),
                                   wildcard, JVFilterIndexOf(wildcard, defaultExtension), style,
                                   JVMessageBox, parent, alsoAccepted);
    }
    // A test that shows its dialogs answers the file dialogs they open itself.
    if (JVDialogsRecorded() && !JVTestShowsDialogs())
        return wxString();
    return JVChooseFile(parent, message, defaultDir, defaultFile, wildcard, style, defaultExtension,
                        JVMessageBox, alsoAccepted);
}
} // namespace

wxString JVFileSelector(const wxString& message, const wxString& defaultDir,
                        const wxString& defaultFile, const wxString& wildcard, long style,
                        wxWindow* parent, const wxString& defaultExtension,
                        const wxArrayString& alsoAccepted)
{
    JVTestNote(wxString::Format("file dialog %s: folder=%s file=%s ext=%s style=0x%lx wildcard=%s",
                                message, defaultDir, defaultFile, defaultExtension, style,
                                wildcard));
    const wxString answer = Ask(message, defaultDir, defaultFile, wildcard, style, parent,
                                defaultExtension, alsoAccepted);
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
