#include "tools/vxmsim/commandset.h"

namespace yrk::sim
{

CommandTable BuildCommandTable(const CommandSetOptions& options)
{
    CommandTable table;
    RegisterCommonCommands(table);
    RegisterSystemCommands(table);
    RegisterOutputCommands(table);
    RegisterScriptCommands(table, options.database);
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
