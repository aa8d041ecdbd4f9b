// The record of one sampling-value acquisition: the instrument's sampling
// memory set-up, the chosen analysis and the transient trigger parameters.
#pragma once

#include "src/recheader/jvsamplingrq.h"
#include "src/recheader/jvtransientparams.h"

#include <cstdint>
#include <vector>

namespace yrk
{

class JVWaveformParams
{
public:
    JVWaveformParams() = default;

    // Appends one "waveformparams" element to the parent.
    void SaveXml(tinyxml2::XMLElement* parent) const;
    // Reads the first "waveformparams" child; false when it is missing or
    // incomplete. Fields read before a failure keep their new values.
    bool LoadXml(const tinyxml2::XMLElement* parent);

    std::vector<uint32_t> m_physicalChannels;
    std::vector<uint32_t> m_linkedChannels;
    int32_t m_memorySize = 0;
    std::vector<float> m_baseFrequencies;
    int32_t m_syncChannel = 1;
    std::vector<int32_t> m_groupFilters;
    float m_recordRate = 0.0f;
    float m_timeBase = 0.0f;
    int32_t m_memoryStart = 0;
    int32_t m_triggerTime = 0;
    int32_t m_memoryStop = 0;
    std::vector<JVSpectrumRq> m_spectrumRequests;
    bool m_useTransientRecording = false;
    float m_fundamentalFrequency = 0.0f;
    int32_t m_maximumHarmonic = 0;
    int32_t m_numberOfInterharmonics = 0;
    // Not stored in the XML form.
    float m_stepSize = 0.0f;
    float m_startFrequency = 0.0f;
    float m_endFrequency = 0.0f;
    bool m_noFilter = false;
    bool m_useMaximumRecordingRate = false;
    JVTransientParams m_transientParams;
};

} // namespace yrk
