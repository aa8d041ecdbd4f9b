/*
 * Runs the window in which the user programs the triggers of a recording. The three pages edit the
 * caller's trigger list at once, so the dialog holds no copy of it: it shows the list's
 * descriptions and reads them again when a button or check box event climbs up from a page.
 * ShowModal first brings pages and list into step, then enters the modal loop. OK checks the time
 * fields, then the list, and may ask before it closes. Cancel and the close box undo no edits; in
 * a modal run the return code tells the caller which way it ended.
 */
#include "controller/recording/programming/recordprogrammingdialog.h"

#include <wx/button.h>
#include <wx/dateevt.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "controller/recording/programming/digitalinputspanel.h"
#include "controller/recording/programming/measuringvaluespanel.h"
#include "controller/recording/programming/startstoppanel.h"
#include "controller/recording/recordingtriggerlist.h"

namespace yrk
{

RecordProgrammingDialog::RecordProgrammingDialog(RecordingTriggerList& triggers, wxWindow* parent,
                                                 wxWindowID id, const wxString& title,
                                                 const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "recordprogrammingdialog"), m_triggers(triggers)
{
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* top = new wxBoxSizer(wxVERTICAL);
    // At least 400 by 500, and as large as the widest page's row needs.
    top->SetMinSize(wxSize(400, 500));
    top->AddSpacer(5);
    m_notebook =
        new wxNotebook(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "programmingtabs");
    // A notebook takes its own children as pages, so each page gets m_notebook as parent. That
    // also puts the pages below the dialog in the window tree, which lets their command events
    // climb to the handlers bound at the end.
    m_startStop = new StartStopPanel(triggers, m_notebook);
    m_measuring = new MeasuringValuesPanel(triggers, m_notebook);
    m_digital = new DigitalInputsPanel(triggers, m_notebook);
    m_notebook->AddPage(m_startStop, _("start/stop time"), true);
    m_notebook->AddPage(m_measuring, _("measuring value triggers"));
    m_notebook->AddPage(m_digital, _("digital inputs triggers"));
    top->Add(m_notebook, 2, wxEXPAND | wxALL, 5);
    top->AddSpacer(10);
    top->Add(new wxStaticText(panel, wxID_ANY, _("List of programmed triggers"), wxDefaultPosition,
                              wxDefaultSize, 0, "staticText"),
             0, wxLEFT | wxRIGHT, 5);
    m_list = new wxListBox(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                           wxDefaultValidator, "listBox");
    top->Add(m_list, 1, wxEXPAND | wxALL, 5);
    m_remove = new wxButton(panel, wxID_ANY, _("remove selected trigger"), wxDefaultPosition,
                            wxDefaultSize, 0, wxDefaultValidator, "removetrigger");
    m_remove->Disable();
    top->Add(m_remove, 0, wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(panel, wxID_OK, _("OK"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button");
    ok->SetToolTip(_("Confirm your programmed settings"));
    auto* abort = new wxButton(panel, wxID_CANCEL, _("Abort"), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "button");
    abort->SetToolTip(_("Leave without enabling the programming"));
    buttons->Add(ok, 0, wxALL, 5);
    buttons->Add(abort, 0, wxALL, 5);
    top->Add(buttons, 0, wxALIGN_RIGHT);
    panel->SetSizer(top);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(panel, 1, wxEXPAND);
    // Comes after all controls are in place: the fit replaces the size passed to the base class
    // and makes the result the dialog's smallest size.
    SetSizerAndFit(outer);

    m_digital->SetMessageBox(m_messageBox);
    // Bound without an id so that button events from the pages arrive here too. Handlers bound at
    // run time are searched before wxDialog's own event table, and OnButton does not skip, so the
    // library's OK and Cancel handling stays out and OnOK decides whether the dialog closes.
    Bind(wxEVT_BUTTON, &RecordProgrammingDialog::OnButton, this);
    Bind(wxEVT_CHECKBOX, &RecordProgrammingDialog::OnCheckBox, this);
    m_list->Bind(wxEVT_LISTBOX, &RecordProgrammingDialog::OnListSelected, this);
    Bind(wxEVT_DATE_CHANGED, &RecordProgrammingDialog::OnPageDate, this, m_startStop->GetId());
    Bind(wxEVT_CLOSE_WINDOW, &RecordProgrammingDialog::OnClose, this);
}

void RecordProgrammingDialog::SetMessageBox(const ProgrammingMessageBox& box)
{
    m_messageBox = box;
    m_digital->SetMessageBox(box);
}

bool RecordProgrammingDialog::UsesPCClock() const
{
    return m_startStop->UsesPCClock();
}

void RecordProgrammingDialog::RefreshList()
{
    m_list->Clear();
    const wxArrayString lines = m_triggers.GetDescriptions();
    if (!lines.empty())
        m_list->Append(lines);
}

// MovePickersToNow looks at the check boxes that LoadFromTriggers has just set; with the two
// swapped it would judge by the boxes of the previous showing.
void RecordProgrammingDialog::PrepareForShowing()
{
    RefreshList();
    m_startStop->LoadFromTriggers();
    m_startStop->MovePickersToNow();
    if (m_requests)
        m_measuring->SetRequests(m_requests());
    m_triggers.Reset();
}

int RecordProgrammingDialog::ShowModal()
{
    PrepareForShowing();
    return wxDialog::ShowModal();
}

void RecordProgrammingDialog::OnButton(wxCommandEvent& event)
{
    if (event.GetId() == wxID_OK)
    {
        OnOK();
        return;
    }
    if (event.GetId() == wxID_CANCEL)
    {
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
            Hide();
        return;
    }
    if (event.GetEventObject() == m_remove)
    {
        // The box is filled in the order of GetDescriptions, so its index fits RemoveAt as it
        // stands; a sorted box would remove the wrong trigger. RefreshList clears the selection
        // without touching the button, hence the test for none.
        const int selected = m_list->GetSelection();
        if (selected != wxNOT_FOUND)
            m_triggers.RemoveAt(selected);
        m_remove->Disable();
    }
    // Every other button reached us from a page: the list follows what it changed.
    RefreshList();
}

// The start/stop page's own handlers run first and then skip the event, so the trigger list is
// already edited when it gets here.
void RecordProgrammingDialog::OnCheckBox(wxCommandEvent&)
{
    RefreshList();
}

void RecordProgrammingDialog::OnListSelected(wxCommandEvent&)
{
    m_remove->Enable(m_list->GetSelection() != wxNOT_FOUND);
}

void RecordProgrammingDialog::OnOK()
{
    // The list holds the last time such a field showed; the user is not left to guess which.
    const wxString fieldError = m_startStop->GetTimeFieldError();
    if (!fieldError.empty())
    {
        ShowBox(fieldError, _("Error"), wxOK | wxICON_ERROR);
        return;
    }
    const wxString messages = m_triggers.Validate();
    if (!messages.empty())
    {
        const int answer = ShowBox(ConfirmationText(messages), _("Warning"),
                                   wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
        // wxMessageBox answers wxYES, a message dialog's ShowModal wxID_YES, and a box handed in
        // may use either, so both count as consent. Another answer keeps the dialog open.
        if (answer != wxID_YES && answer != wxYES)
            return;
    }
    if (IsModal())
        EndModal(wxID_OK);
    else
    {
        SetReturnCode(wxID_OK);
        Hide();
    }
}

int RecordProgrammingDialog::ShowBox(const wxString& text, const wxString& caption, long style)
{
    return m_messageBox ? m_messageBox(text, caption, style, this)
                        : wxMessageBox(text, caption, style, this);
}

// The window is hidden, not destroyed, so the same dialog object can be shown again.
void RecordProgrammingDialog::OnClose(wxCloseEvent&)
{
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

// A wxDialog stops command events from climbing to its parent, so the page's request to set the
// clock is sent on by hand, under the dialog's id and with the time read anew.
void RecordProgrammingDialog::OnPageDate(wxDateEvent& event)
{
    if (event.GetEventObject() != m_startStop || !GetParent())
        return;
    wxDateTime now = wxDateTime::Now();
    now.SetMillisecond(0);
    wxDateEvent forward(this, now, wxEVT_DATE_CHANGED);
    forward.SetId(GetId());
    GetParent()->GetEventHandler()->ProcessEvent(forward);
}

} // namespace yrk
