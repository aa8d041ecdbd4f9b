/*
 * Lays out the page and keeps it in step with the instrument: an entered rate, a request from the
 * duration control or a changed choice goes through the steps object, and only a step that returns
 * true makes the page rebuild its values and show the new readings. Refresh() shows the readings
 * in the same way without a user's edit. The offered values must be in place before requests are
 * read, because the picker's choice is resolved against m_values.
 */
#include "controller/recording/sampling/gui/freesamplingpanel.h"

#include "controller/device/models/jvvxmbase.h"
#include "controller/recording/sampling/gui/samplingentries.h"
#include "controller/recording/sampling/gui/valueselectionpanel.h"
#include "controller/recording/sampling/gui/wavemultiinputctrl.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace yrk
{

JVFreeSamplingPanel::JVFreeSamplingPanel(JVWaveformParams& params, const SamplingMessages& messages,
                                         wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                         const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name), m_params(params), m_messages(messages)
{
    // FromCDouble writes a decimal point in every locale, here with two decimals: 12345.678
    // appears as 12345.68. Without wxTE_PROCESS_ENTER the control would send no wxEVT_TEXT_ENTER,
    // and Enter could not apply the rate.
    m_rate = new wxTextCtrl(this, wxID_ANY, wxString::FromCDouble(m_params.m_recordRate, 2),
                            wxDefaultPosition, wxDefaultSize, wxTE_RIGHT | wxTE_PROCESS_ENTER,
                            RateFilter(), "rate");
    m_duration = new JVWaveMultiInputCtrl(this, wxID_ANY, _("recording duration"), _("in samples"),
                                          wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                          "wavemultiinputctrl");
    m_duration->SetMessages(m_messages);
    m_picker = new JVValueSelectionPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxTAB_TRAVERSAL, "valueselectionpanel");

    auto* rateRow = new wxBoxSizer(wxHORIZONTAL);
    rateRow->Add(5, 5);
    rateRow->Add(new wxStaticText(this, wxID_ANY, _("recording rate")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    rateRow->Add(m_rate, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    rateRow->Add(new wxStaticText(this, wxID_ANY, _("samples per second")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kSamplingStart, _("start recording"), wxDefaultPosition,
                              wxDefaultSize, 0, wxDefaultValidator, "startsampling"),
                 0, wxALL, 5);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, kSamplingAbort, _("abort"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "abortsampling"),
                 0, wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(5, 5);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 5);
    column->Add(rateRow, 0, wxEXPAND);
    column->Add(new wxStaticText(this, wxID_ANY, _("e.g. 20.5k, 1M")), 0, wxLEFT | wxBOTTOM, 40);
    column->Add(m_duration, 0, wxEXPAND);
    column->AddStretchSpacer();
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 5);
    column->Add(buttons, 0, wxEXPAND);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 5);

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(column, 0, wxEXPAND);
    sizer->AddStretchSpacer();
    sizer->Add(m_picker, 0, wxEXPAND);
    SetSizer(sizer);

    m_rate->Bind(wxEVT_TEXT, &JVFreeSamplingPanel::OnRateTyped, this);
    m_rate->Bind(wxEVT_TEXT_ENTER, &JVFreeSamplingPanel::OnRateEnter, this);
    // wxEVT_COMMAND_TEXT_UPDATED is the same event type as wxEVT_TEXT, so the identifier is what
    // keeps text events of other controls on this page away from OnRateRequest.
    Bind(wxEVT_COMMAND_TEXT_UPDATED, &JVFreeSamplingPanel::OnRateRequest, this,
         m_duration->GetId());
    Bind(wxEVT_COMMAND_ENTER, &JVFreeSamplingPanel::OnChoiceChanged, this, m_picker->GetId());

    // A missing device gives the same message as a refused call, and neither ends the
    // construction: the page is still filled below.
    if (!g_device || !g_device->SetSampledValues(wxArrayString()))
        m_messages.Error(_("Error communicating with VXM."));
    Refresh();
}

JVFreeSamplingPanel::~JVFreeSamplingPanel() = default;

// The page reaches its steps only through here, so each use passes the current g_device along with
// the steps and the device pointer held so far.
FreeSamplingSteps& JVFreeSamplingPanel::Steps()
{
    return StepsOnDevice(m_steps, m_stepsDevice, g_device, m_params, m_messages);
}

void JVFreeSamplingPanel::Refresh()
{
    OfferValues();
    // Has to come before ShowReadings(), which only copies what the steps hold into the controls.
    Steps().Refresh();
    ShowReadings();
}

void JVFreeSamplingPanel::OfferValues()
{
    // The picker shows names made from m_values, and Chosen() is given m_values again, so both are
    // replaced together; changing one alone would break the match between a chosen line and its
    // request.
    m_values = SampledValues(m_params);
    m_picker->SetValues(ShortNames(m_values), 1);
}

void JVFreeSamplingPanel::ShowReadings()
{
    FreeSamplingSteps& steps = Steps();
    WriteSilently(m_rate, steps.GetRateText(), &JVFreeSamplingPanel::OnRateTyped, this);
    // Painted after the write, so the entry ends in the applied colour, whereas OnRateTyped paints
    // typed text as pending.
    PaintEntry(m_rate, AppliedEntryColour());
    m_duration->SetLimits(steps.Duration().Span().GetMaximum(), steps.GetRecordRate());
    Layout();
}

std::vector<JVSamplingRq> JVFreeSamplingPanel::GetSelectedRequests() const
{
    return m_picker->Chosen(m_values);
}

uint32_t JVFreeSamplingPanel::GetSampleCount() const
{
    return m_duration->GetValue();
}

std::optional<double> JVFreeSamplingPanel::GetRateValue() const
{
    return ReadNumberEntry(m_rate);
}

float JVFreeSamplingPanel::GetMaxDuration(float rate, bool freshReading)
{
    return Steps().GetMaxDuration(rate, freshReading);
}

void JVFreeSamplingPanel::OnRateTyped(wxCommandEvent&)
{
    PaintEntry(m_rate, PendingEntryColour());
}

// Each step below ran the steps' own refresh when it reached the instrument; the page then
// shows what it read.
void JVFreeSamplingPanel::OnRateEnter(wxCommandEvent&)
{
    // When the step returns false nothing is rewritten: the typed text stays and keeps the pending
    // colour.
    if (Steps().ApplyRate(GetRateValue(), GetSelectedRequests()))
    {
        OfferValues();
        ShowReadings();
    }
}

void JVFreeSamplingPanel::OnRateRequest(wxCommandEvent&)
{
    // The step gets the duration the control holds, not its sample count, since the count for a
    // given duration changes with the rate.
    if (Steps().LowerRateFor(m_duration->GetDuration(), GetSelectedRequests()))
    {
        OfferValues();
        ShowReadings();
    }
}

void JVFreeSamplingPanel::OnChoiceChanged(wxCommandEvent&)
{
    if (Steps().ProgramValues(GetSelectedRequests()))
    {
        OfferValues();
        ShowReadings();
    }
}

} // namespace yrk
