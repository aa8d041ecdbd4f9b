/*
 * Loads one model's command table from an SQLite file into DbCommand records. LoadCommandDatabase
 * opens the file read-only, confirms that the table exists, and only then builds the query around
 * the quoted table name and copies the rows out. Column supplies the text fields, with NULL read
 * as empty, and ParseListRange splits the list text into two bounds. The caller's vector stays
 * untouched until that query has been prepared.
 */
#include "tools/vxmsim/model/commanddb.h"

#include <cstdlib>
#include <sqlite3.h>

namespace yrk::sim
{

namespace
{

std::string Column(sqlite3_stmt* statement, int index)
{
    // The text belongs to SQLite and is valid only until the statement moves on, so it is copied
    // into a string at once.
    const unsigned char* text = sqlite3_column_text(statement, index);
    return text ? reinterpret_cast<const char*>(text) : "";
}

std::string QuoteIdentifier(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name)
    {
        // Doubling an inner quote keeps it part of the name: a"b becomes "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

void ParseListRange(const std::string& text, int& first, int& last)
{
    std::string bare;
    for (char c : text)
        if (c != '(' && c != ')' && c != ' ')
            bare += c;
    first = last = -1;
    if (bare.empty())
        return;
    const size_t colon = bare.find(':');
    // Without a colon substr takes the whole text, so "7" gives 7 and 7. atoi reads a missing
    // number as 0, so ":5" gives 0 and 5.
    first = std::atoi(bare.substr(0, colon).c_str());
    last = colon == std::string::npos ? first : std::atoi(bare.substr(colon + 1).c_str());
}

bool LoadCommandDatabase(const std::string& path, const std::string& model,
                         std::vector<DbCommand>& commands, std::string& error)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    {
        error = "cannot open the command database " + path;
        // SQLite can hand out a handle even when opening fails, and it still has to be closed.
        sqlite3_close(db);
        return false;
    }
    // The model word names the table: look it up with a bound parameter first and
    // use it only quoted.
    sqlite3_stmt* statement = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1", -1,
                           &statement, nullptr) == SQLITE_OK)
    {
        sqlite3_bind_text(statement, 1, model.c_str(), -1, SQLITE_TRANSIENT);
        found = sqlite3_step(statement) == SQLITE_ROW;
    }
    // Finalized before the pointer is reused for the second query; a null statement is harmless
    // here.
    sqlite3_finalize(statement);
    if (!found)
    {
        error = "the command database " + path + " has no table " + model;
        sqlite3_close(db);
        return false;
    }
    const std::string sql = "SELECT shortname, scpiname, type, suffix, \"groups\", list, modes, "
                            "unit, datatype, scriptname, scriptsyntax FROM " +
                            QuoteIdentifier(model) + " ORDER BY rowid";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    {
        error = std::string("cannot read the command database: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return false;
    }
    commands.clear();
    while (sqlite3_step(statement) == SQLITE_ROW)
    {
        DbCommand c;
        c.shortName = Column(statement, 0);
        c.scpiName = Column(statement, 1);
        c.type = Column(statement, 2);
        c.suffix = sqlite3_column_int(statement, 3);
        c.groups = sqlite3_column_int(statement, 4);
        ParseListRange(Column(statement, 5), c.listFirst, c.listLast);
        c.modes = Column(statement, 6);
        c.unit = Column(statement, 7);
        c.dataType = Column(statement, 8);
        c.scriptName = Column(statement, 9);
        c.scriptSyntax = Column(statement, 10);
        if (!c.shortName.empty())
            commands.push_back(std::move(c));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return true;
}

} // namespace yrk::sim
