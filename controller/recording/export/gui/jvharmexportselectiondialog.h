// The dialog shown when an indexed value is added to an export: the index range within it, and
// all, odd or even indices. JVHarmonicSelection decides; the dialog only holds its controls.
#pragma once

#include "controller/recording/export/settings/jvharmonicselection.h"

#include <wx/dialog.h>

#include <vector>

class wxRadioBox;
class wxSpinCtrl;
class wxSpinEvent;

namespace yrk
{

class JVHarmExportSelectionDialog : public wxDialog
{
public:
    JVHarmExportSelectionDialog(const JVRq& value, wxWindow* parent, wxWindowID id,
                                const wxString& title, const wxPoint& pos = wxDefaultPosition,
                                const wxSize& size = wxDefaultSize,
                                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
                                const wxString& name = "harmexportdialog");

    // What the user chose; valid once the modal run ended with wxID_OK.
    std::vector<JVRq> GetSelectedValues() const;

private:
    void OnRangeChanged(wxSpinEvent& event);
    // The control that changed wins: the other one follows it when they crossed.
    void TakeControls(bool fromChanged);

    JVHarmonicSelection m_selection;
    wxSpinCtrl* m_from = nullptr;
    wxSpinCtrl* m_to = nullptr;
    wxRadioBox* m_filter = nullptr;
};

} // namespace yrk
