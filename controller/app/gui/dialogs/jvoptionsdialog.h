// The preferences dialog: the "/settings" entries of the store on two pages, each change written
// at once (there is only "Close").
#pragma once

#include <wx/dialog.h>

class wxCommandEvent;
class wxSpinEvent;

namespace yrk
{

class JVOptionsDialog : public wxDialog
{
public:
    JVOptionsDialog(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxString(),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
                    const wxString& name = "optionsdialog");

    // Every entry below "/settings" whose name is a control's window name sets that control:
    // a check box from the entry read as a number (0 unchecked), the spin control from the
    // number. An entry that is no number is left out with a debug line; entries that do not
    // exist leave the controls at 6, unchecked and unchecked.
    void LoadSettings();

private:
    void OnCheckBox(wxCommandEvent& event);
    void OnSpinCtrl(wxSpinEvent& event);
    // Writes "/settings/<name>"; an error box when the store fails.
    void Store(const wxString& name, long number, bool isBool);
};

} // namespace yrk
