/*
 * Keeps the transient trigger settings in a "transientparams" XML element and derives two things
 * from them. GetSampleCounts splits the recording into samples before and after the trigger, and
 * GetSignalRequests turns the signal source codes into sampling requests, with different rules for
 * different models. The stored pre and post counts and the continued-search flag are not part of
 * the XML, so an object freshly filled by LoadXml computes its counts from duration, rate and
 * pretrigger.
 */
#include "src/recheader/jvtransientparams.h"

#include "src/xml/jvxml.h"
#include "src/xml/jvxmllist.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace yrk
{

namespace
{

using xmlnum::LoadList;
using xmlnum::Number;
using xmlnum::Parse;
using xmlnum::SaveList;

// Floors a total into the int32 range; NaN gives 0.
int32_t FloorToInt32(double v)
{
    // NaN is the one value that differs from itself. It must be caught before the cast below,
    // which is undefined for NaN and for values outside the int32 range.
    if (!(v == v))
    {
        return 0;
    }
    v = std::floor(v);
    if (v <= std::numeric_limits<int32_t>::min())
    {
        return std::numeric_limits<int32_t>::min();
    }
    if (v >= std::numeric_limits<int32_t>::max())
    {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(v);
}

} // namespace

void JVTransientParams::SaveXml(tinyxml2::XMLElement* parent) const
{
    tinyxml2::XMLElement* e = parent->InsertNewChildElement("transientparams");
    // The group and item names here must match those in LoadXml, or the lists cannot be read back.
    SaveList(e, "groupandconditions", "andconditions", m_andConditions);
    SaveList(e, "grouporconditions", "orconditions", m_orConditions);
    SaveList(e, "grouplimita", "limita", m_limitA);
    SaveList(e, "grouplimitb", "limitb", m_limitB);
    SaveList(e, "grouptransientduration", "transientduration", m_transientDuration);
    SaveList(e, "groupdt", "dt", m_dt);
    SaveList(e, "groupdy", "dy", m_dy);
    SaveList(e, "groupoverx", "overx", m_overX);
    SaveList(e, "signalsources", "signalsource", m_signalSource);
    e->SetAttribute("recordingrate", Number(m_recordingRate).c_str());
    e->SetAttribute("transientchannels", Number(m_transientChannels).c_str());
    e->SetAttribute("eventfunction", Number(m_eventFunction).c_str());
    e->SetAttribute("pretrigger", Number(m_pretrigger).c_str());
    e->SetAttribute("recordingduration", Number(m_recordingDuration).c_str());
}

bool JVTransientParams::LoadXml(const tinyxml2::XMLElement* parent)
{
    const tinyxml2::XMLElement* e = Child(parent, "transientparams");
    if (!e)
    {
        // JVWaveformParams::LoadXml returns this result as its own, so a record without transient
        // settings still loads.
        return true;
    }
    if (!LoadList(e, "groupandconditions", "andconditions", m_andConditions) ||
        !LoadList(e, "grouporconditions", "orconditions", m_orConditions) ||
        !LoadList(e, "grouplimita", "limita", m_limitA) ||
        !LoadList(e, "grouplimitb", "limitb", m_limitB) ||
        !LoadList(e, "grouptransientduration", "transientduration", m_transientDuration) ||
        !LoadList(e, "groupdt", "dt", m_dt) || !LoadList(e, "groupdy", "dy", m_dy) ||
        !LoadList(e, "groupoverx", "overx", m_overX) ||
        !LoadList(e, "signalsources", "signalsource", m_signalSource))
    {
        return false;
    }
    // The rate may be missing, unlike the four attributes below. A rate of 0 makes GetSampleCounts
    // return no samples unless a pre count is stored.
    if (!AttrFloat(e, "recordingrate", &m_recordingRate))
    {
        m_recordingRate = 0.0f;
    }
    return AttrInt32(e, "transientchannels", &m_transientChannels) &&
           AttrInt32(e, "eventfunction", &m_eventFunction) &&
           AttrFloat(e, "pretrigger", &m_pretrigger) &&
           AttrFloat(e, "recordingduration", &m_recordingDuration);
}

std::pair<int32_t, int32_t> JVTransientParams::GetSampleCounts() const
{
    // The pre count alone decides. A stored post count is ignored while the pre count is 0.
    if (m_preCount != 0)
    {
        return {m_preCount, m_postCount};
    }
    // Counts that do not fit are clamped to the int32 range; a negative or
    // non-finite total gives no samples.
    const float total = m_recordingDuration * m_recordingRate;
    // The comparison is negated so that NaN, which fails every comparison, also ends up here.
    if (!(total > 0.0f) || std::isinf(total))
    {
        return {0, 0};
    }
    // The pretrigger is a percentage of the total. A duration of 0.5 at rate 1000 with pretrigger
    // 20 gives a total of 500, so 100 samples before and 400 after.
    const int32_t before =
        FloorToInt32(static_cast<double>(total) * static_cast<double>(m_pretrigger) / 100.0);
    // Subtracting from the floored total makes both parts add up to it. The 64-bit type is needed
    // because a negative pretrigger makes the first part negative, and the difference can then
    // exceed int32.
    const int64_t after = static_cast<int64_t>(FloorToInt32(total)) - before;
    return {before, static_cast<int32_t>(std::max<int64_t>(
                        std::min<int64_t>(after, std::numeric_limits<int32_t>::max()),
                        std::numeric_limits<int32_t>::min()))};
}

// The result 'e' marks a source without a sampled quantity; GetSignalRequests leaves such sources
// out.
char JVTransientParams::GetQuantityLetter(int32_t source)
{
    switch (source)
    {
    case 1:
    case 5:
        return 'i';
    case 3:
    case 6:
        return 'u';
    case 7:
        return 'p';
    default:
        return 'e';
    }
}

int32_t JVTransientParams::GetSourceChannel(int32_t source)
{
    int32_t n = source;
    if (n >= 100)
    {
        n %= 100; // the same as taking 100 away until below 100
    }
    // Source 203 reduces to 3 and gives channel 4, while 308 reduces to 8 and gives channel 7.
    return n < 8 ? n + 1 : n - 1;
}

// The requests follow the order of the signal sources, and duplicates are kept. They cover just
// sample 0 until SetRange sets the real range. A model not named below gives an empty list.
std::vector<JVSamplingRq> JVTransientParams::GetSignalRequests(const wxString& model) const
{
    std::vector<JVSamplingRq> out;
    for (int32_t s : m_signalSource)
    {
        if (model == "VXM12")
        {
            const char letter = GetQuantityLetter(s);
            if (letter != 'e')
            {
                out.emplace_back(letter, 1, 0, 0);
            }
        }
        else if (model == "VXM240")
        {
            const char letter = GetQuantityLetter(s);
            if (letter == 'e')
            {
                continue;
            }
            // The channels come from the bit mask and not from the source code. A mask of 5 has
            // bits 0 and 2 set and gives channels 1 and 3 for this source.
            for (int bit = 0; bit < 32; ++bit)
            {
                if ((static_cast<uint32_t>(m_transientChannels) >> bit) & 1u)
                {
                    out.emplace_back(letter, bit + 1, 0, 0);
                }
            }
        }
        else if (model == "VXM360")
        {
            // For this model the hundreds select the quantity: below 200 is current, 200 to 299
            // voltage and 300 to 399 power.
            if (s >= 400)
            {
                continue;
            }
            const char letter = s < 200 ? 'i' : (s < 300 ? 'u' : 'p');
            out.emplace_back(letter, GetSourceChannel(s), 0, 0);
        }
    }
    return out;
}

} // namespace yrk
