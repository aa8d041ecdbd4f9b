#pragma once
// The instrument's command set, assembled from one registration function per
// group of commands. A new group adds its function here and in commandset.cpp.
#include <string>
#include <vector>

#include "tools/vxmsim/commandtable.h"

namespace yrk::sim
{

struct CommandSetOptions
{
    std::vector<std::string> hidden; // commands left out (not understood, not listed)
};

CommandTable BuildCommandTable(const CommandSetOptions& options);

// "*IDN?", "*CLS", "*RST", "*OPC?"
void RegisterCommonCommands(CommandTable& table);
// Language, output format, error queue, date and time, return to local.
void RegisterSystemCommands(CommandTable& table);
// Wiring, filters, channels, options and sampling memory, by model.
void RegisterModelCommands(CommandTable& table);

} // namespace yrk::sim
