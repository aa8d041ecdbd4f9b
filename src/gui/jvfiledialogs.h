// The library's file dialog as every program here runs it: started on the filter of a default
// extension, as the library's file selector starts it, its filters listing their files in either
// letter case, a name saved that is no name refused, and one without an accepted extension
// completed by the filter chosen (GTK's chooser adds none). The chooser asked before replacing
// the name that was typed only; the completed name is asked about here.
#pragma once

#include <wx/arrstr.h>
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

// The library's own message box, answered as it answers (wxYES, wxOK).
int JVLibraryMessageBox(const wxString& text, const wxString& caption, long style,
                        wxWindow* parent);
// The question whether a file may be replaced, through a program's own box (No the default);
// Yes replaces.
JVReplaceQuestion JVReplaceQuestionWith(JVMessageBoxFunction box);
// The text of that question, wherever a program asks it.
wxString JVReplaceFileText(const wxString& path);

// What a name typed into a dialog of that style becomes: for a save dialog, a name that is no
// name (JVSaveNameError) is refused in `box` and gives the empty text; any other is completed with
// the extension of the filter at filterIndex unless it ends in one the kind accepts (the
// wildcard's, `alsoAccepted`); when the completion names a file that exists and the style asks
// before replacing, `box` asks, and No gives the empty text. A name as it was typed is the
// dialog's to ask about.
wxString JVCompletedSaveName(const wxString& typed, const wxString& wildcard, int filterIndex,
                             long style, const JVMessageBoxFunction& box, wxWindow* parent,
                             const wxArrayString& alsoAccepted = wxArrayString());

// Runs the dialog modally: the path chosen, empty when cancelled. A save dialog's name is taken
// as JVCompletedSaveName takes it; a refused name, and No to replacing the file the completed
// name names, show the dialog again.
wxString JVRunFileDialog(wxFileDialog& dialog,
                         const JVMessageBoxFunction& box = JVLibraryMessageBox,
                         const wxArrayString& alsoAccepted = wxArrayString());

// A dialog (window name "filedlg") made and run so: the library's file selector with the name
// completed, its filters case-free (JVCaseFreeWildcard). Every file dialog of the programs is
// this one, the open dialogs among them.
wxString JVChooseFile(wxWindow* parent, const wxString& message, const wxString& defaultDir,
                      const wxString& defaultFile, const wxString& wildcard, long style,
                      const wxString& defaultExtension = wxString(),
                      const JVMessageBoxFunction& box = JVLibraryMessageBox,
                      const wxArrayString& alsoAccepted = wxArrayString());

} // namespace yrk
