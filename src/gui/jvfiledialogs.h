// The library's file dialog as every program here runs it: started on the filter of a default
// extension, as the library's file selector starts it, and a name saved without an extension
// completed by the filter chosen (GTK's chooser adds none). The chooser asked before replacing
// the name that was typed only; the completed name is asked about here.
#pragma once

#include <wx/string.h>

#include <functional>

class wxFileDialog;
class wxWindow;

namespace yrk
{

// Asked whether an existing file may be replaced; true replaces it.
using JVReplaceQuestion = std::function<bool(const wxString& path, wxWindow* parent)>;
// A program's message box (its test door's): the button pressed, as the library's message box
// gives it (wxYES) or as a dialog does (wxID_YES).
using JVMessageBoxFunction =
    std::function<int(const wxString& text, const wxString& caption, long style, wxWindow* parent)>;

// The question as a box of the library's own, No the default.
bool JVAskReplaceFile(const wxString& path, wxWindow* parent);
// The same question through a program's own box; Yes replaces.
JVReplaceQuestion JVReplaceQuestionWith(JVMessageBoxFunction box);
// The text of that question, wherever a program asks it.
wxString JVReplaceFileText(const wxString& path);

// What a name typed into a dialog of that style becomes: for a save dialog, completed with the
// extension of the filter at filterIndex; when the completion names a file that exists and the
// style asks before replacing, `replace` is asked, and No gives the empty text. A name as it was
// typed is the dialog's to ask about.
wxString JVCompletedSaveName(const wxString& typed, const wxString& wildcard, int filterIndex,
                             long style, const JVReplaceQuestion& replace, wxWindow* parent);

// Runs the dialog modally: the path chosen, empty when cancelled. A save dialog's name without an
// extension gets the extension of the filter chosen; when a file of that name exists and the
// dialog asks before replacing, `replace` is asked, and No shows the dialog again.
wxString JVRunFileDialog(wxFileDialog& dialog, const JVReplaceQuestion& replace = JVAskReplaceFile);

// A dialog (window name "filedlg") made and run so: the library's file selector with the name
// completed.
wxString JVChooseFile(wxWindow* parent, const wxString& message, const wxString& defaultDir,
                      const wxString& defaultFile, const wxString& wildcard, long style,
                      const wxString& defaultExtension = wxString(),
                      const JVReplaceQuestion& replace = JVAskReplaceFile);

} // namespace yrk
