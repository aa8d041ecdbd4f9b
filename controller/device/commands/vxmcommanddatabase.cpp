/*
 * Answers questions about an instrument model from a SQLite file that holds one table per model
 * and a second one, named with "_init", for the order of settings. SetContext stores model,
 * supported commands, language and modes, which the later calls rely on; GetConfigValues is the
 * exception and takes its model as an argument. Each question opens the file through Open, reads
 * the rows into an array and closes the file again, also before it throws. The filters work on
 * arrays already read and move out what the instrument does not report or what does not fit the
 * modes.
 */
#include "controller/device/commands/vxmcommanddatabase.h"

#include <wx/filename.h>
#include <wx/wxsqlite3.h>

#include <algorithm>

namespace yrk
{

namespace
{

// A table name reaches SQL text only after the catalogue check found it, and
// then quoted as an identifier, so that no name can change the statement.
wxString QuoteIdentifier(const wxString& name)
{
    // Inside a quoted SQL identifier a quote is written twice: a"b becomes "a""b".
    wxString quoted = name;
    quoted.Replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

// NULL and empty text become the same, so the callers need no separate test for NULL.
wxString TextColumn(wxSQLite3ResultSet& rs, int column)
{
    return rs.IsNull(column) ? wxString() : rs.GetAsString(column);
}

// Compares plain ranges instead of asking the locale, so accented letters, digits and underscores
// end a command word.
bool IsAsciiLetter(wxUniChar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Splits a command list at ","; empty pieces between two commas are kept, a
// trailing empty piece is not.
wxArrayString SplitCommandList(const wxString& list)
{
    wxArrayString pieces = SplitString(list, ",");
    if (!pieces.empty() && pieces.back().empty())
        pieces.pop_back();
    return pieces;
}

} // namespace

VXMCommandDatabase::VXMCommandDatabase(const wxString& path)
    : m_path(path), m_db(std::make_unique<wxSQLite3Database>())
{
}

VXMCommandDatabase::~VXMCommandDatabase()
{
    Close();
}

// The context is stored even when the returned code is an error. The file is opened only as a
// test, since each later question opens it again.
int VXMCommandDatabase::SetContext(const DeviceData& device, const wxArrayString& supported,
                                   const wxString& language, const MeasuringModeList& modes)
{
    m_device = device;
    m_supported = supported;
    m_language = language;
    m_modes = modes;
    const int code = Open(m_device.GetModel());
    Close();
    return code;
}

// After Ready the database stays open and the caller has to close it. Closing first drops a
// connection that an earlier question may have left.
int VXMCommandDatabase::Open(const wxString& table)
{
    Close();
    // Tested before opening, so that an absent file is reported as NoFile and not as CannotOpen.
    if (m_path.empty() || !wxFileName::FileExists(m_path))
        return NoFile;
    try
    {
        // Read-only: a question never creates or changes the file.
        m_db->Open(m_path, wxEmptyString, WXSQLITE_OPEN_READONLY);
    }
    catch (const wxSQLite3Exception&)
    {
        return CannotOpen;
    }
    if (!m_db->IsOpen())
        return CannotOpen;
    try
    {
        // The name is bound as a value, so it needs no quoting here. SQLite compares it
        // case-sensitively, so the model has to be spelled exactly like its table.
        wxSQLite3Statement st =
            m_db->PrepareStatement("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                   "AND name = ?");
        st.Bind(1, table);
        wxSQLite3ResultSet rs = st.ExecuteQuery();
        if (!rs.NextRow() || rs.GetInt(0) < 1)
        {
            Close();
            return NoTable;
        }
    }
    catch (const wxSQLite3Exception&)
    {
        // SQLite opens any file lazily; one that is not a database fails here.
        Close();
        return CannotOpen;
    }
    return Ready;
}

// Can be called at any time, also twice in a row, and lets no library exception out, which the
// destructor depends on.
void VXMCommandDatabase::Close()
{
    try
    {
        if (m_db && m_db->IsOpen())
            m_db->Close();
    }
    catch (const wxSQLite3Exception&)
    {
        // Nothing is written; a failing close loses nothing.
    }
}

VXMMeasuringValueArray VXMCommandDatabase::GetMeasuringValues()
{
    VXMMeasuringValueArray values;
    const wxString model = m_device.GetModel();
    if (Open(model) != Ready)
        return values;

    // Every language except "de", in either case, reads the "abstract" column. Only these two
    // fixed names can enter the statement.
    const wxString description = m_language.Lower() == "de" ? "abstract_de" : "abstract";
    // instr() is case-sensitive, where LIKE would also take an upper-case "M".
    const wxString sql = "SELECT shortname, scpiname, scriptname, type, suffix, \"groups\", list, "
                         "modes, unit, datatype, " +
                         description + " FROM " + QuoteIdentifier(model) +
                         " WHERE instr(type, 'm') > 0";
    try
    {
        wxSQLite3ResultSet rs = m_db->ExecuteQuery(sql);
        while (rs.NextRow())
        {
            // The indexes follow the SELECT list, not the constructor's parameters: 7 is modes, 6
            // the list text, 9 the data type. Suffix and groups fall back to 0 when NULL.
            values.Add(new VXMMeasuringValue(TextColumn(rs, 0), TextColumn(rs, 1),
                                             TextColumn(rs, 2), TextColumn(rs, 7), rs.GetInt(4, 0),
                                             rs.GetInt(5, 0), TextColumn(rs, 6), TextColumn(rs, 8),
                                             TextColumn(rs, 10), DataTypeCode(TextColumn(rs, 9))));
        }
    }
    catch (const wxSQLite3Exception& e)
    {
        // The result set has already gone out of scope here, and closing before the throw keeps
        // the file from staying open after a failed question.
        Close();
        throw VXMDatabaseError(std::string(e.GetMessage().utf8_str()));
    }
    Close();
    values.Sort([](const VXMMeasuringValue& a, const VXMMeasuringValue& b)
                { return a.GetShortName().CmpNoCase(b.GetShortName()) < 0; });
    return values;
}

// Names are appended to missing without clearing it, so a caller that reuses the array keeps the
// earlier names.
VXMMeasuringValueArray VXMCommandDatabase::GetSupportedMeasuringValues(wxArrayString& missing)
{
    VXMMeasuringValueArray values = GetMeasuringValues();
    FilterSupported(values, missing);
    return values;
}

// "*TST? 10" gives "*TST", "ABC12?" gives "ABC", and "*" or "12" gives an empty text.
wxString VXMCommandDatabase::CommandWord(const wxString& line)
{
    size_t i = 0;
    if (i < line.length() && line[i] == '*')
        ++i;
    const size_t lettersStart = i;
    while (i < line.length() && IsAsciiLetter(line[i]))
        ++i;
    if (i == lettersStart)
        return wxString();
    return line.Left(i);
}

// Reducing a command word again gives the same word, so each filter call can repeat this.
// GetSupportedCommands returns the reduced words afterwards.
void VXMCommandDatabase::ReduceSupported()
{
    for (wxString& line : m_supported)
        line = CommandWord(line);
}

bool VXMCommandDatabase::IsSupported(const wxString& name) const
{
    return std::any_of(m_supported.begin(), m_supported.end(),
                       [&name](const wxString& word) { return word.CmpNoCase(name) == 0; });
}

// Shared by both FilterSupported overloads. With an empty supported list every value is removed
// and ends up in missing.
template <class Array> void VXMCommandDatabase::FilterArray(Array& values, wxArrayString& missing)
{
    ReduceSupported();
    // The index advances only when a value is kept, because RemoveAt moves the next value into the
    // same place.
    for (size_t i = 0; i < values.GetCount();)
    {
        if (IsSupported(values[i].GetShortName()))
        {
            ++i;
            continue;
        }
        missing.Add(values[i].GetShortName());
        values.RemoveAt(i);
    }
}

void VXMCommandDatabase::FilterSupported(VXMMeasuringValueArray& values, wxArrayString& missing)
{
    FilterArray(values, missing);
}

void VXMCommandDatabase::FilterSupported(VXMConfigValueArray& values, wxArrayString& missing)
{
    FilterArray(values, missing);
}

// Reads the settings first, then takes each priority from the "_init" table. A row with groupid 2
// and the list "A,B" gives A and B priority 2.
VXMConfigValueArray VXMCommandDatabase::GetConfigValues(const wxString& model)
{
    VXMConfigValueArray values;
    if (Open(model) != Ready)
        return values;
    try
    {
        // GLOB and instr() compare case-sensitively: "rW" is not a setting.
        wxSQLite3ResultSet rs = m_db->ExecuteQuery(
            "SELECT shortname, type, suffix, \"groups\", modes, datatype FROM " +
            QuoteIdentifier(model) +
            " WHERE type GLOB '*r*w*' OR type GLOB '*w*r*' OR instr(type, 'c') > 0");
        while (rs.NextRow())
        {
            // A "c" makes the setting read-only even if the type also contains "w".
            const bool readOnly = TextColumn(rs, 1).Find('c') != wxNOT_FOUND;
            // The priority -1 marks a setting that no "_init" row has named yet; it is replaced
            // before the sort.
            auto* value = new VXMConfigValue(TextColumn(rs, 0), TextColumn(rs, 4), rs.GetInt(2, 0),
                                             rs.GetInt(3, 0), readOnly, -1, wxString());
            value->SetDataType(TextColumn(rs, 5));
            values.Add(value);
        }
    }
    catch (const wxSQLite3Exception& e)
    {
        Close();
        throw VXMDatabaseError(std::string(e.GetMessage().utf8_str()));
    }
    Close();

    const wxString initTable = model + "_init";
    // Without this table there is no upload order, so the settings already read are dropped and an
    // empty array is returned.
    if (Open(initTable) != Ready)
        return VXMConfigValueArray();
    int rows = 0;
    try
    {
        wxSQLite3ResultSet rs =
            m_db->ExecuteQuery("SELECT groupid, commandlist FROM " + QuoteIdentifier(initTable));
        while (rs.NextRow())
        {
            ++rows;
            const int group = rs.GetInt(0, 0);
            for (const wxString& piece : SplitCommandList(TextColumn(rs, 1)))
            {
                for (auto& value : values)
                {
                    // Case is ignored, and only the first setting of that name gets the group. If
                    // several rows name a command, the row read last decides.
                    if (value->GetShortName().CmpNoCase(piece) == 0)
                    {
                        value->SetPriority(group);
                        break;
                    }
                }
            }
        }
    }
    catch (const wxSQLite3Exception& e)
    {
        Close();
        throw VXMDatabaseError(std::string(e.GetMessage().utf8_str()));
    }
    Close();

    for (auto& value : values)
    {
        // Settings in no list get the number of rows: with five rows numbered 0 to 4 they get 5
        // and sort behind the listed ones.
        if (value->GetPriority() < 0)
            value->SetPriority(rows);
    }
    values.Sort(&VXMConfigValue::ComparePriority);
    return values;
}

void VXMCommandDatabase::SplitByModes(VXMMeasuringValueArray& values,
                                      VXMMeasuringValueArray& excluded,
                                      const MeasuringModeList& modes) const
{
    // Earlier contents of excluded are discarded, unlike missing in the filters, which grows.
    excluded.Clear();
    const MeasuringModeList& set = modes.IsEmpty() ? m_modes : modes;
    for (size_t i = 0; i < values.GetCount();)
    {
        if (values[i].IsInModes(set))
        {
            ++i;
            continue;
        }
        // The value has to be added before it is removed; afterwards index i refers to the value
        // that followed it.
        excluded.Add(values[i]);
        values.RemoveAt(i);
    }
}

// "float" gives 2 but "Float" gives 0, as does the empty text that TextColumn returns for a NULL
// data type.
int VXMCommandDatabase::DataTypeCode(const wxString& name)
{
    static const struct
    {
        const char* name;
        int code;
    } types[] = {{"long", 1},
                 {"float", 2},
                 {"time_t", 3},
                 {"msectime", 5},
                 {"bitfield", 8},
                 {"string", 9},
                 {"commaseparated", 10},
                 {"date", 11},
                 {"time", 12},
                 {"binarystringlist", 13}};
    for (const auto& t : types)
    {
        if (name == t.name)
            return t.code;
    }
    return 0;
}

} // namespace yrk
