/*
 * Names a plug-in by its serial number until SetName puts a given name before it, and lists the
 * requests behind the ranges it holds.
 */
#include "controller/device/jvpluginrecord.h"

namespace yrk
{

JVPluginRecord::JVPluginRecord(int serial) : m_serial(serial), m_name(IntToString(serial))
{
}

void JVPluginRecord::SetName(const wxString& name)
{
    m_name = name + " (ID: " + m_name + ")";
}

std::vector<JVRq> JVPluginRecord::GetRequests() const
{
    std::vector<JVRq> requests;
    requests.reserve(m_ranges.size());
    for (const JVRqRange& range : m_ranges)
    {
        requests.push_back(range.GetRequest());
    }
    return requests;
}

} // namespace yrk
