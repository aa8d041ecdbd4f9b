// One instrument command of the command database as an object: its name, type
// letters, measuring modes and how its numbered instances or groups are
// addressed, and the command texts that read and write it.
#pragma once

#include "controller/device/link/vxmarray.h"
#include "src/common/jvcommon.h"

#include <wx/string.h>

namespace tinyxml2
{
class XMLElement;
}

namespace yrk
{

class VXMCommandBase
{
public:
    VXMCommandBase() = default;
    // modeText: mode numbers separated by ";"; pieces that are not 0 to 4 are ignored.
    VXMCommandBase(const wxString& shortName, const wxString& type, const wxString& modeText,
                   int suffix, int groups);
    VXMCommandBase(const wxString& shortName, const wxString& type, const MeasuringModeList& modes,
                   int suffix, int groups);
    VXMCommandBase(const VXMCommandBase&) = default;
    VXMCommandBase& operator=(const VXMCommandBase&) = default;
    virtual ~VXMCommandBase() = default;

    // The query of every instance: "N? 0;N? 1;..." by groups (groups win over
    // suffixes), "N1?;N2?;..." by suffixes, else "N?".
    virtual wxString BuildQuery() const;
    // The set text for a value whose items are separated by ";"; empty when the
    // command cannot be written or the number of items does not fit.
    virtual wxString BuildSet(const wxString& value) const;

    bool IsInModes(const MeasuringModeList& modes) const;

    const wxString& GetShortName() const { return m_shortName; }
    void SetShortName(const wxString& name) { m_shortName = name; }
    const wxString& GetType() const { return m_type; }
    void SetType(const wxString& type) { m_type = type; }
    const MeasuringModeList& GetModes() const { return m_modes; }
    MeasuringModeList& GetModes() { return m_modes; }
    void SetModes(const MeasuringModeList& modes) { m_modes = modes; }
    int GetSuffix() const { return m_suffix; }
    void SetSuffix(int suffix) { m_suffix = suffix; }
    int GetGroups() const { return m_groups; }
    void SetGroups(int groups) { m_groups = groups; }

protected:
    wxString m_shortName;
    wxString m_type;
    MeasuringModeList m_modes;
    int m_suffix = 0;
    int m_groups = 0;
};

class VXMMeasuringValue : public VXMCommandBase
{
public:
    VXMMeasuringValue() = default;
    // From a database row; the list text is "(first:last)" or "first:last".
    VXMMeasuringValue(const wxString& shortName, const wxString& scpiName,
                      const wxString& scriptName, const wxString& modeText, int suffix, int groups,
                      const wxString& listText, const wxString& unit, const wxString& description,
                      int dataType);
    VXMMeasuringValue(const wxString& shortName, const wxString& scpiName,
                      const wxString& scriptName, const MeasuringModeList& modes, int suffix,
                      int groups, int listMin, int listMax, const wxString& unit,
                      const wxString& description, int dataType);
    VXMMeasuringValue(const VXMMeasuringValue&) = default;
    VXMMeasuringValue& operator=(const VXMMeasuringValue&) = default;

    // Measurable values are never written.
    wxString BuildSet(const wxString& value) const override;

    // Parses a list text into first and last index (-1 and -1 for no list).
    static void ParseListText(const wxString& listText, int& first, int& last);

    const wxString& GetScpiName() const { return m_scpiName; }
    void SetScpiName(const wxString& name) { m_scpiName = name; }
    const wxString& GetScriptName() const { return m_scriptName; }
    void SetScriptName(const wxString& name) { m_scriptName = name; }
    const wxString& GetUnit() const { return m_unit; }
    void SetUnit(const wxString& unit) { m_unit = unit; }
    const wxString& GetDescription() const { return m_description; }
    void SetDescription(const wxString& text) { m_description = text; }
    int GetDataType() const { return m_dataType; }
    void SetDataType(int dataType) { m_dataType = dataType; }
    int GetListMin() const { return m_listMin; }
    int GetListMax() const { return m_listMax; }
    void SetList(int first, int last)
    {
        m_listMin = first;
        m_listMax = last;
    }

protected:
    wxString m_scpiName;
    wxString m_scriptName;
    wxString m_unit;
    wxString m_description;
    int m_dataType = 0;
    int m_listMin = -1;
    int m_listMax = -1;
};

class VXMConfigValue : public VXMCommandBase
{
public:
    VXMConfigValue() = default;
    // Type letters "rw", or "rc" when readOnly.
    VXMConfigValue(const wxString& shortName, const wxString& modeText, int suffix, int groups,
                   bool readOnly, int priority, const wxString& value);
    VXMConfigValue(const VXMConfigValue&) = default;
    VXMConfigValue& operator=(const VXMConfigValue&) = default;

    // Empty for a read-only setting, else BuildSet of the stored value.
    wxString GetSetString() const;
    wxString GetQueryString() const { return BuildQuery(); }

    // Attributes name, suffix, group, modes, priority, value.
    void SaveXML(tinyxml2::XMLElement* element) const;
    // False at the first missing attribute; a loaded setting is always writable.
    bool LoadXML(const tinyxml2::XMLElement* element);

    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    int GetPriority() const { return m_priority; }
    void SetPriority(int priority) { m_priority = priority; }
    const wxString& GetValue() const { return m_value; }
    void SetValue(const wxString& value) { m_value = value; }
    // A value whose query failed in a download: its text is the instrument's error queue, not a
    // setting, so it is neither stored nor written back.
    bool IsFailed() const { return m_failed; }
    void SetFailed(bool failed) { m_failed = failed; }

    // The kind of value the setting takes, as the command database names it ("long", "float",
    // "bitfield", "date", "time", "string"); empty when the value came from elsewhere (a file,
    // a project) and was not matched against the database.
    const wxString& GetDataType() const { return m_dataType; }
    void SetDataType(const wxString& dataType) { m_dataType = dataType; }

    // Sorting by priority, ascending.
    static bool ComparePriority(const VXMConfigValue& a, const VXMConfigValue& b)
    {
        return a.m_priority < b.m_priority;
    }

protected:
    bool m_readOnly = false;
    int m_priority = 0;
    wxString m_value;
    bool m_failed = false;
    wxString m_dataType;
};

using VXMMeasuringValueArray = VXMOwningArray<VXMMeasuringValue>;
using VXMConfigValueArray = VXMOwningArray<VXMConfigValue>;

} // namespace yrk
