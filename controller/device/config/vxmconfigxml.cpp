// The XML form of a configuration inside a project file. The document is ISO-8859-1: every
// text goes in and out as Latin-1 bytes.
#include "controller/device/settings/vxmconfiguration.h"

#include <tinyxml2.h>

#include <memory>

namespace yrk
{

namespace
{

// A missing element or attribute reads as empty text; `present` tells a missing attribute from one
// that is there but empty.
wxString Attribute(const tinyxml2::XMLElement* element, const char* name, bool* present = nullptr)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    if (present)
        *present = text != nullptr;
    return text ? FromLatin1(std::string(text)) : wxString();
}

} // namespace

void VXMConfiguration::WriteXml(tinyxml2::XMLElement* parent) const
{
    if (!parent)
        return;
    tinyxml2::XMLDocument* doc = parent->GetDocument();
    tinyxml2::XMLElement* info = doc->NewElement("info");
    // The three attributes exist from the start, so one whose value is absent or failed stays
    // empty; ReadXml then finds no date to parse and keeps its m_takenAt.
    info->SetAttribute("idn", "");
    info->SetAttribute("date", "");
    info->SetAttribute("time", "");
    parent->InsertEndChild(info);
    tinyxml2::XMLElement* list = doc->NewElement("configvalues");
    parent->InsertEndChild(list);

    // Stands in for a DATE or TIME text that does not parse: the attribute then gets the current
    // date or time.
    wxDateTime when = wxDateTime::Now();
    for (const auto& value : m_values)
    {
        // A value whose query failed holds the error queue's text, not the instrument's.
        if (value->IsFailed())
            continue;
        // The names are tested before the read-only flag, so identity, date and time reach `info`
        // even when marked read-only, and never become a `configvalue`.
        const wxString& name = value->GetShortName();
        if (name == "*IDN")
            info->SetAttribute("idn", ToLatin1(value->GetValue()).c_str());
        else if (name == "DATE")
        {
            wxDateTime date;
            // The day goes to 1 first so that no step makes an impossible date: on 31 March,
            // setting February for "2024,02,10" would otherwise ask for 31 February.
            if (date.ParseFormat(value->GetValue(), "%Y,%m,%d"))
                when.SetDay(1)
                    .SetYear(date.GetYear())
                    .SetMonth(date.GetMonth())
                    .SetDay(date.GetDay());
            info->SetAttribute("date", ToLatin1(when.Format("%Y/%m/%d")).c_str());
        }
        else if (name == "TIME")
        {
            wxDateTime time;
            if (time.ParseFormat(value->GetValue(), "%H,%M,%S"))
                when.SetHour(time.GetHour())
                    .SetMinute(time.GetMinute())
                    .SetSecond(time.GetSecond());
            info->SetAttribute("time", ToLatin1(when.Format("%H:%M:%S")).c_str());
        }
        else if (!value->IsReadOnly())
        {
            tinyxml2::XMLElement* element = doc->NewElement("configvalue");
            value->SaveXML(element);
            list->InsertEndChild(element);
        }
    }
}

// The identity and the values are replaced even by nothing when their elements are missing, while
// m_takenAt changes only with a readable date. The result is 0 in every case.
int VXMConfiguration::ReadXml(const tinyxml2::XMLElement* parent)
{
    const tinyxml2::XMLElement* info = parent ? parent->FirstChildElement("info") : nullptr;
    m_identity = Attribute(info, "idn");
    bool present = false;
    const wxString date = Attribute(info, "date", &present);
    wxDateTime when;
    // A time counts only together with a valid date; without one it is not even read.
    if (present && when.ParseFormat(date, "%Y/%m/%d"))
    {
        const wxString time = Attribute(info, "time", &present);
        wxDateTime clock;
        if (present && clock.ParseFormat(time, "%H:%M:%S"))
            when.SetHour(clock.GetHour()).SetMinute(clock.GetMinute()).SetSecond(clock.GetSecond());
        m_takenAt = when;
    }

    m_values.Clear();
    const tinyxml2::XMLElement* list = parent ? parent->FirstChildElement("configvalues") : nullptr;
    for (const tinyxml2::XMLElement* element = list ? list->FirstChildElement("configvalue")
                                                    : nullptr;
         element; element = element->NextSiblingElement("configvalue"))
    {
        // Owned here until LoadXML accepts the element; a refused one is freed and skipped, and
        // the loop goes on with the next.
        auto value = std::make_unique<VXMConfigValue>();
        if (value->LoadXML(element))
            m_values.Add(value.release());
    }
    return 0;
}

} // namespace yrk
