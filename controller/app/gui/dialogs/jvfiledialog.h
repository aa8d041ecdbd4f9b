// Every file dialog of the controller goes through JVFileSelector. A test switches it to a
// recorder: nothing is shown, the recorder's path is the answer (empty: cancelled).
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>

class wxWindow;

namespace yrk
{

// The path chosen, or empty when the user cancelled. The dialog's window name is "filedlg". A
// default extension (".jvr") starts the dialog on the wildcard's first filter that holds it, as
// the library's own file selector does. A name saved that is only an extension is refused with a
// message; one that does not end in an extension of the wildcard's or of `alsoAccepted` gets the
// chosen filter's (a recorder's answer the default extension's filter's), and a file of the
// completed name is asked about before it is replaced. The filters list their files in either
// letter case. Each dialog and its answer are noted for the tests
// ("file dialog <message>: folder=... file=... ext=... style=0x... wildcard=...", then
// "file answer <path>").
wxString JVFileSelector(const wxString& message, const wxString& defaultDir,
                        const wxString& defaultFile, const wxString& wildcard, long style,
                        wxWindow* parent = nullptr, const wxString& defaultExtension = wxString(),
                        const wxArrayString& alsoAccepted = wxArrayString());

using JVFileDialogRecorder =
    std::function<wxString(const wxString& message, const wxString& defaultDir,
                           const wxString& defaultFile, const wxString& wildcard, long style)>;
// An empty recorder shows dialogs again. While message boxes are recorded (JVDialogsRecorded)
// and no file recorder is set, every file dialog counts as cancelled, unless the test shows its
// dialogs (JVTestShowsDialogs): no test waits on a window nobody answers. Returns the recorder it
// replaces.
JVFileDialogRecorder JVSetFileDialogRecorder(const JVFileDialogRecorder& recorder);

} // namespace yrk
