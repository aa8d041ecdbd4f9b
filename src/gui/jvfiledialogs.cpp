/*
 * Runs file dialogs and settles the name a save dialog returns. JVChooseFile builds the dialog and
 * hands it to JVRunFileDialog, which shows it until a name is taken or the user cancels. Both that
 * loop and JVCompletedSaveName, which needs no dialog, go through TakeSaveName, so a name is
 * checked, completed and asked about by the same steps.
 */
#include "src/gui/jvfiledialogs.h"

#include "src/common/jvsavename.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

namespace yrk
{

wxString JVReplaceFileText(const wxString& path)
{
    return wxString::Format(_("The file '%s' already exists.\nDo you want to replace it?"), path);
}

JVReplaceQuestion JVReplaceQuestionWith(JVMessageBoxFunction box)
{
    // The returned function owns its copy of the box, so it can outlive the caller's.
    return [box = std::move(box)](const wxString& path, wxWindow* parent)
    {
        const int answer = box(JVReplaceFileText(path), _("Confirm"),
                               wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, parent);
        return answer == wxYES || answer == wxID_YES;
    };
}

int JVLibraryMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* parent)
{
    return wxMessageBox(text, caption, style, parent);
}

namespace
{

// Keeps a refused name apart from a declined replacement: the dialog loop offers the completed
// name again only after the latter.
enum class NameTaken
{
    Taken,
    Refused,
    NotReplaced
};

// A save dialog's name: refused, completed, and the completed name asked about.
NameTaken TakeSaveName(const wxString& typed, const wxString& wildcard, int filterIndex, long style,
                       const JVMessageBoxFunction& box, wxWindow* parent,
                       const wxArrayString& alsoAccepted, wxString& path)
{
    // Set before any return, so an open dialog's name passes through unchanged and a refused one
    // is still handed back as typed.
    path = typed;
    if (!(style & wxFD_SAVE))
        return NameTaken::Taken;
    const wxString error = JVSaveNameError(typed, wildcard, alsoAccepted);
    if (!error.empty())
    {
        // An empty box must not be called, as std::function would throw; the name is refused
        // without a message.
        if (box)
            box(error, _("Error"), wxOK | wxICON_ERROR, parent);
        return NameTaken::Refused;
    }
    path = JVWithFilterExtension(typed, wildcard, filterIndex, alsoAccepted);
    // The tests run from left to right, and the question comes last, so the user is asked only
    // when the name was changed, the style wants a prompt, the file exists and there is a box to
    // ask with. Without a box an existing file counts as accepted.
    if (path == typed || !(style & wxFD_OVERWRITE_PROMPT) || !wxFileName::Exists(path) || !box ||
        JVReplaceQuestionWith(box)(path, parent))
        return NameTaken::Taken;
    return NameTaken::NotReplaced;
}

} // namespace

wxString JVCompletedSaveName(const wxString& typed, const wxString& wildcard, int filterIndex,
                             long style, const JVMessageBoxFunction& box, wxWindow* parent,
                             const wxArrayString& alsoAccepted)
{
    wxString path;
    // Refused and NotReplaced both end as the empty text here; a caller cannot tell them apart.
    if (TakeSaveName(typed, wildcard, filterIndex, style, box, parent, alsoAccepted, path) !=
        NameTaken::Taken)
        return wxString();
    return path;
}

wxString JVRunFileDialog(wxFileDialog& dialog, const JVMessageBoxFunction& box,
                         const wxArrayString& alsoAccepted)
{
    for (;;)
    {
        if (dialog.ShowModal() != wxID_OK)
            return wxString();
        wxString path;
        // Wildcard, filter and style are read from the dialog after each showing, so a filter
        // switched by the user decides the extension.
        switch (TakeSaveName(dialog.GetPath(), dialog.GetWildcard(), dialog.GetFilterIndex(),
                             dialog.GetWindowStyle(), box, dialog.GetParent(), alsoAccepted, path))
        {
        case NameTaken::Taken:
            return path;
        case NameTaken::Refused:
            // Asked again, the name as it was typed.
            break;
        case NameTaken::NotReplaced:
            // Asked again, with the completed name offered.
            dialog.SetPath(path);
            break;
        }
    }
}

wxString JVChooseFile(wxWindow* parent, const wxString& message, const wxString& defaultDir,
                      const wxString& defaultFile, const wxString& wildcard, long style,
                      const wxString& defaultExtension, const JVMessageBoxFunction& box,
                      const wxArrayString& alsoAccepted)
{
    wxFileDialog dialog(parent, message, defaultDir, defaultFile, JVCaseFreeWildcard(wildcard),
                        style, wxDefaultPosition, wxDefaultSize, "filedlg");
    // The index is found in the wildcard as given but applied to the case-free one, so both must
    // list their filters in the same order. It is set before the dialog runs, as it picks the
    // filter shown first.
    if (!defaultExtension.empty())
        dialog.SetFilterIndex(JVFilterIndexOf(wildcard, defaultExtension));
    return JVRunFileDialog(dialog, box, alsoAccepted);
}

} // namespace yrk
