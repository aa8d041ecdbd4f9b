/*
 * Couples a duration entry and a sample count through one RecordingDuration, m_span, which does
 * the converting and limiting. Typing in either entry goes to m_span, and the other entry is then
 * rewritten from it without setting off its own handler. Enter in the duration entry settles a
 * time that was not accepted, either by clamping it or by passing a rate request to the parent.
 * SetLimits supplies the maximum and the rate on which all of this rests.
 */
#include "controller/recording/sampling/gui/wavemultiinputctrl.h"

#include "controller/recording/sampling/gui/samplingentries.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace yrk
{

namespace
{

void AddCentred(wxSizer* row, wxWindow* item)
{
    row->Add(item, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

} // namespace

JVWaveMultiInputCtrl::JVWaveMultiInputCtrl(wxWindow* parent, wxWindowID id,
                                           const wxString& firstLabel, const wxString& secondLabel,
                                           const wxPoint& pos, const wxSize& size, long style,
                                           const wxString& name)
    : wxPanel(parent, id, pos, size, style, name)
{
    m_duration = new wxTextCtrl(this, wxID_ANY, "0.0", wxDefaultPosition, wxDefaultSize,
                                wxTE_RIGHT | wxTE_PROCESS_ENTER, TimeFilter(), "duration");
    FitTimeEntry(m_duration);
    m_maximum = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                                 "maximumduration");
    // Has no wxTE_PROCESS_ENTER, unlike the duration: a count is handled completely as it is typed
    // and leaves nothing for Enter to decide.
    m_samples = new wxTextCtrl(this, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, wxTE_RIGHT,
                               CountFilter(), "samples");

    auto* first = new wxBoxSizer(wxHORIZONTAL);
    AddCentred(first, new wxStaticText(this, wxID_ANY, firstLabel));
    AddCentred(first, m_duration);
    AddCentred(first, new wxStaticText(this, wxID_ANY, "s"));
    AddCentred(first, m_maximum);
    first->AddStretchSpacer();
    auto* second = new wxBoxSizer(wxHORIZONTAL);
    AddCentred(second, new wxStaticText(this, wxID_ANY, secondLabel));
    AddCentred(second, m_samples);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(5, 5);
    column->Add(first, 0, wxEXPAND);
    column->Add(second, 0, wxEXPAND);
    SetSizer(column);

    m_duration->Bind(wxEVT_TEXT, &JVWaveMultiInputCtrl::OnDuration, this);
    m_duration->Bind(wxEVT_TEXT_ENTER, &JVWaveMultiInputCtrl::OnDurationEnter, this);
    m_samples->Bind(wxEVT_TEXT, &JVWaveMultiInputCtrl::OnSamples, this);
}

// Gives m_span the new maximum and rate, then rewrites both entries from it, since the same count
// lasts a different time at another rate: 1000 samples take 1 s at 1000 per second and 0.5 s at
// 2000.
void JVWaveMultiInputCtrl::SetLimits(uint32_t maximum, double rate)
{
    m_span.SetLimits(maximum, rate);
    WriteDuration(m_span.Span().GetSeconds());
    WriteSamples(m_span.Span().GetSamples());
    m_maximum->SetLabel(m_span.MaximumText());
    // The label's new width reaches the page, which lays itself out again.
    InvalidateBestSize();
    Layout();
}

// Reads the entry, not m_span. While a typed duration is pending, the entry still shows the count
// written before it, because OnDuration returns without touching it.
uint32_t JVWaveMultiInputCtrl::GetValue() const
{
    return ReadCountEntry(m_samples);
}

double JVWaveMultiInputCtrl::GetDuration() const
{
    return ReadNumberEntry(m_duration).value_or(0.0);
}

void JVWaveMultiInputCtrl::OnDuration(wxCommandEvent&)
{
    // Text that is no number arrives as nullopt. On refusal the typed text stays, so the user can
    // go on editing or press Enter.
    if (!m_span.TypeDuration(ReadNumberEntry(m_duration)))
    {
        PaintEntry(m_duration, PendingEntryColour());
        return;
    }
    PaintEntry(m_duration, AppliedEntryColour());
    WriteSamples(m_span.Span().GetSamples());
}

void JVWaveMultiInputCtrl::OnDurationEnter(wxCommandEvent&)
{
    // Only handed over here; EnterDuration decides whether the question is put at all.
    const auto ask = [this]
    {
        return m_messages.Ask(
            _("Should the recording rate be reduced to allow this recording duration?"),
            _("Maximum duration exceeded"));
    };
    // EnterDuration gets no text: it works from what m_span was given while the user typed, so
    // OnDuration must have run for the current entry.
    switch (m_span.EnterDuration(ask))
    {
    case RecordingDuration::Enter::Nothing:
        // Returns before the painting below, leaving the entry's colour alone.
        return;
    case RecordingDuration::Enter::Clamped:
        WriteDuration(m_span.Span().GetSeconds());
        WriteSamples(m_span.Span().GetSamples());
        break;
    case RecordingDuration::Enter::RateRequest:
        // The entry still holds the typed duration at this point, so the parent's handler can
        // fetch it with GetDuration and call SetLimits before this returns.
        TellParent(this, wxEVT_COMMAND_TEXT_UPDATED);
        break;
    }
    PaintEntry(m_duration, AppliedEntryColour());
}

// Lets m_span take the typed count and shows what it made of it. If it keeps 1000 of a typed 5000,
// the entry is rewritten to 1000 and the duration follows from 1000.
void JVWaveMultiInputCtrl::OnSamples(wxCommandEvent&)
{
    const uint32_t typed = ReadCountEntry(m_samples);
    m_span.TypeSamples(typed);
    // A count kept as typed is not written back, which leaves the caret where the user is typing.
    if (m_span.Span().GetSamples() != typed)
        WriteSamples(m_span.Span().GetSamples());
    WriteDuration(m_span.Span().GetSeconds());
}

void JVWaveMultiInputCtrl::WriteDuration(double seconds)
{
    // The handler named must be the one the constructor bound: with another, Unbind would find
    // nothing and the Bind after it would add a second handler to the entry.
    WriteSilently(m_duration, SecondsText(seconds), &JVWaveMultiInputCtrl::OnDuration, this);
}

void JVWaveMultiInputCtrl::WriteSamples(uint32_t samples)
{
    WriteSilently(m_samples, CountText(samples), &JVWaveMultiInputCtrl::OnSamples, this);
}

} // namespace yrk
