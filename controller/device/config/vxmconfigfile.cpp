#include "controller/device/config/vxmconfigfile.h"
#include "controller/device/settings/vxmconfiguration.h"
#include "platform/files/readfile.h"
#include "platform/files/replacingfile.h"

#include <wx/wxsqlite3.h>

namespace yrk
{

const char* const kConfigTableSchema =
    "CREATE TABLE config (name VARCHAR(8) NOT NULL, readonly INTEGER, priority INTEGER, modes "
    "VARCHAR(20), suffix INTEGER, groups INTEGER, value VARCHAR(255));";

namespace
{

// Another program holding the file (a viewer, a second save) gets this long before the save
// gives up and reports the file as not written.
constexpr int kBusyTimeoutMs = 2000;

void CloseQuietly(wxSQLite3Database& db)
{
    try
    {
        if (db.IsOpen())
            db.Close();
    }
    catch (const wxSQLite3Exception&)
    {
        // Closing after a failure loses nothing more.
    }
}

// The model word of an identity answer: the second of exactly four fields, else empty.
wxString ModelOfIdentity(const wxString& idn)
{
    const wxArrayString fields = SplitString(idn, ",");
    return fields.size() == 4 ? fields[1] : wxString();
}

// The date part of `date` with the time of day of `base` (midnight when base is not set).
wxDateTime WithDate(const wxDateTime& base, const wxDateTime& date)
{
    const bool known = base.IsValid();
    return wxDateTime(date.GetDay(), date.GetMonth(), date.GetYear(), known ? base.GetHour() : 0,
                      known ? base.GetMinute() : 0, known ? base.GetSecond() : 0);
}

// The time of day of `time` on the date of `base` (today when base is not set).
wxDateTime WithTime(const wxDateTime& base, const wxDateTime& time)
{
    wxDateTime day = base.IsValid() ? base : wxDateTime::Today();
    day.SetHour(time.GetHour());
    day.SetMinute(time.GetMinute());
    day.SetSecond(time.GetSecond());
    return day;
}

wxString TextOf(wxSQLite3Table& table, const char* column)
{
    return table.IsNull(column) ? wxString() : table.GetAsString(column);
}

} // namespace

int SaveConfigFile(const wxString& path, const VXMConfigValueArray& values)
{
    // The database library reads a FIFO it opened for reading and writing until somebody
    // writes: only a file on the disk, or a new one, is written.
    if (IsOtherThanFile(path.utf8_string()))
        return SaveConfigCannotOpen;
    wxSQLite3Database db;
    try
    {
        db.Open(path);
    }
    catch (const wxSQLite3Exception&)
    {
        return SaveConfigCannotOpen;
    }
    if (!db.IsOpen())
        return SaveConfigCannotOpen;
    bool begun = false;
    try
    {
        db.SetBusyTimeout(kBusyTimeoutMs);
        // One transaction from the DROP to the last row: a save that fails half-way leaves the
        // file's old configuration, never an empty or partial table.
        db.ExecuteUpdate("BEGIN IMMEDIATE;");
        begun = true;
        db.ExecuteUpdate("DROP TABLE IF EXISTS config;");
        db.ExecuteUpdate(kConfigTableSchema);
        wxSQLite3Statement insert =
            db.PrepareStatement("INSERT INTO config (name, readonly, priority, modes, suffix, "
                                "groups, value) VALUES (?, ?, ?, ?, ?, ?, ?);");
        for (const auto& value : values)
        {
            if (value->IsFailed())
                continue;
            insert.Reset();
            insert.Bind(1, value->GetShortName());
            insert.Bind(2, value->IsReadOnly() ? 1 : 0);
            insert.Bind(3, value->GetPriority());
            insert.Bind(4, value->GetModes().ToNumbers(";"));
            insert.Bind(5, value->GetSuffix());
            insert.Bind(6, value->GetGroups());
            insert.Bind(7, value->GetValue());
            insert.ExecuteUpdate();
        }
        insert.Finalize();
        db.ExecuteUpdate("COMMIT;");
        begun = false;
    }
    catch (const wxSQLite3Exception&)
    {
        if (begun)
        {
            try
            {
                db.ExecuteUpdate("ROLLBACK;");
            }
            catch (const wxSQLite3Exception&)
            {
                // SQLite rolls an open transaction back itself when the file is closed.
            }
        }
        CloseQuietly(db);
        return SaveConfigNotWritten;
    }
    CloseQuietly(db);
    return SaveConfigOk;
}

int VXMConfiguration::LoadFile(wxString& model, const wxString& path)
{
    m_values.Clear();
    // Read-only: a path that names no file must not leave an empty database behind, and the
    // database library would wait on a FIFO for a writer: only a file on the disk is opened.
    if (path.empty() || CheckRegularFile(path.utf8_string()) != ReadFileResult::Ok)
        return LoadCannotOpen;
    wxSQLite3Database db;
    VXMConfigValueArray values;
    wxString identity;
    wxDateTime takenAt = m_takenAt;
    try
    {
        db.Open(path, wxEmptyString, WXSQLITE_OPEN_READONLY);
        if (!db.TableExists("config"))
        {
            CloseQuietly(db);
            return LoadNoTable;
        }
        wxSQLite3Table rows = db.GetTable("SELECT * FROM config WHERE readonly == 0;");
        for (int r = 0; r < rows.GetRowCount(); ++r)
        {
            rows.SetRow(r);
            values.Add(new VXMConfigValue(TextOf(rows, "name"), TextOf(rows, "modes"),
                                          rows.GetInt("suffix", 0), rows.GetInt("groups", 0), false,
                                          rows.GetInt("priority", 0), TextOf(rows, "value")));
        }
        wxSQLite3Table special =
            db.GetTable("SELECT name, value FROM config WHERE name IN ('*IDN', 'DATE', 'TIME');");
        for (int r = 0; r < special.GetRowCount(); ++r)
        {
            special.SetRow(r);
            const wxString name = TextOf(special, "name");
            const wxString value = TextOf(special, "value");
            if (name == "*IDN")
            {
                const wxString fileModel = ModelOfIdentity(value);
                if (fileModel != model)
                {
                    model = fileModel;
                    CloseQuietly(db);
                    return LoadOtherModel;
                }
                identity = value;
            }
            else if (name == "DATE")
            {
                wxDateTime date;
                if (date.ParseFormat(value, "%Y,%m,%d"))
                    takenAt = WithDate(takenAt, date);
            }
            else if (name == "TIME")
            {
                wxDateTime time;
                if (time.ParseFormat(value, "%H,%M,%S"))
                    takenAt = WithTime(takenAt, time);
            }
        }
    }
    catch (const wxSQLite3Exception&)
    {
        // Not a database, truncated, a column missing: the file cannot be read.
        CloseQuietly(db);
        return LoadCannotOpen;
    }
    CloseQuietly(db);
    values.Sort(&VXMConfigValue::ComparePriority);
    m_values = std::move(values);
    if (!identity.empty())
        m_identity = identity;
    m_takenAt = takenAt;
    return LoadOk;
}

wxString DefaultConfigFileName(const wxString& model, const wxString& serial,
                               const wxDateTime& when)
{
    auto oneName = [](wxString text)
    {
        for (auto it = text.begin(); it != text.end(); ++it)
        {
            const wxUniChar c = *it;
            if (c == '/' || c.GetValue() < 0x20 || c.GetValue() == 0x7f)
                *it = '-';
        }
        return text;
    };
    wxString name = oneName(model) + "_SN_" + oneName(serial) + "_" + when.Format("%Y-%m-%d") +
                    "_" + when.Format("%H:%M:%S") + ".vxm";
    name.Replace(":", "-");
    return name;
}

} // namespace yrk
