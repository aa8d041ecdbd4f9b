// One instrument configuration: the setting values of one instrument at one moment, with the
// identity of the instrument and the time they were taken.
#pragma once

#include "controller/device/vxmcommand.h"

#include <wx/datetime.h>
#include <wx/string.h>

namespace yrk
{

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

private:
    VXMConfigValueArray m_values; // owns its values
    wxString m_identity;
    wxDateTime m_takenAt; // invalid until the configuration is read
};

} // namespace yrk
