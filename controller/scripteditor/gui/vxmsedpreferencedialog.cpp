/*
 * Builds a modal dialog and moves editor settings between a caller's record and its controls.
 * ShowSettingsDialog drives one round: it constructs the dialog, fills the controls with
 * SetValues, runs the modal loop and, after OK, copies them back with GetValues. The record is not
 * touched while the dialog is open, so the two copying methods have to cover the same fields.
 */
#include "controller/scripteditor/gui/vxmsedpreferencedialog.h"

#include <wx/button.h>

#include <algorithm>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace yrk
{

VxmsedPreferenceDialog::VxmsedPreferenceDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Editor settings"), wxDefaultPosition, wxSize(300, 250),
               wxDEFAULT_DIALOG_STYLE, "vxmsedpreferencedialog")
{
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* box = new wxBoxSizer(wxVERTICAL);
    const wxString choices[] = {_("DOS/Windows"), _("Unix")};
    // The order of the choices matters: SetValues and GetValues turn the index into the stored
    // mode. The single column puts one choice above the other.
    m_eol = new wxRadioBox(panel, ID_EOL, _("Line wrap sequence"), wxDefaultPosition, wxDefaultSize,
                           2, choices, 1, wxRA_SPECIFY_COLS, wxDefaultValidator, "radioBox");
    box->Add(m_eol, 0, wxEXPAND | wxALL, 5);
    m_lineNumbers =
        new wxCheckBox(panel, ID_LINE_NUMBERS, _("Show line numbers"), wxDefaultPosition,
                       wxDefaultSize, 0, wxDefaultValidator, "check");
    box->Add(m_lineNumbers, 0, wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The control's range is 1 to 8, starting at 1 until SetValues runs.
    m_tabWidth = new wxSpinCtrl(panel, ID_TAB_WIDTH, "1", wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, 1, 8, 1, "wxSpinCtrl");
    // 40 pixels, unless the toolkit's spin buttons need more room to be drawn at all.
    m_tabWidth->SetMinSize(wxSize(std::max(40, m_tabWidth->GetBestSize().x), -1));
    row->Add(m_tabWidth, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    row->Add(new wxStaticText(panel, ID_TAB_LABEL, _("Tabulator indentation"), wxDefaultPosition,
                              wxDefaultSize, 0, "staticText"),
             0, wxALIGN_CENTER_VERTICAL);
    box->Add(row, 0, wxALL, 5);
    m_valueTips = new wxCheckBox(panel, ID_VALUE_TIPS, _("Show value tooltips"), wxDefaultPosition,
                                 wxDefaultSize, 0, wxDefaultValidator, "check");
    box->Add(m_valueTips, 0, wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The standard ids wxID_OK and wxID_CANCEL let wxDialog end the modal loop itself, so no event
    // handlers are needed here.
    buttons->Add(new wxButton(panel, wxID_OK, _("OK"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button"),
                 0, wxALL, 5);
    buttons->Add(new wxButton(panel, wxID_CANCEL, _("Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button"),
                 0, wxALL, 5);
    box->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    panel->SetSizer(box);
    // The panel is the dialog's one child in this outer sizer; proportion 1 with wxEXPAND makes it
    // fill the client area.
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(panel, 1, wxEXPAND);
    SetSizer(top);
    SetSize(wxSize(300, 250));
}

void VxmsedPreferenceDialog::SetValues(const EditorSettings& settings)
{
    // Halving maps mode 0 to the first choice and 2 to the second; 1 also selects the first, since
    // 1 / 2 is 0.
    m_eol->SetSelection(settings.m_eolMode / 2);
    m_lineNumbers->SetValue(settings.m_showLineNumbers);
    m_tabWidth->SetValue(settings.m_tabWidth);
    m_valueTips->SetValue(settings.m_showValueTips);
}

void VxmsedPreferenceDialog::GetValues(EditorSettings& settings) const
{
    // The inverse of SetValues: index 0 gives mode 0 and index 1 gives 2, so a mode of 1 comes
    // back as 0.
    settings.m_eolMode = m_eol->GetSelection() * 2;
    settings.m_showLineNumbers = m_lineNumbers->GetValue();
    settings.m_tabWidth = m_tabWidth->GetValue();
    settings.m_showValueTips = m_valueTips->GetValue();
}

bool ShowSettingsDialog(wxWindow* parent, EditorSettings& settings)
{
    VxmsedPreferenceDialog dialog(parent);
    dialog.SetValues(settings);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // The controls are read while the dialog still exists; any other way of closing it has already
    // returned with the record unchanged.
    dialog.GetValues(settings);
    return true;
}

} // namespace yrk
