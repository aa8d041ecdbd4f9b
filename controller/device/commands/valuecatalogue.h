// The measuring values that can be requested now: the date and time pseudo
// values, the variables of the instrument's user script and the database
// values that the connected instrument reports in its current mode; or, while
// a recording is written or viewed, exactly the values of that recording.
#pragma once

#include "controller/device/commands/vxmcommand.h"
#include "controller/device/commands/vxmcommanddatabase.h"
#include "controller/device/link/devicedata.h"
#include "src/common/jvcommon.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

namespace yrk
{

class CatalogueValue : public VXMMeasuringValue
{
public:
    CatalogueValue() = default;
    // Request text = short name, as for every value from the database.
    explicit CatalogueValue(const VXMMeasuringValue& value)
        : VXMMeasuringValue(value), m_requestText(value.GetShortName())
    {
    }

    // The word the value's query is built from (a request's request string).
    const wxString& GetRequestText() const { return m_requestText; }
    void SetRequestText(const wxString& text) { m_requestText = text; }

    bool operator==(const CatalogueValue& other) const { return m_shortName == other.m_shortName; }
    bool operator!=(const CatalogueValue& other) const { return !(*this == other); }

private:
    wxString m_requestText;
};

using CatalogueValueList = std::vector<CatalogueValue>;

class ValueCatalogue
{
public:
    static constexpr const char* DatabasePath = "dist/vxmcommands.db";
    // Script variables a VXM12 can hold.
    static constexpr size_t MaxVariablesVXM12 = 8;

    ValueCatalogue();

    // The folder the database path is joined to when an instrument is new
    // (the application folder); empty means the working directory.
    void SetApplicationDirectory(const wxString& dir) { m_appDir = dir; }
    // The user interface's language code, "de" or "en".
    void SetLanguage(const wxString& code) { m_language = code; }

    void SetSupportedCommands(const wxArrayString& lines) { m_supported = lines; }
    bool HasSupportedCommands() const { return !m_supported.empty(); }

    void Build(const DeviceData& device, const MeasuringMode& mode);
    void Refresh();
    // Replaces the script variables by those of a "*TST? 10" answer; true when
    // no variable was removed or changed its request text.
    bool UpdateScriptVariables(const wxString& answer, CatalogueValueList& removed,
                               CatalogueValueList& changed);
    void SetFromRequests(const std::vector<JVRq>& requests);

    const CatalogueValueList& GetOfferedValues() const { return m_offered; }
    const CatalogueValueList& GetAllValues() const { return m_all; }
    const CatalogueValueList& GetPseudoValues() const { return m_pseudo; }
    const CatalogueValueList& GetScriptVariables() const { return m_scriptVariables; }
    const VXMMeasuringValueArray& GetModelValues() const { return m_modelValues; }
    VXMCommandDatabase& GetDatabase() { return m_database; }
    const DeviceData& GetDevice() const { return m_device; }
    const MeasuringMode& GetMode() const { return m_mode; }

    // Database values of the model that the instrument's "shead? 1" answer
    // lacks, from the last Build that asked the database.
    const wxArrayString& GetMissingValues() const { return m_missing; }
    // The database library's message when the last question failed; empty otherwise.
    const wxString& GetLastError() const { return m_lastError; }

    void Clear();
    void ClearOffered() { m_offered.clear(); }
    void Destroy();

    // Parses a "*TST? 10" answer; at most eight variables for a VXM12.
    CatalogueValueList ParseScriptVariables(const wxString& answer) const;

private:
    void MakePseudoValues();
    wxString DatabaseFile() const;
    VXMMeasuringValueArray SupportedValues();
    void AppendAllDatabaseValues();
    void ResetOfferedAndAll();

    CatalogueValueList m_pseudo;
    CatalogueValueList m_scriptVariables;
    CatalogueValueList m_modeValues;
    VXMMeasuringValueArray m_modelValues;
    CatalogueValueList m_offered;
    CatalogueValueList m_all;
    VXMCommandDatabase m_database;
    DeviceData m_device;
    MeasuringMode m_mode;
    wxArrayString m_supported;

    wxString m_appDir;
    wxString m_language = "en";
    wxArrayString m_missing;
    wxString m_lastError;
};

} // namespace yrk
