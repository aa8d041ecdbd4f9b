// The sampling dialog's "Transient" page: the sampled quantities, the rate, the spans before
// and after each event and whether the search stops after the first. The rate is set on the
// instrument (g_device) as soon as it is entered; the spans and the transfer time follow it.
// The start and abort buttons are the dialog's to handle.
#pragma once

#include <wx/panel.h>

#include "controller/recording/sampling/samplingmessages.h"
#include "controller/recording/sampling/samplingpages.h"
#include "controller/recording/sampling/samplingstart.h"

#include <cstdint>
#include <memory>
#include <vector>

class wxRadioBox;
class wxStaticText;
class wxTextCtrl;

namespace yrk
{

class JVValueSelectionPanel;
class JVWaveSelectorCtrl;

class JVTransientPanel : public wxPanel
{
public:
    // messages: where errors and warnings go (the dialog wires them to JVLog).
    JVTransientPanel(JVWaveformParams& params, const SamplingMessages& messages, wxWindow* parent,
                     wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                     const wxString& name = "transientpanel");
    ~JVTransientPanel() override;

    // The values offered again (with the trigger's quantities when nothing is chosen), the
    // rate and the spans from the transient parameters.
    void Refresh();
    std::vector<JVSamplingRq> GetSelectedRequests() const;
    uint32_t GetSamplesBefore() const;
    uint32_t GetSamplesAfter() const;
    bool IsContinuous() const;

    wxTextCtrl* GetRateEntry() const { return m_rate; }
    JVWaveSelectorCtrl* GetSpans() const { return m_spans; }
    wxRadioBox* GetStopChoice() const { return m_stop; }
    wxStaticText* GetTransferLabel() const { return m_transfer; }
    JVValueSelectionPanel* GetPicker() const { return m_picker; }

private:
    TransientSteps& Steps();
    void OnRateTyped(wxCommandEvent& event);
    void OnRateEnter(wxCommandEvent& event);
    void OnSpansChanged(wxCommandEvent& event);
    void ShowRate();
    void ShowTransferTime();

    JVWaveformParams& m_params;
    SamplingMessages m_messages;
    std::unique_ptr<TransientSteps> m_steps;
    JVVXMBase* m_stepsDevice = nullptr;
    std::vector<JVSamplingRq> m_values;
    wxTextCtrl* m_rate;
    JVWaveSelectorCtrl* m_spans;
    wxRadioBox* m_stop;
    wxStaticText* m_transfer;
    JVValueSelectionPanel* m_picker;
};

} // namespace yrk
