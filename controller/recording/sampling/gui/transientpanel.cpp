/*
 * Runs the transient page by passing values between its controls and the TransientSteps object
 * that Steps() supplies for the current device. A refresh refills the picker and the rate, then
 * goes on to the span limits and the transfer time; an accepted rate joins the same path at
 * ShowRate. The spans and the picker hold the user's choices themselves, and the getters read them
 * from there. Refresh has to run before the selected requests mean anything, since it fills the
 * list that the picker's indices point into.
 */
#include "controller/recording/sampling/gui/transientpanel.h"

#include "controller/device/models/jvvxmbase.h"
#include "controller/recording/sampling/gui/samplingentries.h"
#include "controller/recording/sampling/gui/valueselectionpanel.h"
#include "controller/recording/sampling/gui/waveselectorctrl.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace yrk
{

JVTransientPanel::JVTransientPanel(JVWaveformParams& params, const SamplingMessages& messages,
                                   wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name), m_params(params), m_messages(messages)
{
    // The handlers are bound at the end of the constructor, so this first text does not count as
    // typed. wxTE_PROCESS_ENTER is what makes the control send the wxEVT_TEXT_ENTER that applies
    // the rate.
    m_rate = new wxTextCtrl(this, wxID_ANY,
                            wxString::FromCDouble(m_params.m_transientParams.m_recordingRate, 2),
                            wxDefaultPosition, wxDefaultSize, wxTE_RIGHT | wxTE_PROCESS_ENTER,
                            wxDefaultValidator, "rate");
    m_spans = new JVWaveSelectorCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxTAB_TRAVERSAL, "samplingctrl");
    // IsContinuous tests for index 0, so continuous recording has to stay the first choice.
    const wxString stops[] = {_("continuous recording"), _("stop after first transient")};
    m_stop = new wxRadioBox(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 2, stops, 1,
                            wxRA_SPECIFY_ROWS, wxDefaultValidator, "stopchoice");
    m_stop->SetSelection(0);
    // Starts empty; ShowTransferTime writes the text and lays the page out again for its width.
    m_transfer = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_CENTRE_HORIZONTAL, "transfertime");
    m_picker = new JVValueSelectionPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxTAB_TRAVERSAL, "valueselectionpanel");

    auto* rateRow = new wxBoxSizer(wxHORIZONTAL);
    rateRow->Add(5, 5);
    rateRow->Add(new wxStaticText(this, wxID_ANY, _("recording rate:")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    rateRow->Add(m_rate, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    rateRow->Add(new wxStaticText(this, wxID_ANY, _("samples per second")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Neither button is bound here: their command events travel up the window hierarchy, where the
    // identifiers kSamplingStart and kSamplingAbort tell them apart.
    buttons->Add(new wxButton(this, kSamplingStart, _("start search for transient events"),
                              wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                              "startsampling"),
                 0, wxALL, 5);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, kSamplingAbort, _("abort"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "abortsampling"),
                 0, wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(5, 5);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 5);
    column->Add(rateRow, 0, wxEXPAND);
    column->Add(m_spans, 0, wxEXPAND);
    column->Add(m_stop, 0, wxALL, 10);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 5);
    column->Add(m_transfer, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    column->AddStretchSpacer();
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 5);
    column->Add(buttons, 0, wxEXPAND);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 5);

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // The column has proportion 1 and takes the extra width, while the picker keeps its own width
    // and only grows in height.
    sizer->Add(column, 1, wxEXPAND);
    sizer->Add(m_picker, 0, wxEXPAND);
    SetSizer(sizer);

    m_rate->Bind(wxEVT_TEXT, &JVTransientPanel::OnRateTyped, this);
    m_rate->Bind(wxEVT_TEXT_ENTER, &JVTransientPanel::OnRateEnter, this);
    // Bound on the page with the identifier of m_spans, so this handler answers the spans' report
    // and not the same event type from another child.
    Bind(wxEVT_COMMAND_ENTER, &JVTransientPanel::OnSpansChanged, this, m_spans->GetId());
}

JVTransientPanel::~JVTransientPanel() = default;

// m_steps starts empty and g_device can differ from one call to the next, so the other methods
// come through here each time instead of using the pointer directly.
TransientSteps& JVTransientPanel::Steps()
{
    return StepsOnDevice(m_steps, m_stepsDevice, g_device, m_params, m_messages);
}

// Hides wxWindow::Refresh: called on a JVTransientPanel this reloads the page, while a call
// through a wxWindow pointer still asks for a repaint.
void JVTransientPanel::Refresh()
{
    // m_values and the picker's names must be replaced together and in the same order, because the
    // picker returns indices that GetSelectedRequests looks up in m_values.
    m_values = SampledValues(m_params);
    m_picker->SetValues(ShortNames(m_values), 1);
    // The default choice fills in only for an empty selection, so quantities the user picked
    // earlier are not added to. It has to follow SetValues, as only offered names can be selected.
    if (m_picker->GetSelectedIndices().empty())
        m_picker->SelectValues(ShortNames(Steps().DefaultChoice()));
    WriteSilently(m_rate, Steps().GetRateText(), &JVTransientPanel::OnRateTyped, this);
    ShowRate();
}

void JVTransientPanel::ShowRate()
{
    TransientSteps& steps = Steps();
    // The steps are refreshed before their maxima and rate are read, so that m_spans gets limits
    // belonging to the present rate.
    steps.Refresh();
    m_spans->SetLimits(steps.Spans().Before().GetMaximum(), steps.Spans().After().GetMaximum(),
                       steps.GetRecordingRate());
    // Comes last because it reads the counts back from m_spans, which has just been given new
    // limits.
    ShowTransferTime();
}

// Looks the picker's indices up in m_values and leaves out an index beyond its end. Before the
// first Refresh m_values is empty, and so is the result.
std::vector<JVSamplingRq> JVTransientPanel::GetSelectedRequests() const
{
    return m_picker->Chosen(m_values);
}

uint32_t JVTransientPanel::GetSamplesBefore() const
{
    return m_spans->GetSamplesBefore();
}

uint32_t JVTransientPanel::GetSamplesAfter() const
{
    return m_spans->GetSamplesAfter();
}

bool JVTransientPanel::IsContinuous() const
{
    return m_stop->GetSelection() == 0;
}

// Typing only marks the rate as pending; nothing is applied until Enter.
void JVTransientPanel::OnRateTyped(wxCommandEvent&)
{
    PaintEntry(m_rate, PendingEntryColour());
}

// Applies the typed rate on Enter. The text-changed handler is detached meanwhile and must be
// attached again on both outcomes: an early return in between would leave later typing unmarked.
void JVTransientPanel::OnRateEnter(wxCommandEvent&)
{
    m_rate->Unbind(wxEVT_TEXT, &JVTransientPanel::OnRateTyped, this);
    // Text that is no number goes in as nullopt. When ApplyRate returns false, the typed text, its
    // colour and the span limits all stay as they were, and the user can correct the entry.
    if (Steps().ApplyRate(ReadNumberEntry(m_rate)))
    {
        // Shows the rate as the steps now hold it, which need not be written the way the user
        // typed it.
        m_rate->ChangeValue(Steps().GetRateText());
        PaintEntry(m_rate, AppliedEntryColour());
        ShowRate();
    }
    m_rate->Bind(wxEVT_TEXT, &JVTransientPanel::OnRateTyped, this);
}

void JVTransientPanel::OnSpansChanged(wxCommandEvent&)
{
    ShowTransferTime();
}

// Works the time out from the number of chosen quantities and both counts: two quantities with 100
// samples before and 400 after are passed on as 2, 100 and 400.
void JVTransientPanel::ShowTransferTime()
{
    m_transfer->SetLabel(
        TransferText(TransferSeconds(static_cast<uint32_t>(m_picker->GetSelectedIndices().size()),
                                     GetSamplesBefore(), GetSamplesAfter())));
    // The new text can have another width, so the sizer has to centre the label afresh.
    Layout();
}

} // namespace yrk
