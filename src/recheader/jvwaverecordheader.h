// Headers of sampling-value recordings (one float column per sampled
// quantity and channel) and of spectrum recordings (one float column per
// spectrum value, the frequency axis first). Both carry the waveform
// parameters of the acquisition.
#pragma once

#include "src/recheader/jvrecordheader.h"
#include "src/recheader/jvsamplingrq.h"
#include "src/recheader/jvwaveformparams.h"

#include <vector>

namespace yrk
{

class JVWaveRecordHeader : public JVRecordHeaderBase
{
public:
    JVWaveRecordHeader() = default;
    explicit JVWaveRecordHeader(const std::vector<JVSamplingRq>& requests)
    {
        SetRequests(requests);
    }

    void SetRequests(const std::vector<JVSamplingRq>& requests);
    const std::vector<JVSamplingRq>& GetSamplingRequests() const { return m_samplingRqList; }
    JVWaveformParams& GetWaveformParams() { return m_waveformParams; }
    const JVWaveformParams& GetWaveformParams() const { return m_waveformParams; }
    void SetWaveformParams(const JVWaveformParams& params) { m_waveformParams = params; }

    void SaveXml(tinyxml2::XMLElement* head) const override;
    bool LoadXml(const tinyxml2::XMLElement* head) override;
    const std::vector<JVRq>& GetRequests() const override { return m_rqList; }
    // By the short name ("u1") against the request's display name.
    int GetColumnIndex(const JVRq& rq) const override;
    int32_t GetColumnType(uint32_t) const override { return 2; }
    const JVRq& GetColumnRequest(uint32_t column) const override
    {
        return m_rqList[m_columnMap[column]];
    }

private:
    std::vector<uint32_t> m_columnMap;
    std::vector<JVSamplingRq> m_samplingRqList;
    std::vector<JVRq> m_rqList;
    JVWaveformParams m_waveformParams;
};

class JVSpectrumRecordHeader : public JVRecordHeaderBase
{
public:
    JVSpectrumRecordHeader() = default;
    explicit JVSpectrumRecordHeader(const std::vector<JVSpectrumRq>& requests)
    {
        SetRequests(requests);
    }
    JVSpectrumRecordHeader(const JVSpectrumRecordHeader&) = default;
    JVSpectrumRecordHeader& operator=(const JVSpectrumRecordHeader&) = default;

    // The spectrum requests are the waveform parameters' list; there is no
    // second copy.
    void SetRequests(const std::vector<JVSpectrumRq>& requests);
    const std::vector<JVSpectrumRq>& GetSpectrumRequests() const
    {
        return m_waveformParams.m_spectrumRequests;
    }
    JVWaveformParams& GetWaveformParams() { return m_waveformParams; }
    const JVWaveformParams& GetWaveformParams() const { return m_waveformParams; }
    // Copies the parameters; the header keeps its own spectrum requests, so
    // that its columns stay as they are.
    void SetWaveformParams(const JVWaveformParams& params);

    void SaveXml(tinyxml2::XMLElement* head) const override;
    bool LoadXml(const tinyxml2::XMLElement* head) override;
    const std::vector<JVRq>& GetRequests() const override { return m_rqList; }
    // "HFRQ..." is always column 0; else by the name ("HUAM1").
    int GetColumnIndex(const JVRq& rq) const override;
    int32_t GetColumnType(uint32_t) const override { return 2; }
    const JVRq& GetColumnRequest(uint32_t column) const override
    {
        return m_rqList[m_columnMap[column]];
    }

private:
    std::vector<uint32_t> m_columnMap;
    std::vector<JVRq> m_rqList;
    JVWaveformParams m_waveformParams;
};

} // namespace yrk
