/*
 * Builds the texts that query or set an instrument command from its description, and moves a
 * setting to and from XML attributes. The constructors store name, type letters, modes, suffix and
 * group count; BuildQuery and BuildSet work from these members, and in both a group count wins
 * over a suffix. A measuring value adds names, unit and list bounds and never yields a usable set
 * text. A configuration value also keeps its own value text, which GetSetString passes to
 * BuildSet. LoadXML needs the same six attributes that SaveXML writes.
 */
#include "controller/device/commands/vxmcommand.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace yrk
{

namespace
{

// The decimal number made of the leading digits; 0 when the text does not start with one.
int LeadingNumber(const wxString& text)
{
    long long n = 0;
    for (wxUniChar c : text)
    {
        // The first character that is not a digit ends the number: "12ab" gives 12 and "-5" gives
        // 0.
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (c.GetValue() - '0');
        // Checking after each digit keeps n small enough that the next multiplication cannot
        // overflow; "99999999999" is cut to 2147483647.
        if (n > 0x7fffffff)
            return 0x7fffffff;
    }
    return static_cast<int>(n);
}

// A whole decimal number in the C locale; 0 for anything else.
long long ParseDecimal(const char* text)
{
    if (!text || !*text)
        return 0;
    // strtoll sets errno only on an error, so a value left by an earlier call would look like a
    // failed conversion.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // One leftover character rejects the whole text: "12x" gives 0 here, where LeadingNumber would
    // give 12.
    if (errno != 0 || *end != '\0')
        return 0;
    return v;
}

} // namespace

// ---- VXMCommandBase ----

VXMCommandBase::VXMCommandBase(const wxString& shortName, const wxString& type,
                               const wxString& modeText, int suffix, int groups)
    : m_shortName(shortName), m_type(type), m_modes(modeText, ";"), m_suffix(suffix),
      m_groups(groups)
{
}

VXMCommandBase::VXMCommandBase(const wxString& shortName, const wxString& type,
                               const MeasuringModeList& modes, int suffix, int groups)
    : m_shortName(shortName), m_type(type), m_modes(modes), m_suffix(suffix), m_groups(groups)
{
}

bool VXMCommandBase::IsInModes(const MeasuringModeList& modes) const
{
    return m_modes.Intersects(modes);
}

wxString VXMCommandBase::BuildQuery() const
{
    wxString query;
    if (m_groups >= 1)
    {
        // Groups count from 0 up to and including m_groups, so a count of 2 gives three queries:
        // "N? 0;N? 1;N? 2".
        for (int i = 0; i <= m_groups; ++i)
        {
            if (i > 0)
                query += ";";
            query += m_shortName + wxString::Format("? %i", i);
        }
    }
    else if (m_suffix >= 1)
    {
        // Suffixes count from 1 and stand before the question mark: a suffix of 2 gives "N1?;N2?".
        for (int i = 1; i <= m_suffix; ++i)
        {
            if (i > 1)
                query += ";";
            query += m_shortName + wxString::Format("%i?", i);
        }
    }
    else
        query = m_shortName + "?";
    return query;
}

wxString VXMCommandBase::BuildSet(const wxString& value) const
{
    // The letter "w" alone decides whether a command can be written; "r" and "rc" end here.
    if (m_type.Find('w') == wxNOT_FOUND)
        return wxString();

    // Only the group and suffix branches use the pieces. A plain command takes the value whole,
    // including any semicolons in it.
    const wxArrayString pieces = SplitString(value, ";");
    wxString set;
    if (m_groups >= 1)
    {
        // One item per group, group 0 included: with m_groups 2, "a;b;c" becomes "N a 0;N b 1;N c
        // 2", while "a;b" gives an empty text.
        if (pieces.size() != static_cast<size_t>(m_groups) + 1)
            return wxString();
        for (int i = 0; i <= m_groups; ++i)
        {
            if (i > 0)
                set += ";";
            set += m_shortName + " " + pieces[i] + wxString::Format(" %i", i);
        }
    }
    else if (m_suffix >= 1)
    {
        // With m_suffix 2, "a;b" becomes "N1 a;N2 b"; pieces count from 0 and suffixes from 1,
        // hence the i - 1 below.
        if (pieces.size() != static_cast<size_t>(m_suffix))
            return wxString();
        for (int i = 1; i <= m_suffix; ++i)
        {
            if (i > 1)
                set += ";";
            set += m_shortName + wxString::Format("%i ", i) + pieces[i - 1];
        }
    }
    else
        set = m_shortName + " " + value;
    return set;
}

// ---- VXMMeasuringValue ----

VXMMeasuringValue::VXMMeasuringValue(const wxString& shortName, const wxString& scpiName,
                                     const wxString& scriptName, const wxString& modeText,
                                     int suffix, int groups, const wxString& listText,
                                     const wxString& unit, const wxString& description,
                                     int dataType)
    : VXMCommandBase(shortName, "r", modeText, suffix, groups), m_scpiName(scpiName),
      m_scriptName(scriptName), m_unit(unit), m_description(description), m_dataType(dataType)
{
    ParseListText(listText, m_listMin, m_listMax);
}

VXMMeasuringValue::VXMMeasuringValue(const wxString& shortName, const wxString& scpiName,
                                     const wxString& scriptName, const MeasuringModeList& modes,
                                     int suffix, int groups, int listMin, int listMax,
                                     const wxString& unit, const wxString& description,
                                     int dataType)
    : VXMCommandBase(shortName, "r", modes, suffix, groups), m_scpiName(scpiName),
      m_scriptName(scriptName), m_unit(unit), m_description(description), m_dataType(dataType),
      m_listMin(listMin), m_listMax(listMax)
{
}

// The result is a fixed text, not the empty one by which the base class reports a command that
// cannot be written.
wxString VXMMeasuringValue::BuildSet(const wxString&) const
{
    return "NOT IMPLEMENTED";
}

// "(1:64)" gives 1 and 64, a single "5" gives 5 and 0, and an empty text or "()" gives -1 and -1.
void VXMMeasuringValue::ParseListText(const wxString& listText, int& first, int& last)
{
    wxString text = listText;
    text.Replace("(", "");
    text.Replace(")", "");
    first = -1;
    last = -1;
    if (text.empty())
        return;
    const wxArrayString pieces = SplitString(text, ":");
    first = LeadingNumber(pieces[0]);
    last = pieces.size() > 1 ? LeadingNumber(pieces[1]) : 0;
}

// ---- VXMConfigValue ----

VXMConfigValue::VXMConfigValue(const wxString& shortName, const wxString& modeText, int suffix,
                               int groups, bool readOnly, int priority, const wxString& value)
    : VXMCommandBase(shortName, readOnly ? "rc" : "rw", modeText, suffix, groups),
      m_readOnly(readOnly), m_priority(priority), m_value(value)
{
}

// The flag and the type letters both have to allow writing: SetReadOnly leaves m_type alone, so an
// "rc" value still gives an empty text after SetReadOnly(false).
wxString VXMConfigValue::GetSetString() const
{
    if (m_readOnly)
        return wxString();
    return BuildSet(m_value);
}

// Type letters, the read-only and failed flags and the data type are not written, so they do not
// survive a save and load.
void VXMConfigValue::SaveXML(tinyxml2::XMLElement* element) const
{
    if (!element)
        return;
    element->SetAttribute("name", ToLatin1(m_shortName).c_str());
    element->SetAttribute("suffix", std::to_string(m_suffix).c_str());
    element->SetAttribute("group", std::to_string(m_groups).c_str());
    element->SetAttribute("modes", std::to_string(m_modes.GetMask()).c_str());
    element->SetAttribute("priority", std::to_string(m_priority).c_str());
    element->SetAttribute("value", ToLatin1(m_value).c_str());
}

// Members are assigned as the attributes are read, so a false result can leave the object partly
// changed. A number that cannot be parsed does not fail the load; it becomes 0.
bool VXMConfigValue::LoadXML(const tinyxml2::XMLElement* element)
{
    if (!element)
        return false;
    const char* text = element->Attribute("name");
    if (!text)
        return false;
    m_shortName = FromLatin1(std::string(text));
    if (!(text = element->Attribute("suffix")))
        return false;
    m_suffix = static_cast<int>(ParseDecimal(text));
    if (!(text = element->Attribute("group")))
        return false;
    m_groups = static_cast<int>(ParseDecimal(text));
    if (!(text = element->Attribute("modes")))
        return false;
    m_modes.SetMask(static_cast<uint32_t>(ParseDecimal(text)));
    if (!(text = element->Attribute("priority")))
        return false;
    m_priority = static_cast<int>(ParseDecimal(text));
    if (!(text = element->Attribute("value")))
        return false;
    m_value = FromLatin1(std::string(text));
    // The attributes carry no type letters, and BuildSet needs the "w" to produce anything for a
    // loaded setting.
    m_type = "rw";
    m_readOnly = false;
    return true;
}

} // namespace yrk
