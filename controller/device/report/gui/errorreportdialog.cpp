#include "controller/device/report/gui/errorreportdialog.h"

#include "controller/device/report/document/reportform.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace yrk
{

namespace
{

// A text as markup that shows it as it stands.
wxString Markup(wxString text)
{
    text.Replace("&", "&amp;");
    text.Replace("<", "&lt;");
    text.Replace(">", "&gt;");
    return text;
}

wxStaticText* BoldText(wxWindow* parent, const wxString& text)
{
    // Bold by markup: GTK measures a label in a font set afterwards only when it next applies
    // its styles, so a label made bold by its font would be cut to its regular width.
    auto* label = new wxStaticText(parent, wxID_ANY, wxString());
    label->SetLabelMarkup("<b>" + Markup(text) + "</b>");
    return label;
}

wxString LabelText(int index)
{
    return wxGetTranslation(ReportFormLabel(index)) + ":  ";
}

} // namespace

ErrorReportDialog::ErrorReportDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxPoint& pos, const wxSize& size, long style,
                                     const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    static_assert(sizeof m_fields / sizeof m_fields[0] == kReportFormFields);
    auto* panel =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(400, 500), wxTAB_TRAVERSAL, "panel");
    // The controls are measured in the dialog font's size, so that they grow with it.
    const int pt = GetFont().GetPointSize();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(BoldText(panel, _("Information")), 0, wxALL, 5);

    auto* grid = new wxFlexGridSizer(2, 4, 4);
    for (int i = 0; i < kReportFormDescription; ++i)
    {
        grid->Add(new wxStaticText(panel, wxID_ANY, LabelText(i)), 0, wxALIGN_CENTER_VERTICAL);
        m_fields[i] =
            new wxTextCtrl(panel, wxID_ANY, wxString(), wxDefaultPosition, wxSize(25 * pt, -1), 0,
                           wxDefaultValidator, ReportFormFieldName(i));
        grid->Add(m_fields[i], 1, wxEXPAND);
    }
    column->Add(grid, 0, wxALL | wxEXPAND, 5);

    column->Add(BoldText(panel, _("Problem description")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    column->Add(BoldText(panel, _("(Information about your application, sofware in use, etc.)")), 0,
                wxLEFT | wxRIGHT | wxBOTTOM, 5);

    auto* description = new wxBoxSizer(wxHORIZONTAL);
    description->Add(new wxStaticText(panel, wxID_ANY, LabelText(kReportFormDescription)), 0,
                     wxALIGN_TOP);
    m_fields[kReportFormDescription] = new wxTextCtrl(
        panel, wxID_ANY, wxString(), wxDefaultPosition, wxSize(25 * pt, 10 * pt), wxTE_MULTILINE,
        wxDefaultValidator, ReportFormFieldName(kReportFormDescription));
    description->Add(m_fields[kReportFormDescription], 1, wxEXPAND);
    column->Add(description, 1, wxALL | wxEXPAND, 5);

    auto* further = new wxStaticText(
        panel, wxID_ANY,
        _("Please deliver further information, which could be helpful to solve your problem, "
          "like wiring, extracts from the program you are using, hardcopies from a scope etc. "
          "as separate file or sheet"));
    further->Wrap(40 * pt);
    column->Add(further, 0, wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(panel, wxID_OK, _("OK"));
    ok->SetToolTip(_("Create problem report"));
    ok->SetDefault();
    auto* cancel = new wxButton(panel, wxID_CANCEL, _("Cancel"));
    cancel->SetToolTip(_("Cancel the creation of problem report"));
    buttons->Add(ok, 0, wxRIGHT, 5);
    buttons->Add(cancel, 0);
    column->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    panel->SetSizer(column);
    // At least its initial size, and never so small that it cuts the controls.
    wxSize least = column->GetMinSize();
    least.IncTo(wxSize(400, 500));
    panel->SetMinSize(least);
    // The dialog's size follows the panel's.
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(panel, 1, wxEXPAND);
    SetSizerAndFit(outer);
    m_fields[0]->SetFocus();
}

wxArrayString ErrorReportDialog::GetValues() const
{
    wxArrayString values;
    for (const wxTextCtrl* field : m_fields)
        values.Add(field->GetValue());
    return values;
}

int ErrorReportDialog::SetValues(const wxArrayString& values)
{
    if (values.size() != size_t(kReportFormFields))
        return -1;
    for (int i = 0; i < kReportFormFields; ++i)
        m_fields[i]->ChangeValue(values[size_t(i)]);
    return 0;
}

} // namespace yrk
