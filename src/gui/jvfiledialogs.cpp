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
    return [box = std::move(box)](const wxString& path, wxWindow* parent)
    {
        const int answer = box(JVReplaceFileText(path), _("Confirm"),
                               wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, parent);
        return answer == wxYES || answer == wxID_YES;
    };
}

bool JVAskReplaceFile(const wxString& path, wxWindow* parent)
{
    static const JVReplaceQuestion ask = JVReplaceQuestionWith(
        [](const wxString& text, const wxString& caption, long style, wxWindow* owner)
        { return wxMessageBox(text, caption, style, owner); });
    return ask(path, parent);
}

wxString JVCompletedSaveName(const wxString& typed, const wxString& wildcard, int filterIndex,
                             long style, const JVReplaceQuestion& replace, wxWindow* parent)
{
    if (!(style & wxFD_SAVE))
        return typed;
    const wxString path = JVWithFilterExtension(typed, wildcard, filterIndex);
    if (path == typed || !(style & wxFD_OVERWRITE_PROMPT) || !wxFileName::Exists(path) ||
        !replace || replace(path, parent))
        return path;
    return wxString();
}

wxString JVRunFileDialog(wxFileDialog& dialog, const JVReplaceQuestion& replace)
{
    for (;;)
    {
        if (dialog.ShowModal() != wxID_OK)
            return wxString();
        const wxString typed = dialog.GetPath();
        const wxString path =
            JVCompletedSaveName(typed, dialog.GetWildcard(), dialog.GetFilterIndex(),
                                dialog.GetWindowStyle(), replace, dialog.GetParent());
        if (!path.empty() || typed.empty())
            return path;
        // No to replacing: asked again, with the completed name offered.
        dialog.SetPath(JVWithFilterExtension(typed, dialog.GetWildcard(), dialog.GetFilterIndex()));
    }
}

wxString JVChooseFile(wxWindow* parent, const wxString& message, const wxString& defaultDir,
                      const wxString& defaultFile, const wxString& wildcard, long style,
                      const wxString& defaultExtension, const JVReplaceQuestion& replace)
{
    wxFileDialog dialog(parent, message, defaultDir, defaultFile, wildcard, style,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (!defaultExtension.empty())
        dialog.SetFilterIndex(JVFilterIndexOf(wildcard, defaultExtension));
    return JVRunFileDialog(dialog, replace);
}

} // namespace yrk
