// Every modal message box of the controller goes through JVMessageBox. A test switches it to
// recording: the box is not shown, its text is handed to the recorder, and the recorder's answer
// is returned. The program itself records into a file when JUVANO_TEST_MESSAGES names one.
#pragma once

#include <wx/string.h>

#include <functional>

class wxWindow;

namespace yrk
{

// Returns the identifier of the button pressed (wxID_OK, wxID_CANCEL, wxID_YES, wxID_NO).
int JVMessageBox(const wxString& text, const wxString& caption, long style,
                 wxWindow* parent = nullptr);

using JVMessageBoxRecorder =
    std::function<int(const wxString& text, const wxString& caption, long style)>;
// An empty recorder shows boxes again.
void JVSetMessageBoxRecorder(const JVMessageBoxRecorder& recorder);

// The answer a recorder gives when it only notes the box: the default button (OK, or Yes for a
// question unless No is the default).
int JVDefaultAnswer(long style);

// When JUVANO_TEST_MESSAGES names a file: boxes are appended to it ("box <caption>: <text>", new
// lines as "\n") instead of shown, and JVTestNote appends its own lines there.
void JVInstallTestRecorderFromEnvironment();
void JVTestNote(const wxString& line);

} // namespace yrk
