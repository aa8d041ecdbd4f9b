// Every file dialog of the controller goes through JVFileSelector. A test switches it to a
// recorder: nothing is shown, the recorder's path is the answer (empty: cancelled).
#pragma once

#include <wx/string.h>

#include <functional>

class wxWindow;

namespace yrk
{

// The path chosen, or empty when the user cancelled. The dialog's window name is "filedlg".
wxString JVFileSelector(const wxString& message, const wxString& defaultDir,
                        const wxString& defaultFile, const wxString& wildcard, long style,
                        wxWindow* parent = nullptr);

using JVFileDialogRecorder =
    std::function<wxString(const wxString& message, const wxString& defaultDir,
                           const wxString& defaultFile, const wxString& wildcard, long style)>;
// An empty recorder shows dialogs again. While message boxes are recorded (JVDialogsRecorded)
// and no file recorder is set, every file dialog counts as cancelled: no test waits on a
// window nobody answers.
void JVSetFileDialogRecorder(const JVFileDialogRecorder& recorder);

} // namespace yrk
