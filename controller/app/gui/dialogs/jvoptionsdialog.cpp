/*
 * Shows the program's options on two tabs and keeps them in step with the settings store. A
 * control's window name is also its entry name under "/settings/", and that name is the only link
 * between the two in both directions. Stored values are loaded once at the end of construction;
 * after that each change by the user is written at once, so the closing button has nothing left to
 * save.
 */
#include "controller/app/gui/dialogs/jvoptionsdialog.h"

#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/gui/log/jvlog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace yrk
{

JVOptionsDialog::JVOptionsDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                 const wxPoint& pos, const wxSize& size, long style,
                                 const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    auto* box = new wxBoxSizer(wxVERTICAL);
    auto* tabs = new wxNotebook(panel, wxID_ANY, wxDefaultPosition, wxSize(400, 200), 0, "tabs");
    box->Add(tabs, 1, wxEXPAND | wxALL, 5);

    auto* view = new wxPanel(tabs, wxID_ANY);
    auto* viewBox = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(view, wxID_ANY, _("number of significant digits"), wxDefaultPosition,
                              wxDefaultSize, 0, "staticText"),
             0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // The name "numdigits" is the settings key, so renaming the control would lose the stored
    // value. The range is 3 to 9, and 6 stays when nothing readable is stored.
    row->Add(new wxSpinCtrl(view, wxID_ANY, "6", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                            3, 9, 6, "numdigits"),
             0, wxALL, 5);
    viewBox->Add(row);
    view->SetSizer(viewBox);
    tabs->AddPage(view, _("View"));

    auto* advanced = new wxPanel(tabs, wxID_ANY);
    auto* advancedBox = new wxBoxSizer(wxVERTICAL);
    advancedBox->Add(new wxCheckBox(advanced, wxID_ANY, _("enable local control of VXM"),
                                    wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                    "localenable"),
                     0, wxALL, 5);
    advancedBox->Add(new wxCheckBox(advanced, wxID_ANY, _("log debug information"),
                                    wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                    "logdebug"),
                     0, wxALL, 5);
    advanced->SetSizer(advancedBox);
    tabs->AddPage(advanced, _("Advanced"));

    box->Add(new wxButton(panel, wxID_OK, _("Close")), 0, wxALIGN_CENTER | wxALL, 5);
    tabs->SetSelection(0);
    panel->SetSizer(box);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(panel, 1, wxEXPAND);
    SetSizer(outer);
    SetSize(400, 300);

    // Command events travel up from the controls through panel and notebook to the dialog, so one
    // handler here serves every check box, and likewise every spin control.
    Bind(wxEVT_CHECKBOX, &JVOptionsDialog::OnCheckBox, this);
    Bind(wxEVT_SPINCTRL, &JVOptionsDialog::OnSpinCtrl, this);
    // Comes last because the lookup by name needs the controls to exist.
    LoadSettings();
}

// Goes through the stored entries, not the controls: a control without an entry keeps the value it
// was built with. An entry "numdigits" holding 8 finds the spin control and sets it to 8;
// "logdebug" holding 1 ticks its box.
void JVOptionsDialog::LoadSettings()
{
    for (const wxString& entry : JVSettings::EntryNames("/settings"))
    {
        // The search is limited to this dialog and its children; entries without a control here
        // are skipped.
        wxWindow* window = wxWindow::FindWindowByName(entry, this);
        if (window == nullptr)
            continue;
        const wxString key = "/settings/" + entry;
        auto* check = dynamic_cast<wxCheckBox*>(window);
        auto* spin = dynamic_cast<wxSpinCtrl*>(window);
        // A name can also match a window that holds no value, such as the notebook called "tabs".
        if (check == nullptr && spin == nullptr)
            continue;
        // A file store has no types: every entry is read as the control needs it.
        long number = 0;
        // An unreadable entry is logged and skipped, so the control keeps its initial value and
        // the remaining entries are still loaded.
        if (!JVSettings::ReadNumber(key.utf8_str(), &number))
        {
            JVLog::Debug(wxString::Format("illegal config key type for %s", entry));
            continue;
        }
        if (check)
            check->SetValue(number != 0);
        else
            spin->SetValue(int(number));
    }
}

void JVOptionsDialog::OnCheckBox(wxCommandEvent& event)
{
    auto* check = dynamic_cast<wxCheckBox*>(event.GetEventObject());
    if (check)
        Store(check->GetName(), check->GetValue() ? 1 : 0, true);
}

void JVOptionsDialog::OnSpinCtrl(wxSpinEvent& event)
{
    auto* spin = dynamic_cast<wxSpinCtrl*>(event.GetEventObject());
    if (spin)
        Store(spin->GetName(), spin->GetValue(), false);
}

// Unticking "logdebug" arrives as number 0 with isBool set and is written to "/settings/logdebug"
// as false; a spin value is written as a number.
void JVOptionsDialog::Store(const wxString& name, long number, bool isBool)
{
    const std::string key = std::string("/settings/") + std::string(name.utf8_str());
    // The box says it, with the reason: the store does not tell it a second time.
    const bool stored = isBool ? JVSettings::Write(key.c_str(), number != 0, false)
                               : JVSettings::Write(key.c_str(), number, false);
    if (!stored)
        JVLog::ErrorBox(_("Error setting option") + "\n" + JVSettings::LastProblem());
}

} // namespace yrk
