// The instrument's transient trigger settings as read for a sampling-value
// recording, with the recording rate, duration and pretrigger share.
#pragma once

#include "src/recheader/jvsamplingrq.h"

#include <wx/string.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace yrk
{

class JVTransientParams
{
public:
    JVTransientParams() = default;

    // Appends one "transientparams" element to the parent.
    void SaveXml(tinyxml2::XMLElement* parent) const;
    // Reads the first "transientparams" child; true without one (nothing
    // changes). Fields read before a failure keep their new values.
    bool LoadXml(const tinyxml2::XMLElement* parent);

    // The stored counts when the pre count is not 0, else computed from
    // duration, rate and pretrigger.
    std::pair<int32_t, int32_t> GetSampleCounts() const;
    int32_t GetSamplesBefore() const { return GetSampleCounts().first; }
    int32_t GetSamplesAfter() const { return GetSampleCounts().second; }
    std::vector<JVSamplingRq> GetSignalRequests(const wxString& model) const;

    static char GetQuantityLetter(int32_t source);
    static int32_t GetSourceChannel(int32_t source);

    float m_recordingRate = 0.0f;
    std::vector<int32_t> m_andConditions;
    std::vector<int32_t> m_orConditions;
    std::vector<float> m_limitA;
    std::vector<float> m_limitB;
    std::vector<float> m_transientDuration;
    std::vector<float> m_dt;
    std::vector<float> m_dy;
    std::vector<float> m_overX;
    std::vector<int32_t> m_signalSource;
    int32_t m_transientChannels = 0;
    int32_t m_eventFunction = 0;
    float m_pretrigger = 0.0f;
    float m_recordingDuration = 0.0f;
    int32_t m_preCount = 0;
    int32_t m_postCount = 0;
    bool m_continuedSearch = true;
};

} // namespace yrk
