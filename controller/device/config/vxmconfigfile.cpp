#include "controller/device/config/vxmconfigfile.h"
#include "controller/device/settings/vxmconfiguration.h"
#include "platform/files/readfile.h"
#include "platform/files/replacingfile.h"

#include <wx/wxsqlite3.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

// The errno value behind a failed statement: SQLite names a full disk and a lock by codes of
// its own and keeps the system's value of any other failed write.
int SystemErrorOf(const wxSQLite3Exception& e, wxSQLite3Database& db)
{
    if (e.GetErrorCode() == SQLITE_FULL)
        return ENOSPC;
    if (e.GetErrorCode() == SQLITE_BUSY || e.GetErrorCode() == SQLITE_LOCKED)
        return EBUSY;
    const int system = db.IsOpen() ? db.GetSystemErrorCode() : 0;
    return system != 0 ? system : EIO;
}

// The file's old contents copied into the new file by SQLite itself while `old` holds its
// shared lock on it, so that no other program changes them before the new file takes the name:
// the database's other tables go into the new file as they are. An empty file (or none) has
// nothing to keep, and neither has a file that is no database or a damaged one (a text file, a
// file cut short by a transfer that failed): the user chose to replace it, so the new file
// starts empty. 0 or an errno value.
int CopyOldContents(const std::string& target, const std::string& temporary, wxSQLite3Database& old)
{
    struct stat st;
    if (::stat(target.c_str(), &st) != 0 || st.st_size == 0)
        return 0;
    try
    {
        old.Open(wxString(target.c_str(), wxConvFile));
        old.SetBusyTimeout(kBusyTimeoutMs);
        // A read transaction: no other program can commit a change while it lasts, and one
        // that holds the file gets the time-out, then the save gives up. (SQLite copies no
        // database whose own connection is writing.)
        old.ExecuteUpdate("BEGIN;");
        old.ExecuteScalar("SELECT count(*) FROM sqlite_master;");
        old.Backup(wxString(temporary.c_str(), wxConvFile));
    }
    catch (const wxSQLite3Exception& e)
    {
        const int code = e.GetErrorCode() & 0xff;
        if (code != SQLITE_NOTADB && code != SQLITE_CORRUPT)
            return SystemErrorOf(e, old);
        CloseQuietly(old);
        // What a copy broken off left in the new file goes.
        if (::truncate(temporary.c_str(), 0) != 0)
            return errno;
        ::unlink((temporary + "-journal").c_str());
    }
    return 0;
}

// The save itself: the new contents in a file beside the old one (ReplacingFile), which takes
// the old one's name only when they are complete; the old file stays whole and nothing is left
// beside it after a failure (a full disk, a lock).
int WriteConfigFile(const wxString& path, const VXMConfigValueArray& values, int& why)
{
    ReplacingFile file;
    if (!file.Begin(std::string(path.fn_str())))
    {
        why = file.Error();
        return SaveConfigCannotOpen;
    }
    // What SQLite writes beside a database while it changes it goes with the new file.
    const std::string journal = file.Temporary() + "-journal";
    wxSQLite3Database old;
    why = CopyOldContents(file.Target(), file.Temporary(), old);
    if (why != 0)
    {
        CloseQuietly(old);
        ::unlink(journal.c_str());
        return SaveConfigNotWritten;
    }
    wxSQLite3Database db;
    try
    {
        db.Open(wxString(file.Temporary().c_str(), wxConvFile));
        // The new file goes as a whole if anything fails: it needs no journal of its own.
        db.ExecuteQuery("PRAGMA journal_mode=OFF;").Finalize();
        db.ExecuteUpdate("BEGIN;");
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
        db.Close();
    }
    catch (const wxSQLite3Exception& e)
    {
        why = SystemErrorOf(e, db);
        CloseQuietly(db);
        CloseQuietly(old);
        ::unlink(journal.c_str());
        return SaveConfigNotWritten;
    }
    const bool committed = file.Commit(true);
    why = file.Error();
    // The lock on the old file is let go only once the new one has taken its name.
    CloseQuietly(old);
    return committed ? SaveConfigOk : SaveConfigNotWritten;
}

} // namespace

int SaveConfigFile(const wxString& path, const VXMConfigValueArray& values, int* error)
{
    int why = 0;
    const int result = WriteConfigFile(path, values, why);
    if (result != SaveConfigOk && error != nullptr)
        *error = why != 0 ? why : EIO;
    return result;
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
