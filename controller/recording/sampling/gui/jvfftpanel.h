// The sampling dialog's spectrum page: the spectrum values to compute, a harmonic analysis up
// to a harmonic of a fundamental (optionally with interharmonics) or a frequency analysis over
// a band with a fixed step, and the filter and rate options. It does not talk to the
// instrument while the user edits; the dialog turns what it holds into a set-up.
#pragma once

#include "controller/recording/sampling/spectrumsetup.h"

#include "src/recheader/jvsamplingrq.h"
#include "src/recheader/jvwaveformparams.h"

#include <wx/panel.h>

#include <optional>
#include <vector>

class wxCheckBox;
class wxChoice;
class wxNotebook;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace yrk
{

class JVValueSelectionPanel;

// A frequency entry read as the standard conversion reads it: digits with a decimal point and
// no prefix, whatever follows the number ignored ("50,5" is 50). No leading number: nullopt.
std::optional<double> ReadFrequencyEntry(const wxString& text);

class JVFFTPanel : public wxPanel
{
public:
    JVFFTPanel(JVWaveformParams& params, wxWindow* parent, wxWindowID id = wxID_ANY,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxTAB_TRAVERSAL, const wxString& name = "fftpanel");

    // The values and the channel choice rebuilt from the waveform parameters. Hides the
    // window's repaint on purpose: the dialog calls it before each show.
    void Refresh();

    bool IsHarmonicAnalysis() const;
    int32_t GetHarmonics() const;
    int32_t GetInterharmonics() const;
    // The chosen channel's base frequency with "auto", else the entry (0 when it holds no
    // number, as the standard conversion gives).
    double GetFundamental() const;
    int32_t GetAutoChannel() const;
    double GetStepSize() const;
    double GetFromFrequency() const;
    double GetToFrequency() const;
    bool UseNoFilter() const;
    bool UseMaximumRate() const;
    std::vector<JVSpectrumRq> GetHarmonicRequests() const;
    std::vector<JVSamplingRq> GetWaveRequests() const;

    // What the set-up works with; an entry without a number is nullopt, so that it is refused
    // instead of divided by.
    SpectrumSettings GetSettings() const;
    JVValueSelectionPanel* GetPicker() const { return m_picker; }

private:
    std::vector<JVSpectrumRq> Chosen() const;
    std::optional<double> Fundamental() const;
    void RebuildValues();
    void UpdateMaximumFrequency();
    void FollowAutomatic();
    void OnInnerPage();

    JVWaveformParams& m_params;
    wxNotebook* m_tabs = nullptr;
    wxCheckBox* m_auto = nullptr;
    wxChoice* m_channel = nullptr;
    wxTextCtrl* m_fundamental = nullptr;
    wxSpinCtrl* m_harmonics = nullptr;
    wxSpinCtrl* m_interharmonics = nullptr;
    wxStaticText* m_maximum = nullptr;
    wxTextCtrl* m_from = nullptr;
    wxTextCtrl* m_step = nullptr;
    wxTextCtrl* m_to = nullptr;
    wxCheckBox* m_noFilter = nullptr;
    wxCheckBox* m_maximumRate = nullptr;
    JVValueSelectionPanel* m_picker = nullptr;
    std::vector<JVSpectrumRq> m_values;
    // The channel of each line of the choice.
    std::vector<int32_t> m_channels;
    bool m_automatic = true;
};

} // namespace yrk
