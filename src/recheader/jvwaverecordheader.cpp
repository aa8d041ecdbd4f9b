/*
 * Ties the columns of a sampling or spectrum recording to the requests they hold, and stores both
 * with the waveform parameters. SetRequests is the central step in both classes: it rebuilds the
 * JVRq list, the column map and the column count together, and LoadXml ends with it. The sampling
 * header holds its own request list, while the spectrum header uses the list inside its waveform
 * parameters. Changing that list directly would leave the JVRq list and the map behind.
 */
#include "src/recheader/jvwaverecordheader.h"

#include <tinyxml2.h>

namespace yrk
{

namespace
{

template <typename T>
void SaveRecordset(tinyxml2::XMLElement* head, uint32_t rows, const std::vector<T>& list)
{
    tinyxml2::XMLElement* set = head->InsertNewChildElement("recordset");
    set->SetAttribute("rows", FormatC("%u", rows).c_str());
    set->SetAttribute("requests", FormatC("%u", static_cast<unsigned>(list.size())).c_str());
    for (const T& rq : list)
    {
        rq.SaveXml(set->InsertNewChildElement("request"));
    }
}

// Column i maps to request i, so three requests give the map 0, 1, 2. Both outputs are cleared
// first, so a repeated call replaces the columns. GetColumnRequest indexes them without a check
// and needs a column below the number of requests.
template <typename T>
void OneColumnEach(const std::vector<T>& list, std::vector<JVRq>& rqs, std::vector<uint32_t>& map)
{
    rqs.clear();
    map.clear();
    for (size_t i = 0; i < list.size(); ++i)
    {
        rqs.push_back(list[i].ToRq());
        map.push_back(static_cast<uint32_t>(i));
    }
}

} // namespace

void JVWaveRecordHeader::SetRequests(const std::vector<JVSamplingRq>& requests)
{
    m_samplingRqList = requests;
    OneColumnEach(m_samplingRqList, m_rqList, m_columnMap);
    SetNumCols(static_cast<uint32_t>(m_samplingRqList.size()));
}

void JVWaveRecordHeader::SaveXml(tinyxml2::XMLElement* head) const
{
    m_waveformParams.SaveXml(head);
    SaveRecordset(head, m_numRows, m_samplingRqList);
}

bool JVWaveRecordHeader::LoadXml(const tinyxml2::XMLElement* head)
{
    if (!m_waveformParams.LoadXml(head))
    {
        return false;
    }
    // Reading into a local list leaves the present columns alone until the whole recordset has
    // been read.
    std::vector<JVSamplingRq> list;
    if (!ReadRecordset(Child(head, "recordset"), &m_numRows, &list,
                       [](JVSamplingRq& rq, const tinyxml2::XMLElement* e) { rq.LoadXml(e); }))
    {
        return false;
    }
    SetRequests(list);
    return true;
}

int JVWaveRecordHeader::GetColumnIndex(const JVRq& rq) const
{
    const wxString name = rq.GetDisplayName();
    // With duplicate names the first column wins.
    for (size_t i = 0; i < m_samplingRqList.size(); ++i)
    {
        if (m_samplingRqList[i].GetShortName() == name)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------

void JVSpectrumRecordHeader::SetRequests(const std::vector<JVSpectrumRq>& requests)
{
    m_waveformParams.m_spectrumRequests = requests;
    OneColumnEach(requests, m_rqList, m_columnMap);
    SetNumCols(static_cast<uint32_t>(requests.size()));
}

void JVSpectrumRecordHeader::SetWaveformParams(const JVWaveformParams& params)
{
    // The assignment below replaces the whole parameter set, including the list that the columns
    // were built from, so the list is saved first and put back afterwards.
    std::vector<JVSpectrumRq> own = m_waveformParams.m_spectrumRequests;
    m_waveformParams = params;
    m_waveformParams.m_spectrumRequests = own;
}

void JVSpectrumRecordHeader::SaveXml(tinyxml2::XMLElement* head) const
{
    // The requests are written twice, once under "spectrumrequests" in the parameters and once in
    // the recordset.
    m_waveformParams.SaveXml(head);
    SaveRecordset(head, m_numRows, m_waveformParams.m_spectrumRequests);
}

bool JVSpectrumRecordHeader::LoadXml(const tinyxml2::XMLElement* head)
{
    if (!m_waveformParams.LoadXml(head))
    {
        return false;
    }
    std::vector<JVSpectrumRq> list;
    if (!ReadRecordset(Child(head, "recordset"), &m_numRows, &list,
                       [](JVSpectrumRq& rq, const tinyxml2::XMLElement* e) { rq.LoadXml(e); }))
    {
        return false;
    }
    SetRequests(list); // the "recordset" requests win over "spectrumrequests"
    return true;
}

int JVSpectrumRecordHeader::GetColumnIndex(const JVRq& rq) const
{
    const wxString name = rq.GetDisplayName();
    // A prefix test also accepts a display name with something after "HFRQ". The list is not
    // consulted, so column 0 is returned whatever requests are set.
    if (name.StartsWith("HFRQ"))
    {
        return 0; // the writer puts the frequency axis first
    }
    const std::vector<JVSpectrumRq>& list = m_waveformParams.m_spectrumRequests;
    for (size_t i = 0; i < list.size(); ++i)
    {
        // GetName includes the channel, which tells "HUAM1" from "HUAM2"; the short name would be
        // the same for both.
        if (list[i].GetName() == name)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace yrk
