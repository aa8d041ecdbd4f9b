/*
 * Reads script command help from an SQLite file that holds one table per model. After Open,
 * ReadScriptNames and Lookup both go through HasTable, so a closed database or an unknown model
 * gives false. Database exceptions are caught inside the methods and do not reach the caller.
 * FormatCommandHelp then turns the two texts found by Lookup into the text to display.
 */
#include "controller/scripteditor/core/scriptcommandhelp.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/wxsqlite3.h>

namespace yrk
{

namespace
{

// A table name cannot be bound as a statement parameter, so it is quoted as an identifier, with
// inner quotes doubled: a"b becomes "a""b".
wxString QuoteIdentifier(const wxString& name)
{
    wxString quoted = name;
    quoted.Replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

wxString TextColumn(wxSQLite3ResultSet& rs, int column)
{
    return rs.IsNull(column) ? wxString() : rs.GetAsString(column);
}

} // namespace

ScriptCommandHelp::ScriptCommandHelp() : m_db(std::make_unique<wxSQLite3Database>())
{
}

ScriptCommandHelp::~ScriptCommandHelp()
{
    Close();
}

bool ScriptCommandHelp::Open(const wxString& path)
{
    // Lets the object be reused for another file; after a failed Open the earlier database is
    // closed too.
    Close();
    if (path.empty() || !wxFileName::FileExists(path))
        return false;
    try
    {
        m_db->Open(path, wxEmptyString, WXSQLITE_OPEN_READONLY);
        // SQLite opens any file lazily; one that is not a database fails at its first question.
        m_db->ExecuteScalar("SELECT count(*) FROM sqlite_master");
    }
    catch (const wxSQLite3Exception&)
    {
        // The file may already count as open when the first query fails, and IsOpen would then go
        // on reporting true.
        Close();
        return false;
    }
    return m_db->IsOpen();
}

void ScriptCommandHelp::Close()
{
    try
    {
        if (m_db && m_db->IsOpen())
            m_db->Close();
    }
    catch (const wxSQLite3Exception&)
    {
        // Nothing was written; a failing close loses nothing.
    }
}

bool ScriptCommandHelp::IsOpen() const
{
    return m_db && m_db->IsOpen();
}

bool ScriptCommandHelp::HasTable(const wxString& model)
{
    if (!IsOpen() || model.empty())
        return false;
    try
    {
        wxSQLite3Statement st = m_db->PrepareStatement(
            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
        // Here the model is an ordinary value and can be bound. The comparison is case-sensitive,
        // so the model must be spelled exactly like the table.
        st.Bind(1, model);
        wxSQLite3ResultSet rs = st.ExecuteQuery();
        return rs.NextRow() && rs.GetInt(0) > 0;
    }
    catch (const wxSQLite3Exception&)
    {
        return false;
    }
}

bool ScriptCommandHelp::ReadScriptNames(const wxString& model, wxArrayString& names)
{
    if (!HasTable(model))
        return false;
    try
    {
        wxSQLite3ResultSet rs =
            m_db->ExecuteQuery("SELECT scriptname FROM " + QuoteIdentifier(model));
        while (rs.NextRow())
        {
            const wxString name = TextColumn(rs, 0);
            // Names are appended to what the caller passed in, and rows without a name are
            // skipped. If reading fails midway, the names added so far remain.
            if (!name.empty())
                names.Add(name);
        }
    }
    catch (const wxSQLite3Exception&)
    {
        return false;
    }
    return true;
}

bool ScriptCommandHelp::Lookup(const wxString& model, const wxString& name, wxString& abstract,
                               wxString& syntax)
{
    if (!HasTable(model))
        return false;
    try
    {
        wxSQLite3Statement st =
            m_db->PrepareStatement("SELECT abstract, scriptsyntax FROM " + QuoteIdentifier(model) +
                                   " WHERE scriptname = ? ORDER BY minfirmware DESC");
        st.Bind(1, name);
        wxSQLite3ResultSet rs = st.ExecuteQuery();
        // Without a matching row both output texts keep their old contents.
        if (!rs.NextRow())
            return false;
        // A command may have several rows; the sort puts the highest minfirmware first, and only
        // that row is read.
        abstract = TextColumn(rs, 0);
        syntax = TextColumn(rs, 1);
        return true;
    }
    catch (const wxSQLite3Exception&)
    {
        return false;
    }
}

wxString FormatCommandHelp(const wxString& abstract, const wxString& syntax)
{
    wxString text = abstract + "\n" + syntax;
    text.Replace("<br>", "\n");
    // At most one note is added, for the first placeholder found in the order CC, PC, AIC, even if
    // the text contains several.
    if (text.Contains("<CC>"))
        text += _("\n<CC> is calculated channel number!");
    else if (text.Contains("<PC>"))
        text += _("\n<PC> is physical channel number!");
    else if (text.Contains("<AIC>"))
        text += _("\n<AIC> is analog input number!");
    // Translates each occurrence of the English word in the text, including inside a longer word
    // such as "Examples".
    text.Replace("Example", _("Example"));
    return text;
}

} // namespace yrk
