#include "tools/vxmsim/commands/commandset.h"

#include "tools/vxmsim/instrument/lineparser.h"

namespace yrk::sim
{

CommandTable BuildCommandTable(const CommandSetOptions& options)
{
    CommandTable table;
    RegisterCommonCommands(table);
    RegisterSystemCommands(table);
    RegisterOutputCommands(table);
    // A hidden command is no script name either: a firmware without it has no such function.
    std::vector<DbCommand> scriptRows;
    for (const DbCommand& row : options.database)
    {
        bool hidden = false;
        for (const auto& name : options.hidden)
            hidden = hidden || ToUpper(name) == ToUpper(row.shortName);
        if (!hidden)
            scriptRows.push_back(row);
    }
    RegisterScriptCommands(table, scriptRows);
    // After the output commands: the model's own "OPTN?" replaces the plain one.
    RegisterModelCommands(table);
    if (!options.database.empty())
        RegisterDatabaseCommands(table, options.database);
    RegisterMenuCommands(table);
    for (const auto& name : options.hidden)
        table.Remove(name);
    return table;
}

} // namespace yrk::sim
