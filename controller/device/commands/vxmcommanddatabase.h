// Reader of the command database: which measurable values and settings a model
// has, and which of them the connected instrument reports. The file is opened
// only while a question is answered.
#pragma once

#include "controller/device/commands/vxmcommand.h"
#include "controller/device/link/devicedata.h"
#include "src/common/jvcommon.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <memory>
#include <stdexcept>

class wxSQLite3Database;

namespace yrk
{

// What a query reports when the database library fails (missing column,
// damaged file). A std::exception, so that the start of a worker thread can
// catch it together with everything else and turn it into a failure result.
class VXMDatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class VXMCommandDatabase
{
public:
    // Codes of SetContext.
    enum
    {
        Ready = 0,
        NoFile = -1,
        CannotOpen = -2,
        NoTable = -3
    };

    explicit VXMCommandDatabase(const wxString& path = "dist/vxmcommands.db");
    ~VXMCommandDatabase();
    VXMCommandDatabase(const VXMCommandDatabase&) = delete;
    VXMCommandDatabase& operator=(const VXMCommandDatabase&) = delete;

    void SetPath(const wxString& path) { m_path = path; }
    const wxString& GetPath() const { return m_path; }

    // Stores the context, then checks that the file holds the model's table.
    int SetContext(const DeviceData& device, const wxArrayString& supported,
                   const wxString& language, const MeasuringModeList& modes);

    // Every measurable value of the context's model, sorted by short name
    // ignoring case; empty when the file or the table cannot be opened.
    // Throws VXMDatabaseError when the library fails during the query.
    VXMMeasuringValueArray GetMeasuringValues();
    VXMMeasuringValueArray GetSupportedMeasuringValues(wxArrayString& missing);

    // Removes every value the instrument does not report and appends its name
    // to missing. Reduces the supported-command list to command words, in place.
    void FilterSupported(VXMMeasuringValueArray& values, wxArrayString& missing);
    void FilterSupported(VXMConfigValueArray& values, wxArrayString& missing);

    // The settings of the model in upload order; empty without the model's
    // table or its "_init" table. Throws VXMDatabaseError as above.
    VXMConfigValueArray GetConfigValues(const wxString& model);

    // Moves every value that exists in none of the modes (the context's modes
    // when the set is empty) to excluded; both keep their relative order.
    void SplitByModes(VXMMeasuringValueArray& values, VXMMeasuringValueArray& excluded,
                      const MeasuringModeList& modes) const;

    // Code of a data type name (exact, case-sensitive); 0 when unknown.
    static int DataTypeCode(const wxString& name);
    // The command word of a "shead? 1" line: an optional "*" and the letters
    // at its start; empty when there are none.
    static wxString CommandWord(const wxString& line);

    const DeviceData& GetDevice() const { return m_device; }
    const wxArrayString& GetSupportedCommands() const { return m_supported; }
    const wxString& GetLanguage() const { return m_language; }
    const MeasuringModeList& GetDefaultModes() const { return m_modes; }

private:
    int Open(const wxString& table);
    void Close();
    void ReduceSupported();
    bool IsSupported(const wxString& name) const;
    template <class Array> void FilterArray(Array& values, wxArrayString& missing);

    wxString m_path;
    DeviceData m_device;
    wxArrayString m_supported;
    wxString m_language;
    MeasuringModeList m_modes;
    std::unique_ptr<wxSQLite3Database> m_db;
};

} // namespace yrk
