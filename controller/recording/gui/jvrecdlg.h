// Shown before a recording starts: the values that will be recorded, a comment, and the file to
// record into. ShowModal gives wxID_OK once a file has been chosen, wxID_CANCEL otherwise.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <vector>

#include "src/common/jvcommon.h"

class wxTextCtrl;

namespace yrk
{

class JVRecDlg : public wxDialog
{
public:
    // The comment a header keeps.
    static constexpr size_t MaxCommentLength = 1000;
    // The path chosen for the recording, or empty when the selector was cancelled.
    using FileSelector = std::function<wxString(wxWindow* parent)>;
    // What the save-file selector of "Ok" is given; the controller shows it through its own file
    // door.
    struct FileRequest
    {
        wxString message;
        wxString wildcard;
        long style;
        wxString extension;
    };
    static FileRequest GetFileRequest();

    JVRecDlg(wxWindow* owner, const std::vector<JVRq>& requests);

    wxString GetFileName() const { return m_fileName; }
    wxString GetComment() const;

    // The save-file selector "Ok" opens; a test answers it instead of a window.
    void SetFileSelector(const FileSelector& selector) { m_selector = selector; }
    // What "Ok" does: asks for the file; a chosen one ends the dialog with wxID_OK, a cancelled
    // selector leaves it open.
    void Confirm();

private:
    void OnOk(wxCommandEvent& event);
    void OnCommentText(wxCommandEvent& event);
    void TrimComment();

    wxString m_fileName;
    wxTextCtrl* m_comment = nullptr;
    FileSelector m_selector;
    bool m_trimPending = false;
};

} // namespace yrk
