// Small command databases made by the tests themselves, in a folder of their own.
#pragma once

#include "tests/support/vxmsimprocess.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace yrk::test
{

// A fresh folder below the system's temporary folder, removed at the end.
class TempFolder
{
public:
    explicit TempFolder(const std::string& tag) { m_path = MakeTempDir(tag); }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Runs SQL text on a database file, creating it.
inline void ExecSql(const std::string& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// The columns of a model table as the shipped database has them.
inline std::string ModelTable(const std::string& name)
{
    return "CREATE TABLE \"" + name +
           "\" (shortname TEXT, scpiname TEXT, scriptname TEXT, type TEXT, suffix INTEGER, "
           "\"groups\" INTEGER, list TEXT, modes TEXT, unit TEXT, datatype TEXT, abstract TEXT, "
           "abstract_de TEXT, scriptsyntax TEXT, minfirmware TEXT);";
}

inline std::string InitTable(const std::string& name)
{
    return "CREATE TABLE \"" + name + "_init\" (groupid INTEGER, commandlist TEXT);";
}

} // namespace yrk::test

// Readable texts in failure messages.
#include <ostream>
#include <wx/string.h>
inline void PrintTo(const wxString& text, std::ostream* os)
{
    *os << '"' << text.utf8_string() << '"';
}

#include "controller/device/commands/valuecatalogue.h"
#include <vector>

namespace yrk::test
{

inline std::vector<wxString> NameList(const CatalogueValueList& list)
{
    std::vector<wxString> names;
    for (const CatalogueValue& v : list)
        names.push_back(v.GetShortName());
    return names;
}

inline const CatalogueValue* FindValue(const CatalogueValueList& list, const wxString& name)
{
    for (const CatalogueValue& v : list)
    {
        if (v.GetShortName() == name)
            return &v;
    }
    return nullptr;
}

} // namespace yrk::test
