/*
 * Links two pairs of text entries, a time and a sample count on each side of an event, so that
 * typing in one rewrites its partner. A typed text goes through TimeTyped or SamplesTyped into
 * m_spans, which limits it and derives the other quantity. The results are then written back to
 * the entries, and the parent is told last. The count getters read the entries' text rather than
 * m_spans, so the entries must be up to date before the parent is notified.
 */
#include "controller/recording/sampling/gui/waveselectorctrl.h"

#include "controller/recording/sampling/gui/samplingentries.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace yrk
{

namespace
{

// The parent window destroys the entry along with its other children, so the raw pointers kept in
// the control need no delete.
wxTextCtrl* Entry(wxWindow* parent, const char* text, const wxTextValidator& filter,
                  const char* name)
{
    return new wxTextCtrl(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxTE_RIGHT,
                          filter, name);
}

void AddCentred(wxSizer* row, wxWindow* item)
{
    row->Add(item, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

} // namespace

JVWaveSelectorCtrl::JVWaveSelectorCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                       const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name)
{
    // Creation order is also the tab order: both times, then both counts, matching the two rows
    // laid out below.
    m_timeBefore = Entry(this, "0.0", TimeFilter(), "timebefore");
    m_timeAfter = Entry(this, "0.0", TimeFilter(), "timeafter");
    m_samplesBefore = Entry(this, "0", CountFilter(), "samplesbefore");
    m_samplesAfter = Entry(this, "0", CountFilter(), "samplesafter");
    FitTimeEntry(m_timeBefore);
    FitTimeEntry(m_timeAfter);

    auto* times = new wxBoxSizer(wxHORIZONTAL);
    AddCentred(times, new wxStaticText(this, wxID_ANY, _("Time before event:")));
    AddCentred(times, m_timeBefore);
    AddCentred(times, new wxStaticText(this, wxID_ANY, "s"));
    times->AddStretchSpacer();
    AddCentred(times, new wxStaticText(this, wxID_ANY, _("Time after event:")));
    AddCentred(times, m_timeAfter);
    AddCentred(times, new wxStaticText(this, wxID_ANY, "s"));

    auto* counts = new wxBoxSizer(wxHORIZONTAL);
    AddCentred(counts, new wxStaticText(this, wxID_ANY, _("Samples before event:")));
    AddCentred(counts, m_samplesBefore);
    counts->AddStretchSpacer();
    AddCentred(counts, new wxStaticText(this, wxID_ANY, _("Samples after event:")));
    AddCentred(counts, m_samplesAfter);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(5, 5);
    column->Add(times, 0, wxEXPAND);
    column->Add(counts, 0, wxEXPAND);
    // The panel takes ownership of the column, which in turn owns both rows.
    SetSizer(column);

    // Bound last, so nothing done to the entries during construction can reach a handler while the
    // control is half built.
    m_timeBefore->Bind(wxEVT_TEXT, &JVWaveSelectorCtrl::OnTimeBefore, this);
    m_timeAfter->Bind(wxEVT_TEXT, &JVWaveSelectorCtrl::OnTimeAfter, this);
    m_samplesBefore->Bind(wxEVT_TEXT, &JVWaveSelectorCtrl::OnSamplesBefore, this);
    m_samplesAfter->Bind(wxEVT_TEXT, &JVWaveSelectorCtrl::OnSamplesAfter, this);
}

// Discards whatever was typed: with a maximum of 1000 samples at a rate of 500, that side shows
// 1000 samples and 2 seconds again.
void JVWaveSelectorCtrl::SetLimits(uint32_t maxBefore, uint32_t maxAfter, double rate)
{
    m_spans.SetLimits(maxBefore, maxAfter, rate);
    for (bool before : {true, false})
    {
        const SampleSpan& side = before ? m_spans.Before() : m_spans.After();
        WriteSamples(before, side.GetSamples());
        WriteTime(before, side.GetSeconds());
    }
}

uint32_t JVWaveSelectorCtrl::GetSamplesBefore() const
{
    return ReadCountEntry(m_samplesBefore);
}

uint32_t JVWaveSelectorCtrl::GetSamplesAfter() const
{
    return ReadCountEntry(m_samplesAfter);
}

void JVWaveSelectorCtrl::TimeTyped(bool before)
{
    const SpanClamps clamps = m_spans.TypeTime(before, ReadNumberEntry(GetTimeEntry(before)));
    // The typed entry is rewritten only if its span was clamped; otherwise the user's text and
    // cursor stay as they are and just the partner entry changes.
    ShowClamped(clamps);
    WriteSamples(before, (before ? m_spans.Before() : m_spans.After()).GetSamples());
    TellParent(this, wxEVT_COMMAND_ENTER);
}

void JVWaveSelectorCtrl::SamplesTyped(bool before)
{
    const SpanClamps clamps = m_spans.TypeSamples(before, ReadCountEntry(GetSamplesEntry(before)));
    ShowClamped(clamps);
    WriteTime(before, (before ? m_spans.Before() : m_spans.After()).GetSeconds());
    TellParent(this, wxEVT_COMMAND_ENTER);
}

void JVWaveSelectorCtrl::ShowClamped(const SpanClamps& clamps)
{
    for (bool before : {true, false})
    {
        if (!(before ? clamps.before : clamps.after))
            continue;
        const SampleSpan& side = before ? m_spans.Before() : m_spans.After();
        WriteSamples(before, side.GetSamples());
        WriteTime(before, side.GetSeconds());
    }
}

// Setting a text control's value normally raises wxEVT_TEXT, which would send the derived number
// back through the typing path. The handler named here must therefore be the one the constructor
// bound to the same entry.
void JVWaveSelectorCtrl::WriteTime(bool before, double seconds)
{
    if (before)
        WriteSilently(m_timeBefore, SecondsText(seconds), &JVWaveSelectorCtrl::OnTimeBefore, this);
    else
        WriteSilently(m_timeAfter, SecondsText(seconds), &JVWaveSelectorCtrl::OnTimeAfter, this);
}

void JVWaveSelectorCtrl::WriteSamples(bool before, uint32_t samples)
{
    if (before)
        WriteSilently(m_samplesBefore, CountText(samples), &JVWaveSelectorCtrl::OnSamplesBefore,
                      this);
    else
        WriteSilently(m_samplesAfter, CountText(samples), &JVWaveSelectorCtrl::OnSamplesAfter,
                      this);
}

} // namespace yrk
