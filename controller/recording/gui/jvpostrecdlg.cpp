/*
 * Shows the figures of a finished recording and asks whether to view it now. A recording is first
 * turned into display texts, which the second constructor passes to Build; Build stacks the
 * controls in one vertical sizer. Nothing is bound to the two buttons: their standard ids let
 * wxDialog itself end the modal loop with wxID_OK or wxID_CANCEL.
 */
#include "controller/recording/gui/jvpostrecdlg.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "controller/recording/recordingstats.h"

namespace yrk
{

JVPostRecDlg::JVPostRecDlg(wxWindow* owner, const JVRec& recording)
    : JVPostRecDlg(owner, JVMakeRecordingStats(recording, wxDateTime::Now()))
{
}

JVPostRecDlg::JVPostRecDlg(wxWindow* owner, const JVRecordingStats& stats)
    : wxDialog(owner, wxID_ANY, _("Recording finished"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxSTAY_ON_TOP, "dialog")
{
    Build(stats);
}

void JVPostRecDlg::Build(const JVRecordingStats& stats)
{
    wxFont bold = GetFont();
    bold.MakeBold();
    auto* top = new wxBoxSizer(wxVERTICAL);
    if (!stats.ending.empty())
    {
        // Above the figures: a recording cut short must not read as one that was stopped.
        auto* ending = new wxStaticText(this, wxID_ANY, stats.ending);
        ending->SetFont(bold);
        top->Add(ending, 0, wxALL, 5);
    }
    auto* heading = new wxStaticText(this, wxID_ANY, _("Statistics:"));
    heading->SetFont(bold);
    top->Add(heading, 0, wxALL, 5);

    // Two columns, filled in the order of adding: each pass of the loop must add a label and then
    // its value, or the following cells shift.
    auto* grid = new wxFlexGridSizer(2, 5, 10);
    const std::pair<wxString, wxString> lines[] = {
        {_("Number of values:"), stats.rows},
        {_("Size of recording file:"), stats.fileSize},
        {_("Start time:"), stats.start},
        {_("Duration:"), stats.duration},
    };
    for (const auto& [label, value] : lines)
    {
        grid->Add(new wxStaticText(this, wxID_ANY, label));
        grid->Add(
            new wxStaticText(this, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, 0, "value"));
    }
    top->Add(grid, 0, wxALL, 5);

    auto* question =
        new wxStaticText(this, wxID_ANY, _("Do you want to view and export the recording now?"));
    question->SetFont(bold);
    top->Add(question, 0, wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, _("View recording.")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("View recording later.")), 0, wxALL, 5);
    top->Add(buttons, 0, wxALIGN_CENTER);
    // Comes after all the adding, because the fit measures the controls already in the sizer.
    SetSizerAndFit(top);
    Centre();
}

} // namespace yrk
