/*
 * Writes and reads the "waveformparams" element that describes one sampling-value acquisition.
 * Scalars become attributes, lists become child groups, and the spectrum requests and transient
 * settings are nested inside the same element. Loading runs from attributes to lists to spectrum
 * requests to transient settings and stops at the first required part that cannot be read. SaveXml
 * and LoadXml share their element and attribute names as plain literals, so a name has to be
 * changed in both.
 */
#include "src/recheader/jvwaveformparams.h"

#include "src/xml/jvxml.h"
#include "src/xml/jvxmllist.h"

#include <tinyxml2.h>

namespace yrk
{

namespace
{

using xmlnum::LoadList;
using xmlnum::Number;
using xmlnum::Parse;
using xmlnum::SaveList;

// An absent attribute reaches Parse as a null pointer, because that is what tinyxml2 returns for
// an unknown name.
template <typename T> bool Attr(const tinyxml2::XMLElement* e, const char* name, T* v)
{
    return Parse(e->Attribute(name), v);
}

// "0" or "1" (a leading number that is either); anything else gives false.
bool Flag(const tinyxml2::XMLElement* e, const char* name)
{
    int32_t v = 0;
    return Parse(e->Attribute(name), &v) && v == 1;
}

} // namespace

// The step size and the start and end frequency are not written, and LoadXml leaves them as they
// were. The two flags declared after them in the header are written.
void JVWaveformParams::SaveXml(tinyxml2::XMLElement* parent) const
{
    tinyxml2::XMLElement* e = parent->InsertNewChildElement("waveformparams");
    e->SetAttribute("memorysize", Number(m_memorySize).c_str());
    e->SetAttribute("syncchannel", Number(m_syncChannel).c_str());
    e->SetAttribute("recordrate", Number(m_recordRate).c_str());
    e->SetAttribute("timebase", Number(m_timeBase).c_str());
    e->SetAttribute("memorystart", Number(m_memoryStart).c_str());
    e->SetAttribute("triggertime", Number(m_triggerTime).c_str());
    e->SetAttribute("memorystop", Number(m_memoryStop).c_str());
    e->SetAttribute("usetransientrecording", Number(m_useTransientRecording).c_str());
    e->SetAttribute("fundamentalfrequency", Number(m_fundamentalFrequency).c_str());
    e->SetAttribute("maximumharmonic", Number(m_maximumHarmonic).c_str());
    e->SetAttribute("numberofinterharmonics", Number(m_numberOfInterharmonics).c_str());
    e->SetAttribute("nofilter", Number(m_noFilter).c_str());
    e->SetAttribute("usemaximumrecordingrate", Number(m_useMaximumRecordingRate).c_str());
    // Physical and linked channels use the same item name; the group element keeps them apart.
    SaveList(e, "physicalchannels", "channel", m_physicalChannels);
    SaveList(e, "linkedchannels", "channel", m_linkedChannels);
    SaveList(e, "basefrequencies", "frequency", m_baseFrequencies);
    SaveList(e, "groupfilters", "filter", m_groupFilters);
    // The group is created even when there are no requests, because LoadXml fails without it.
    tinyxml2::XMLElement* rqs = e->InsertNewChildElement("spectrumrequests");
    for (const JVSpectrumRq& rq : m_spectrumRequests)
    {
        rq.SaveXml(rqs->InsertNewChildElement("rq"));
    }
    m_transientParams.SaveXml(e);
}

bool JVWaveformParams::LoadXml(const tinyxml2::XMLElement* parent)
{
    const tinyxml2::XMLElement* e = Child(parent, "waveformparams");
    if (!e)
    {
        return false;
    }
    if (!Attr(e, "memorysize", &m_memorySize) || !Attr(e, "recordrate", &m_recordRate) ||
        !Attr(e, "timebase", &m_timeBase) || !Attr(e, "memorystart", &m_memoryStart) ||
        !Attr(e, "triggertime", &m_triggerTime) || !Attr(e, "memorystop", &m_memoryStop) ||
        !Attr(e, "syncchannel", &m_syncChannel))
    {
        return false;
    }
    // Flags are read without a failure path, so a missing flag means false and does not stop the
    // load.
    m_useTransientRecording = Flag(e, "usetransientrecording");
    if (!Attr(e, "fundamentalfrequency", &m_fundamentalFrequency) ||
        !Attr(e, "maximumharmonic", &m_maximumHarmonic) ||
        !Attr(e, "numberofinterharmonics", &m_numberOfInterharmonics))
    {
        return false;
    }
    m_noFilter = Flag(e, "nofilter");
    m_useMaximumRecordingRate = Flag(e, "usemaximumrecordingrate");
    if (!LoadList(e, "physicalchannels", "channel", m_physicalChannels) ||
        !LoadList(e, "linkedchannels", "channel", m_linkedChannels) ||
        !LoadList(e, "basefrequencies", "frequency", m_baseFrequencies) ||
        !LoadList(e, "groupfilters", "filter", m_groupFilters))
    {
        return false;
    }
    // Clearing comes before the search for the group, so requests from an earlier load do not
    // survive when the group is missing.
    m_spectrumRequests.clear();
    const tinyxml2::XMLElement* rqs = Child(e, "spectrumrequests");
    if (!rqs)
    {
        return false;
    }
    for (const tinyxml2::XMLElement* r = rqs->FirstChildElement("rq"); r;
         r = r->NextSiblingElement("rq"))
    {
        JVSpectrumRq rq;
        // A partly read request keeps its defaults for the rest, '?' for letters and -1 for the
        // channel. It is still added, so the later requests keep their positions.
        rq.LoadXml(r); // taken as far as it could be read
        m_spectrumRequests.push_back(rq);
    }
    return m_transientParams.LoadXml(e);
}

} // namespace yrk
