// The sampling dialog's transient page, as far as the dialog asks it: its chosen quantities,
// the counts around the event and whether the search goes on. Its controls come with the
// page's own work; until then it offers nothing to choose.
#pragma once

#include "controller/recording/sampling/samplingmessages.h"

#include "src/jvsamplingrq.h"
#include "src/jvwaveformparams.h"

#include <wx/panel.h>

#include <cstdint>
#include <vector>

namespace yrk
{

class JVTransientPanel : public wxPanel
{
public:
    JVTransientPanel(JVWaveformParams& params, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                     const wxSize& size, long style, const wxString& name,
                     SamplingMessages messages)
        : wxPanel(parent, id, pos, size, style, name)
    {
    }
    void Refresh() {}
    std::vector<JVSamplingRq> GetSelectedRequests() const { return {}; }
    uint32_t GetSamplesBefore() const { return 0; }
    uint32_t GetSamplesAfter() const { return 0; }
    bool IsContinuous() const { return true; }
};

} // namespace yrk
