// The sampling dialog's "samples only" page, as far as the dialog asks it: its chosen
// quantities and the number of samples. Its controls come with the page's own work; until then
// it offers nothing to choose.
#pragma once

#include "controller/recording/sampling/samplingmessages.h"

#include "src/jvsamplingrq.h"
#include "src/jvwaveformparams.h"

#include <wx/panel.h>

#include <cstdint>
#include <vector>

namespace yrk
{

class JVFreeSamplingPanel : public wxPanel
{
public:
    JVFreeSamplingPanel(JVWaveformParams& params, wxWindow* parent, wxWindowID id,
                        const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                        SamplingMessages messages)
        : wxPanel(parent, id, pos, size, style, name)
    {
    }
    void Refresh() {}
    std::vector<JVSamplingRq> GetSelectedRequests() const { return {}; }
    uint32_t GetSampleCount() const { return 0; }
};

} // namespace yrk
