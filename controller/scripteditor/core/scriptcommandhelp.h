// The command help of the script editor: the script names a model knows and, for one name, its
// description and syntax, from the command database. The model word comes from the instrument;
// it names a table only once the database's catalogue matched it, and then quoted.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <memory>

class wxSQLite3Database;

namespace yrk
{

class ScriptCommandHelp
{
public:
    ScriptCommandHelp();
    ~ScriptCommandHelp();
    ScriptCommandHelp(const ScriptCommandHelp&) = delete;
    ScriptCommandHelp& operator=(const ScriptCommandHelp&) = delete;

    // Opens the database read-only; false when the file is missing or not a database.
    bool Open(const wxString& path);
    void Close();
    bool IsOpen() const;

    bool HasTable(const wxString& model);
    // Every non-empty "scriptname" of the model's table; false without the table or when the
    // query fails (names then holds what was read before).
    bool ReadScriptNames(const wxString& model, wxArrayString& names);
    // "abstract" and "scriptsyntax" of the row for the newest firmware whose "scriptname" is
    // name; false when there is none.
    bool Lookup(const wxString& model, const wxString& name, wxString& abstract, wxString& syntax);

private:
    std::unique_ptr<wxSQLite3Database> m_db;
};

// The call tip's text: the abstract, a line end and the syntax, every "<br>" a line end, at
// most one note on a channel placeholder, and every "Example" translated.
wxString FormatCommandHelp(const wxString& abstract, const wxString& syntax);

} // namespace yrk
