#include "controller/device/config/vxmconfigfile.h"
#include "controller/device/settings/vxmconfiguration.h"
#include "platform/files/readfile.h"
#include "platform/files/replacingfile.h"

#include <wx/wxsqlite3.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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

wxString TextOf(wxSQLite3ResultSet& rows, int column)
{
    return rows.IsNull(column) ? wxString() : rows.GetAsString(column);
}

// A configuration holds a row for each setting of one model, a few dozen: a file of more rows
// is none, and reading on would only cost.
constexpr int kMaxRows = 1000;
// SQLite refuses to read a longer text, so that one row never costs more than this: the file is
// then damaged. The texts a row keeps are cut to one character beyond the longest value of a
// setting, so that a value too long still shows as such (and is named, never sent); names and
// mode lists are shorter in every configuration.
constexpr int kMaxReadTextBytes = 4 * 1024 * 1024;
constexpr size_t kKeptTextLength = kMaxSettingValueLength + 1;

// "readonly = 0" as a load has always taken it: the rows the file marks writable.
wxString ReadRowsQuery()
{
    return wxString::Format("SELECT substr(name, 1, %zu), coalesce(readonly = 0, 0), priority, "
                            "substr(modes, 1, %zu), suffix, groups, substr(value, 1, %zu) FROM "
                            "config;",
                            kKeptTextLength, kKeptTextLength, kKeptTextLength);
}

// The table "config" as this program creates it: a table of its own (a view computes its rows,
// a table of a module runs the module's code on every read) that stores each of the seven
// columns the rows are read by, found by their names in any order; further stored columns (of
// another program's version, say) are never read. No column may be hidden or computed: a
// generated column is computed on every read of its row. LoadOk; LoadNoTable when the file has
// no table of that name; else LoadCannotOpen, the file is damaged.
int CheckOwnShape(wxSQLite3Database& db)
{
    static const char* const kColumns[] = {"name",   "readonly", "priority", "modes",
                                           "suffix", "groups",   "value"};
    wxString type;
    {
        wxSQLite3ResultSet tables = db.ExecuteQuery("PRAGMA main.table_list(config);");
        if (tables.NextRow())
            type = tables.GetAsString(2);
        tables.Finalize();
    }
    if (type.empty() || type == "view")
        return VXMConfiguration::LoadNoTable;
    if (type != "table")
        return VXMConfiguration::LoadCannotOpen;
    wxSQLite3ResultSet columns = db.ExecuteQuery("PRAGMA main.table_xinfo(config);");
    bool found[WXSIZEOF(kColumns)] = {};
    bool stored = true;
    while (stored && columns.NextRow())
    {
        stored = columns.GetInt(6, 1) == 0;
        for (size_t i = 0; i < WXSIZEOF(kColumns); ++i)
        {
            if (columns.GetAsString(1).CmpNoCase(kColumns[i]) == 0)
                found[i] = true;
        }
    }
    columns.Finalize();
    const bool all = std::all_of(std::begin(found), std::end(found), [](bool f) { return f; });
    return stored && all ? VXMConfiguration::LoadOk : VXMConfiguration::LoadCannotOpen;
}

// A URI that opens the file as it stands: "immutable" reads no WAL or journal beside it and
// writes nothing there. Every byte outside the plain characters of a path is escaped.
wxString ImmutableUri(const std::string& path)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = path.compare(0, 1, "/") == 0 ? "file://" : "file:";
    for (const unsigned char c : path)
    {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
            uri += char(c);
        else
        {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xf];
        }
    }
    return wxString::FromUTF8(uri + "?immutable=1");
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

int VXMConfiguration::LoadFile(wxString& model, const wxString& path,
                               VXMConfigValueArray* readOnlyRows)
{
    m_values.Clear();
    if (readOnlyRows)
        readOnlyRows->Clear();
    // Read-only: a path that names no file must not leave an empty database behind, and the
    // database library would wait on a FIFO for a writer: only a file on the disk is opened.
    if (path.empty() || CheckRegularFile(path.utf8_string()) != ReadFileResult::Ok)
        return LoadCannotOpen;
    wxSQLite3Database db;
    VXMConfigValueArray values;
    VXMConfigValueArray marked;
    wxString identity;
    wxDateTime takenAt = m_takenAt;
    try
    {
        // The file as it stands on the disk: a WAL or a journal beside it is neither read nor
        // rolled back, and nothing (no "-shm") is written beside the user's file.
        db.Open(ImmutableUri(path.utf8_string()), wxEmptyString,
                WXSQLITE_OPEN_READONLY | WXSQLITE_OPEN_URI);
        db.SetLimit(WXSQLITE_LIMIT_LENGTH, kMaxReadTextBytes);
        const int shape = CheckOwnShape(db);
        if (shape != LoadOk)
        {
            CloseQuietly(db);
            return shape;
        }
        // One row at a time, each text kept to a bound; the rows the file marks writable are
        // the configuration's values, the others are handed out for the caller to judge.
        wxSQLite3ResultSet rows = db.ExecuteQuery(ReadRowsQuery());
        int count = 0;
        while (rows.NextRow())
        {
            if (++count > kMaxRows)
            {
                rows.Finalize();
                CloseQuietly(db);
                return LoadCannotOpen;
            }
            const wxString name = TextOf(rows, 0);
            const wxString value = TextOf(rows, 6);
            const bool writable = rows.GetInt(1, 0) != 0;
            VXMConfigValue* row =
                new VXMConfigValue(name, TextOf(rows, 3), rows.GetInt(4, 0), rows.GetInt(5, 0),
                                   !writable, rows.GetInt(2, 0), value);
            (writable ? values : marked).Add(row);
            if (name == "*IDN")
            {
                const wxString fileModel = ModelOfIdentity(value);
                if (fileModel != model)
                {
                    model = fileModel;
                    rows.Finalize();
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
        rows.Finalize();
    }
    catch (const wxSQLite3Exception&)
    {
        // Not a database, truncated, a column missing, a text beyond every bound: the file
        // cannot be read.
        CloseQuietly(db);
        return LoadCannotOpen;
    }
    CloseQuietly(db);
    values.Sort(&VXMConfigValue::ComparePriority);
    m_values = std::move(values);
    if (readOnlyRows)
        *readOnlyRows = std::move(marked);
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
