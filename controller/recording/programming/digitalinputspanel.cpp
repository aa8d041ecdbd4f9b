/*
 * Lets the user chain digital input conditions with AND or OR and adds the chain to the trigger
 * list as one start or stop trigger. The constructor lays out six inputs and five operators
 * alternately, with just the first input enabled. On a change, OnChoice reads these controls into
 * a DigitalChoices, lets it apply the rules for clearing and enabling, and writes the result back.
 * OnAdd turns the same kind of snapshot into a formula. Controls are found again by window name,
 * so the names are part of the logic.
 */
#include "controller/recording/programming/digitalinputspanel.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "controller/recording/programming/programmingcolours.h"
#include "controller/recording/recordingtriggerlist.h"

namespace yrk
{

DigitalInputsPanel::DigitalInputsPanel(RecordingTriggerList& triggers, wxWindow* parent,
                                       wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "digitalinputspanel"),
      m_triggers(triggers)
{
    // The position of an entry carries its meaning: 0 is blank, 2n-1 is "Dn=0" and 2n is "Dn=1",
    // so "D3=1" stands at 6. FormulaFromChoices decodes this by arithmetic, so the order must
    // stay.
    wxArrayString inputs;
    inputs.Add(wxString());
    for (int n = 1; n <= 6; ++n)
    {
        inputs.Add(wxString::Format("D%d=0", n));
        inputs.Add(wxString::Format("D%d=1", n));
    }
    // Blank is 0, AND is 1 and OR is 2; the positions go into the formula unchanged, so a
    // translation may alter the texts but not the order.
    wxArrayString operators;
    operators.Add(wxString());
    operators.Add(_("AND"));
    operators.Add(_("OR"));

    auto makeInput = [&](int n)
    {
        auto* c =
            new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(ProgrammingWidth(this, 9), -1),
                         inputs, 0, wxDefaultValidator, wxString::Format("digitalinput%d", n));
        // The other inputs wait until the operator to their left has been chosen.
        c->Enable(n == 0);
        c->Bind(wxEVT_CHOICE, &DigitalInputsPanel::OnChoice, this);
        return c;
    };
    auto makeOperator = [&](int n)
    {
        auto* c =
            new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(ProgrammingWidth(this, 8), -1),
                         operators, 0, wxDefaultValidator, wxString::Format("logicoperator%d", n));
        c->Disable();
        c->Bind(wxEVT_CHOICE, &DigitalInputsPanel::OnChoice, this);
        return c;
    };
    const int flags = wxALL | wxALIGN_CENTER_VERTICAL;
    auto* first = new wxBoxSizer(wxHORIZONTAL);
    first->Add(makeInput(0), 0, flags, 3);
    for (int k = 0; k < 3; ++k)
    {
        first->Add(makeOperator(k), 0, flags, 3);
        first->Add(makeInput(k + 1), 0, flags, 3);
    }
    auto* second = new wxBoxSizer(wxHORIZONTAL);
    for (int k = 3; k < 5; ++k)
    {
        second->Add(makeOperator(k), 0, flags, 3);
        second->Add(makeInput(k + 1), 0, flags, 3);
    }
    const wxString actions[2] = {_("start recording"), _("stop recording")};
    auto* action =
        new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(ProgrammingWidth(this, 23), -1), 2,
                     actions, 0, wxDefaultValidator, "digitalaction");
    action->SetSelection(0);
    second->Add(action, 0, flags, 3);
    auto* button = new wxButton(this, wxID_ANY, _("add trigger"), wxDefaultPosition, wxDefaultSize,
                                0, wxDefaultValidator, "adddigitalinputtrigger");
    button->Bind(wxEVT_BUTTON, &DigitalInputsPanel::OnAdd, this);
    second->Add(button, 0, flags, 3);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->AddSpacer(60);
    top->Add(first, 0, wxLEFT | wxRIGHT, 5);
    top->Add(second, 0, wxLEFT | wxRIGHT, 5);
    SetSizer(top);
}

wxChoice* DigitalInputsPanel::Input(int n) const
{
    return dynamic_cast<wxChoice*>(FindWindowByName(wxString::Format("digitalinput%d", n), this));
}

wxChoice* DigitalInputsPanel::Operator(int n) const
{
    return dynamic_cast<wxChoice*>(FindWindowByName(wxString::Format("logicoperator%d", n), this));
}

// Every index below the two counts needs a control of that name from the constructor. A choice
// without a selection reports wxNOT_FOUND (-1), which the rules treat like the blank entry at 0.
DigitalChoices DigitalInputsPanel::ReadChoices() const
{
    DigitalChoices choices;
    for (int n = 0; n < DigitalChoices::Inputs; ++n)
    {
        choices.input[n] = Input(n)->GetSelection();
        choices.inputEnabled[n] = Input(n)->IsEnabled();
    }
    for (int n = 0; n < DigitalChoices::Operators; ++n)
    {
        choices.logic[n] = Operator(n)->GetSelection();
        choices.logicEnabled[n] = Operator(n)->IsEnabled();
    }
    return choices;
}

void DigitalInputsPanel::ShowChoices(const DigitalChoices& choices)
{
    // Selecting from code sends no wxEVT_CHOICE, so writing the choices back does not re-enter
    // OnChoice.
    auto show = [](wxChoice* c, int selection, bool enabled)
    {
        if (c->GetSelection() != selection)
            c->SetSelection(selection);
        c->Enable(enabled);
    };
    for (int n = 0; n < DigitalChoices::Inputs; ++n)
        show(Input(n), choices.input[n], choices.inputEnabled[n]);
    for (int n = 0; n < DigitalChoices::Operators; ++n)
        show(Operator(n), choices.logic[n], choices.logicEnabled[n]);
}

void DigitalInputsPanel::OnChoice(wxCommandEvent& event)
{
    auto* changed = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!changed)
        return;
    const wxString name = changed->GetName();
    long position = -1;
    // The last character is the index, "logicoperator3" giving 3, so the numbering must stay
    // within one digit.
    if (!name.Right(1).ToLong(&position))
        return;
    DigitalChoices choices = ReadChoices();
    if (name.StartsWith("digitalinput"))
        choices.InputChanged(static_cast<int>(position));
    else
        choices.OperatorChanged(static_cast<int>(position));
    ShowChoices(choices);
    event.Skip();
}

void DigitalInputsPanel::OnAdd(wxCommandEvent& event)
{
    // There is no formula while the first input is blank; later gaps merely shorten it.
    const std::optional<DigitalFormula> formula = FormulaFromChoices(ReadChoices());
    if (!formula)
    {
        const wxString text = _("invalid expression, no inputs selected");
        if (m_messageBox)
            m_messageBox(text, "Message", wxOK | wxCENTRE, this);
        else
            wxMessageBox(text, "Message", wxOK | wxCENTRE, this);
        return;
    }
    auto* action = dynamic_cast<wxChoice*>(FindWindowByName("digitalaction", this));
    // Position 1 is "stop recording"; any other state, no selection included, means start.
    const int act =
        action && action->GetSelection() == 1 ? TRIGGER_RECORD_STOP : TRIGGER_RECORD_START;
    m_triggers.AddDigitalInputsTrigger(formula->inputs, formula->values, formula->operators, act);
    event.Skip();
}

} // namespace yrk
