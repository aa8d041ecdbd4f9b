// The sampling dialog's "samples only" page: the sampled quantities, the rate and the
// recording duration of a raw sampling recording. It programs the instrument (g_device) while
// the user edits — the quantities as soon as the choice changes, the rate as soon as it is
// entered — so that the limits it shows are those of the instrument's current state. The start
// and abort buttons are the dialog's to handle.
#pragma once

#include <wx/panel.h>

#include "controller/recording/sampling/samplingmessages.h"
#include "controller/recording/sampling/samplingpages.h"
#include "controller/recording/sampling/samplingstart.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class wxTextCtrl;

namespace yrk
{

class JVValueSelectionPanel;
class JVWaveMultiInputCtrl;

class JVFreeSamplingPanel : public wxPanel
{
public:
    // messages: where errors, warnings and questions go (the dialog wires them to JVLog and
    // JVMessageBox). The construction programs the empty choice and refreshes.
    JVFreeSamplingPanel(JVWaveformParams& params, const SamplingMessages& messages,
                        wxWindow* parent, wxWindowID id = wxID_ANY,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long style = wxTAB_TRAVERSAL, const wxString& name = "freesamplingpanel");
    ~JVFreeSamplingPanel() override;

    // Everything read again from the instrument: the values offered, the record rate, the
    // memory and the fastest rate, and the duration's limits.
    void Refresh();
    std::vector<JVSamplingRq> GetSelectedRequests() const;
    // The number of samples to record, as the duration control shows it.
    uint32_t GetSampleCount() const;
    // The rate entry; nullopt when it holds no number.
    std::optional<double> GetRateValue() const;
    // The longest recording at the rate in seconds; 0 when the instrument gave nothing usable.
    float GetMaxDuration(float rate, bool freshReading);

    wxTextCtrl* GetRateEntry() const { return m_rate; }
    JVWaveMultiInputCtrl* GetDuration() const { return m_duration; }
    JVValueSelectionPanel* GetPicker() const { return m_picker; }

private:
    FreeSamplingSteps& Steps();
    void OnRateTyped(wxCommandEvent& event);
    void OnRateEnter(wxCommandEvent& event);
    void OnRateRequest(wxCommandEvent& event);
    void OnChoiceChanged(wxCommandEvent& event);
    void OfferValues();
    void ShowReadings();

    JVWaveformParams& m_params;
    SamplingMessages m_messages;
    std::unique_ptr<FreeSamplingSteps> m_steps;
    JVVXMBase* m_stepsDevice = nullptr;
    std::vector<JVSamplingRq> m_values;
    wxTextCtrl* m_rate;
    JVWaveMultiInputCtrl* m_duration;
    JVValueSelectionPanel* m_picker;
};

} // namespace yrk
