/*
 * Lets the user narrow one indexed value to a range of indices and to all, odd or even ones, and
 * turns that choice into a list of values. The constructor fills m_selection from the value and
 * builds the controls from it. Each spin event then goes through OnRangeChanged to TakeControls,
 * which stores the changed end in m_selection and brings the other control in line. The filter
 * stays in the radio box until GetSelectedValues reads it together with both spin controls.
 */
#include "controller/recording/export/gui/jvharmexportselectiondialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace yrk
{

JVHarmExportSelectionDialog::JVHarmExportSelectionDialog(const JVRq& value, wxWindow* parent,
                                                         wxWindowID id, const wxString& title,
                                                         const wxPoint& pos, const wxSize& size,
                                                         long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name), m_selection(value)
{
    // The controls are children of the panel and the panel is a child of the dialog, so wxWidgets
    // deletes them with it; the member pointers own nothing.
    auto* panel =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(200, 200), wxTAB_TRAVERSAL, "panel");
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(panel, wxID_ANY, m_selection.GetLabel()), 0, wxALL, 5);

    auto* grid = new wxFlexGridSizer(2, 5, 5);
    // Both spin controls get the full limits of the value, not each other's position, so either
    // end can be moved past the other and TakeControls settles the crossing.
    const int32_t low = m_selection.GetMin();
    const int32_t high = m_selection.GetMax();
    grid->Add(new wxStaticText(panel, wxID_ANY, _("From:")), 0, wxALIGN_CENTER_VERTICAL);
    m_from = new wxSpinCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxSP_ARROW_KEYS, low, high, m_selection.GetFrom(), "minlistctrl");
    grid->Add(m_from);
    grid->Add(new wxStaticText(panel, wxID_ANY, _("To:")), 0, wxALIGN_CENTER_VERTICAL);
    m_to = new wxSpinCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                          wxSP_ARROW_KEYS, low, high, m_selection.GetTo(), "maxlistctrl");
    grid->Add(m_to);
    top->Add(grid, 0, wxALL, 5);

    m_filter = new wxRadioBox(panel, wxID_ANY, _("Filter selection"), wxDefaultPosition,
                              wxDefaultSize, JVHarmonicSelection::GetFilterChoices(), 1,
                              wxRA_SPECIFY_COLS, wxDefaultValidator, "harmonicexportctrl");
    // The enum value serves as the index of the radio button here, so the filter constants and the
    // order of GetFilterChoices have to agree.
    m_filter->SetSelection(JVHarmonicSelection::AllHarmonics);
    top->Add(m_filter, 0, wxALL | wxEXPAND, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The standard ids are enough to end the modal run: wxDialog handles wxID_OK and wxID_CANCEL
    // itself, so no handler is bound.
    buttons->Add(new wxButton(panel, wxID_OK, _("OK")), 0, wxALL, 5);
    buttons->Add(new wxButton(panel, wxID_CANCEL, _("Cancel")), 0, wxALL, 5);
    top->Add(buttons, 0, wxALIGN_CENTER);
    panel->SetSizerAndFit(top);

    auto* frame = new wxBoxSizer(wxVERTICAL);
    frame->Add(panel, 1, wxEXPAND);
    SetSizer(frame);
    // A size given by the caller is kept; only the default size is replaced by one that fits the
    // panel.
    if (size == wxDefaultSize)
    {
        Fit();
    }

    // The arrows and a typed value once it is taken (Enter, leaving the field) both come as
    // the spin event; each keystroke does not, or typing "25" into "To:" would pass through 2
    // and drag "From:" down with it.
    m_from->Bind(wxEVT_SPINCTRL, &JVHarmExportSelectionDialog::OnRangeChanged, this);
    m_to->Bind(wxEVT_SPINCTRL, &JVHarmExportSelectionDialog::OnRangeChanged, this);
}

void JVHarmExportSelectionDialog::OnRangeChanged(wxSpinEvent& event)
{
    TakeControls(event.GetEventObject() == m_from);
}

void JVHarmExportSelectionDialog::TakeControls(bool fromChanged)
{
    // Only the other control moves, so the one being typed into keeps its caret.
    if (fromChanged)
    {
        m_selection.SetFrom(m_from->GetValue());
        if (m_to->GetValue() != m_selection.GetTo())
        {
            m_to->SetValue(m_selection.GetTo());
        }
    }
    else
    {
        m_selection.SetTo(m_to->GetValue());
        if (m_from->GetValue() != m_selection.GetFrom())
        {
            m_from->SetValue(m_selection.GetFrom());
        }
    }
}

std::vector<JVRq> JVHarmExportSelectionDialog::GetSelectedValues() const
{
    // Indexed by the radio button's position, so its order must follow that of the choices shown.
    static const JVHarmonicSelection::Filter filters[] = {JVHarmonicSelection::AllHarmonics,
                                                          JVHarmonicSelection::OddHarmonics,
                                                          JVHarmonicSelection::EvenHarmonics};
    // What the controls show, a value still being typed included.
    JVHarmonicSelection selection = m_selection;
    // Works on the copy, which keeps this method const. SetTo comes second and so has the last
    // word if the typed ends cross.
    selection.SetFrom(m_from->GetValue());
    selection.SetTo(m_to->GetValue());
    const int chosen = m_filter->GetSelection();
    // With no button selected wxWidgets returns -1, which would index before the array; that case
    // takes all indices.
    selection.SetFilter(chosen >= 0 && chosen < 3 ? filters[chosen]
                                                  : JVHarmonicSelection::AllHarmonics);
    return selection.GetSelectedValues();
}

} // namespace yrk
