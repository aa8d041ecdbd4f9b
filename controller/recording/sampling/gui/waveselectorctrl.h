// The transient page's two spans, before and after the event, each typed as a time or as a
// count at the sampling rate and kept within its maximum. Every change the user types reaches
// the parent at once as a wxEVT_COMMAND_ENTER command event with the control's identifier.
#pragma once

#include <wx/panel.h>

#include "controller/recording/sampling/samplingnumbers.h"

#include <cstdint>

class wxTextCtrl;

namespace yrk
{

class JVWaveSelectorCtrl : public wxPanel
{
public:
    JVWaveSelectorCtrl(wxWindow* parent, wxWindowID id = wxID_ANY,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = wxTAB_TRAVERSAL, const wxString& name = "samplingctrl");

    // Both spans become their maxima.
    void SetLimits(uint32_t maxBefore, uint32_t maxAfter, double rate);
    // The counts as the entries show them.
    uint32_t GetSamplesBefore() const;
    uint32_t GetSamplesAfter() const;

    // The entries, named "timebefore", "timeafter", "samplesbefore" and "samplesafter".
    wxTextCtrl* GetTimeEntry(bool before) const { return before ? m_timeBefore : m_timeAfter; }
    wxTextCtrl* GetSamplesEntry(bool before) const
    {
        return before ? m_samplesBefore : m_samplesAfter;
    }

private:
    void OnTimeBefore(wxCommandEvent&) { TimeTyped(true); }
    void OnTimeAfter(wxCommandEvent&) { TimeTyped(false); }
    void OnSamplesBefore(wxCommandEvent&) { SamplesTyped(true); }
    void OnSamplesAfter(wxCommandEvent&) { SamplesTyped(false); }
    void TimeTyped(bool before);
    void SamplesTyped(bool before);
    void ShowClamped(const SpanClamps& clamps);
    void WriteTime(bool before, double seconds);
    void WriteSamples(bool before, uint32_t samples);

    wxTextCtrl* m_timeBefore;
    wxTextCtrl* m_timeAfter;
    wxTextCtrl* m_samplesBefore;
    wxTextCtrl* m_samplesAfter;
    TransientSpans m_spans;
};

} // namespace yrk
