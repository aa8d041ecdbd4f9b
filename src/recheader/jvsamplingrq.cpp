/*
 * Turns one sampled quantity or one spectrum value into the texts that stand for it: a short name,
 * a unit, a query string and a set of XML attributes. ToRq packs these into a JVRq, which is how
 * the recording headers describe their columns. The names double as identity, because the
 * comparison operators in the header compare names and not fields. The query texts are built from
 * the letter's numeric code, the channel and the sample range.
 */
#include "src/recheader/jvsamplingrq.h"

#include "src/xml/jvxml.h"

#include <tinyxml2.h>

#include <algorithm>

namespace yrk
{

namespace
{

wxString Letter(char c)
{
    // The length is passed because a single char has no terminating zero.
    return FromLatin1(&c, 1);
}

JVRq PlainRq(const wxString& name, const wxString& request, const wxString& unit, int32_t channel)
{
    JVRq rq;
    rq.SetName(name);
    rq.SetRequestString(request);
    rq.GetModes().SetAll();
    rq.SetDataType(2);
    rq.SetUnit(unit);
    rq.SetChannel(channel);
    rq.SetList(-1, -1);
    return rq;
}

} // namespace

int JVSamplingRq::GetQuantityCode() const
{
    switch (m_letter)
    {
    case 'i':
        return 4;
    case 'u':
        return 5;
    case 'p':
        return 6;
    default:
        return -1;
    }
}

wxString JVSamplingRq::GetUnit() const
{
    switch (m_letter)
    {
    case 'i':
        return "A";
    case 'u':
        return "V";
    case 'p':
        return "W";
    default:
        return wxString();
    }
}

// The sample range is not part of this name, so two requests that differ only in range compare
// equal.
wxString JVSamplingRq::GetShortName() const
{
    if (GetQuantityCode() == -1)
    {
        return wxString();
    }
    return Letter(m_letter) + IntToString(m_channel);
}

wxString JVSamplingRq::GetQuery() const
{
    return wxString(
        FormatC("WAVE%i? %i,(%i:%i)", m_channel, GetQuantityCode(), m_startIdx, m_endIdx));
}

wxString JVSamplingRq::GetBlockQuery(int32_t block, int32_t blockSize, int32_t* count) const
{
    if (blockSize < 1 || block < 0)
    {
        return wxString(); // no block that would let a caller's loop end
    }
    // 64-bit arithmetic: block numbers and sizes far out must not wrap.
    int64_t first = static_cast<int64_t>(block) * blockSize + m_startIdx;
    // With a range of 50 to 299 and blocks of 100, block 2 starts at 250 and is cut to 250 to 299,
    // which makes a count of 50. Block 3 would start at 350 and gives the empty text that ends a
    // caller's loop.
    if (first > m_endIdx)
    {
        return wxString();
    }
    first = std::max<int64_t>(first, m_startIdx);
    const int64_t last = std::min<int64_t>(first + blockSize - 1, m_endIdx);
    if (count)
    {
        *count = static_cast<int32_t>(last - first + 1);
    }
    // Both bounds lie between the start and end index here, so narrowing them back to 32 bits
    // loses nothing.
    return wxString(FormatC("WAVE%i? %i,(%i:%i)", m_channel, GetQuantityCode(),
                            static_cast<int32_t>(first), static_cast<int32_t>(last)));
}

// The request text leaves out the index range, unlike GetQuery.
JVRq JVSamplingRq::ToRq() const
{
    return PlainRq(Letter(m_letter), wxString(FormatC("WAVE%i? %i", m_channel, GetQuantityCode())),
                   GetUnit(), m_channel);
}

bool JVSamplingRq::LoadXml(const tinyxml2::XMLElement* element)
{
    return AttrLetter(element, "name", &m_letter) && AttrInt32(element, "channel", &m_channel) &&
           AttrInt32(element, "startidx", &m_startIdx) && AttrInt32(element, "endidx", &m_endIdx);
}

void JVSamplingRq::SaveXml(tinyxml2::XMLElement* element) const
{
    SetAttrText(element, "name", Letter(m_letter));
    element->SetAttribute("channel", FormatC("%d", m_channel).c_str());
    element->SetAttribute("startidx", FormatC("%d", m_startIdx).c_str());
    element->SetAttribute("endidx", FormatC("%d", m_endIdx).c_str());
}

wxString JVSpectrumRq::GetShortName() const
{
    if (m_kind == 'F')
    {
        return "HFRQ";
    }
    // Letter U with kind A gives "HUAM", and with kind P "HUPH"; a prefix goes in front.
    return m_prefix + "H" + Letter(m_letter) + Letter(m_kind) + (m_kind == 'A' ? "M" : "H");
}

wxString JVSpectrumRq::GetName() const
{
    if (m_kind == 'F')
    {
        return "HFRQ";
    }
    return GetShortName() + IntToString(m_channel);
}

wxString JVSpectrumRq::GetUnit() const
{
    // The kind is tested before the letter, since a phase is in degrees whatever its quantity. The
    // letter P further down means power.
    if (m_kind == 'P')
    {
        return wxString(wxUniChar(0xB0)); // the degree sign, one byte in ISO-8859-1
    }
    switch (m_letter)
    {
    case 'F':
        return "Hz";
    case 'I':
        return "A";
    case 'P':
        return "W";
    case 'Q':
        return "var";
    case 'S':
        return "VA";
    case 'U':
        return "V";
    default:
        return wxString();
    }
}

JVRq JVSpectrumRq::ToRq() const
{
    return PlainRq(GetShortName(), GetName(), GetUnit(), m_channel);
}

bool JVSpectrumRq::LoadXml(const tinyxml2::XMLElement* element)
{
    // The prefix is optional. Clearing it keeps a reused object from carrying its old prefix into
    // the new name.
    if (!AttrText(element, "prefix", &m_prefix))
    {
        m_prefix.clear();
    }
    return AttrLetter(element, "name", &m_letter) && AttrLetter(element, "type", &m_kind) &&
           AttrInt32(element, "channel", &m_channel);
}

void JVSpectrumRq::SaveXml(tinyxml2::XMLElement* element) const
{
    SetAttrText(element, "prefix", m_prefix);
    SetAttrText(element, "name", Letter(m_letter));
    SetAttrText(element, "type", Letter(m_kind));
    element->SetAttribute("channel", FormatC("%d", m_channel).c_str());
}

} // namespace yrk
