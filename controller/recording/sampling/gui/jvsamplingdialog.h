// The dialog shown before sampling values are recorded: a spectrum, a search for transient
// events, or the samples only, one page each. A start button programs the instrument for the
// page's kind (through the window-free StartSampling) and closes the dialog; the controller
// then asks it for the kind, the sampled quantities and the sample count. Built once and shown
// again for every later recording: the pages keep their settings in memory only.
#pragma once

#include "controller/recording/sampling/samplingmessages.h"

#include "src/recheader/jvsamplingrq.h"

#include <wx/dialog.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class wxNotebook;

namespace yrk
{

class JVFFTPanel;
class JVFreeSamplingPanel;
class JVTransientPanel;
class SamplingSetup;

class JVSamplingDialog : public wxDialog
{
public:
    // What is shown over the dialog while a start button programs the instrument; it lasts as
    // long as the returned holder. Without one, a plain busy message.
    using BusyMessage = std::function<std::shared_ptr<void>(const wxString& text, wxWindow* over)>;

    JVSamplingDialog(SamplingSetup& setup, wxWindow* parent, wxWindowID id, const wxString& title,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
                     const wxString& name = "samplingdialog", SamplingMessages messages = {},
                     BusyMessage busy = {});

    // The instrument follows the shown page, every page re-reads the instrument, then the
    // dialog runs: 5100 after a start, 5101 after "abort", the close box or Escape.
    int ShowModal() override;

    // 1 spectrum, 2 transient, 3 samples only; 0 otherwise.
    int GetRecordingKind() const;
    std::vector<JVSamplingRq> GetRequests() const;
    uint32_t GetSampleCount() const { return m_sampleCount; }

    wxNotebook* GetNotebook() const { return m_tabs; }
    JVFFTPanel* GetSpectrumPanel() const { return m_spectrum; }
    JVTransientPanel* GetTransientPanel() const { return m_transient; }
    JVFreeSamplingPanel* GetFreeSamplingPanel() const { return m_free; }

private:
    void OnButton(wxCommandEvent& event);
    void OnPageChanged();
    void Start(int button);

    SamplingSetup& m_setup;
    SamplingMessages m_messages;
    BusyMessage m_busy;
    wxNotebook* m_tabs = nullptr;
    JVFFTPanel* m_spectrum = nullptr;
    JVTransientPanel* m_transient = nullptr;
    JVFreeSamplingPanel* m_free = nullptr;
    uint32_t m_sampleCount = 0;
};

} // namespace yrk
