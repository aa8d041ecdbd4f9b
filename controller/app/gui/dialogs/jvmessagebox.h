// Every modal message box of the controller goes through JVMessageBox, every choice from a list
// through JVSingleChoice. A test switches them to recording: nothing is shown, the text is handed
// to the recorder, and the recorder's answer is returned. The program itself records into a file
// when JUVANO_TEST_MESSAGES names one.
#pragma once

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>

class wxDialog;
class wxWindow;

namespace yrk
{

// Returns the identifier of the button pressed (wxID_OK, wxID_CANCEL, wxID_YES, wxID_NO).
int JVMessageBox(const wxString& text, const wxString& caption, long style,
                 wxWindow* parent = nullptr);

using JVMessageBoxRecorder =
    std::function<int(const wxString& text, const wxString& caption, long style)>;
// Returns the recorder it replaces; an empty recorder shows boxes again.
JVMessageBoxRecorder JVSetMessageBoxRecorder(const JVMessageBoxRecorder& recorder);

// The answer a recorder gives when it only notes the box: the default button (OK, or Yes for a
// question unless No is the default).
int JVDefaultAnswer(long style);

// A list of `choices` to pick one from, in a dialog of `size`; the index chosen, or -1 when the
// user cancels (or there is nothing to choose).
int JVSingleChoice(const wxString& text, const wxString& caption, const wxArrayString& choices,
                   const wxSize& size, wxWindow* parent = nullptr);

using JVChoiceRecorder =
    std::function<int(const wxString& text, const wxString& caption, const wxArrayString& choices)>;
// An empty recorder shows the dialog again.
void JVSetChoiceRecorder(const JVChoiceRecorder& recorder);

// Every modal dialog of our own (the dialogs framing a recording) is shown through JVShowModal.
// A recorder gets the built dialog instead, may fill it in as the user would, and returns the
// identifier of the button it pressed. While message boxes are recorded and no dialog recorder
// is set, a dialog is not shown and counts as cancelled: no test waits on a window nobody
// answers.
int JVShowModal(wxDialog& dialog);
using JVDialogRecorder = std::function<int(wxDialog& dialog)>;
// Returns the recorder it replaces; an empty recorder shows dialogs again.
JVDialogRecorder JVSetDialogRecorder(const JVDialogRecorder& recorder);
// The dialog's texts as a recorder notes them: every static text's label in window order,
// joined by "|".
wxString JVDialogTexts(wxDialog& dialog);

// When JUVANO_TEST_MESSAGES names a file: boxes are appended to it ("box <caption>: <text>", new
// lines as "\n") instead of shown, choices as "choice <caption>: <text> [<first>|<second>...]"
// answered with the first one (with -1 when JUVANO_TEST_CHOICE is "cancel"; shown for real and
// then noted as "choice answered <index>" when it is "show"), dialogs as
// "dialog <title>: <JVDialogTexts>" answered with wxID_CANCEL (with JUVANO_TEST_DIALOGS=show
// really shown after the note, and "dialog answered <id>" noted when it has gone), a PDF file
// handed to the viewer as "viewer <path>" (nothing is opened), and JVTestNote appends its own
// lines there.
void JVInstallTestRecorderFromEnvironment();
void JVTestNote(const wxString& line);
// True while message boxes go to a recorder: windows that would run a modal loop of their own
// are then not shown either, unless JVTestShowsDialogs.
bool JVDialogsRecorded();
// JUVANO_TEST_DIALOGS=show: the program's own dialogs, forms and file dialogs are shown for real
// while boxes are recorded, for a test that looks at them and closes them itself.
bool JVTestShowsDialogs();

} // namespace yrk
