// One instrument configuration: the setting values of one instrument at one moment, with the
// identity of the instrument and the time they were taken.
#pragma once

#include "controller/device/commands/vxmcommand.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <cstddef>

namespace tinyxml2
{
class XMLElement;
}

namespace yrk
{

// The longest value text of a setting, as a configuration file's column declares it
// (VARCHAR(255)); the longest an instrument's setting takes is a fraction of it. A longer value
// is no setting's: it is never sent.
constexpr size_t kMaxSettingValueLength = 255;

class VXMConfiguration
{
public:
    VXMConfiguration() = default;
    VXMConfiguration(const VXMConfiguration&) = default;
    VXMConfiguration& operator=(const VXMConfiguration&) = default;
    ~VXMConfiguration() = default;

    VXMConfigValueArray& GetValues() { return m_values; }
    const VXMConfigValueArray& GetValues() const { return m_values; }
    // Deletes the values held and takes copies of the given ones.
    void SetValues(const VXMConfigValueArray& values) { m_values = values; }
    void ClearValues() { m_values.Clear(); }

    const wxString& GetIdentity() const { return m_identity; }
    void SetIdentity(const wxString& identity) { m_identity = identity; }
    const wxDateTime& GetTakenAt() const { return m_takenAt; }
    void SetTakenAt(const wxDateTime& when) { m_takenAt = when; }

    // Results of LoadFile.
    enum
    {
        LoadOk = 0,
        LoadCannotOpen = -6, // missing, damaged or not a database
        LoadNoTable = -7,    // no table "config"
        LoadOtherModel = -8  // model is then the file's model word
    };
    // Replaces the values by the writable rows of a configuration file, sorted by priority;
    // checks the file's identity row against the expected model word. The file is read as it
    // stands on the disk, nothing written beside it, within bounds of rows and text lengths; a
    // table "config" that is not as the program makes it (a view, computed or hidden columns)
    // makes it damaged. The rows the file marks read-only (or leaves unmarked) go into
    // readOnlyRows, when given: whether they are settings is the command database's word.
    int LoadFile(wxString& model, const wxString& path,
                 VXMConfigValueArray* readOnlyRows = nullptr);

    // Appends "info" (identity, date, time) and "configvalues" (one "configvalue" per writable
    // setting that was read) to the parent.
    void WriteXml(tinyxml2::XMLElement* parent) const;
    // Reads them back: the identity and the date and time into the fields, the settings into
    // the values (unsorted; a setting without all six attributes is skipped). 0.
    int ReadXml(const tinyxml2::XMLElement* parent);

private:
    VXMConfigValueArray m_values; // owns its values
    wxString m_identity;
    wxDateTime m_takenAt; // invalid until the configuration is read
};

} // namespace yrk
