// The free-sampling page's recording duration, typed as a time or as a count at the sampling
// rate and kept within the samples the memory holds. A duration that does not fit turns the
// entry yellow; Enter then asks whether the rate is to be lowered, and Yes reaches the parent
// at once as a wxEVT_COMMAND_TEXT_UPDATED command event with the control's identifier. The
// control changes no rate itself.
#pragma once

#include <wx/panel.h>

#include "controller/recording/sampling/samplingmessages.h"
#include "controller/recording/sampling/samplingnumbers.h"

#include <cstdint>

class wxStaticText;
class wxTextCtrl;

namespace yrk
{

class JVWaveMultiInputCtrl : public wxPanel
{
public:
    JVWaveMultiInputCtrl(wxWindow* parent, wxWindowID id, const wxString& firstLabel,
                         const wxString& secondLabel, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                         const wxString& name = "wavemultiinputctrl");

    // Where the "Maximum duration exceeded" question is asked.
    void SetMessages(const SamplingMessages& messages) { m_messages = messages; }

    void SetLimits(uint32_t maximum, double rate);
    // The samples entry as it shows.
    uint32_t GetValue() const;
    // The duration entry in seconds; 0 when it holds no number.
    double GetDuration() const;

    // The entries, named "duration" and "samples", and the label of the longest duration.
    wxTextCtrl* GetDurationEntry() const { return m_duration; }
    wxTextCtrl* GetSamplesEntry() const { return m_samples; }
    wxStaticText* GetMaximumLabel() const { return m_maximum; }

private:
    void OnDuration(wxCommandEvent& event);
    void OnDurationEnter(wxCommandEvent& event);
    void OnSamples(wxCommandEvent& event);
    void WriteDuration(double seconds);
    void WriteSamples(uint32_t samples);

    wxTextCtrl* m_duration;
    wxStaticText* m_maximum;
    wxTextCtrl* m_samples;
    RecordingDuration m_span;
    SamplingMessages m_messages;
};

} // namespace yrk
