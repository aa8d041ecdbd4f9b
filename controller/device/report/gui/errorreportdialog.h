// The problem report form: the sender's address, the dates of the last calibration and
// adjustment, and the problem description, eleven texts addressed by the window names
// "userinputdatafield0" to "userinputdatafield10" (reportform.h names and labels them).
#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>

class wxTextCtrl;

namespace yrk
{

class ErrorReportDialog : public wxDialog
{
public:
    ErrorReportDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);

    // The eleven texts in index order.
    wxArrayString GetValues() const;
    // Fills the eleven controls: 0; -1 and nothing changed unless there are exactly eleven.
    int SetValues(const wxArrayString& values);

private:
    wxTextCtrl* m_fields[11] = {};
};

} // namespace yrk
