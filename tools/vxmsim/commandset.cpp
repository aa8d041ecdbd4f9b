#include "tools/vxmsim/commandset.h"

namespace yrk::sim
{

CommandTable BuildCommandTable(const CommandSetOptions& options)
{
    CommandTable table;
    RegisterCommonCommands(table);
    RegisterSystemCommands(table);
    RegisterModelCommands(table);
    for (const auto& name : options.hidden)
        table.Remove(name);
    return table;
}

} // namespace yrk::sim
