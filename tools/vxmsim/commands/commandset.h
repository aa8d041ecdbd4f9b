#pragma once
// The instrument's command set, assembled from one registration function per
// group of commands. A new group adds its function here and in commandset.cpp.
#include <functional>
#include <string>
#include <vector>

#include "tools/vxmsim/commands/commandtable.h"
#include "tools/vxmsim/model/commanddb.h"

namespace yrk::sim
{

struct CommandSetOptions
{
    // The model's rows of the command database; empty without --db.
    std::vector<DbCommand> database;
    std::vector<std::string> hidden; // commands left out (not understood, not listed)
};

CommandTable BuildCommandTable(const CommandSetOptions& options);

// "*IDN?", "IDNI<n>?", "*CLS", "*RST", "*OPC?"
void RegisterCommonCommands(CommandTable& table);
// Language, output format, error queue, date and time, return to local, the measuring values'
// freeze ("INIM").
void RegisterSystemCommands(CommandTable& table);
// The command list ("shead? 1"), the test queries ("*TST? n"), options and continuous
// output ("ACTN", "CONT").
void RegisterOutputCommands(CommandTable& table);
// The script form ("FORM", "FORM?") and its variables ("VAR?"); the database rows
// (less the hidden commands) give the names a script may use.
void RegisterScriptCommands(CommandTable& table, const std::vector<DbCommand>& rows);
// "*TST? 4" the form's first error text, "*TST? 5" its position, "*TST? 10" its variables.
void AnswerScriptTest(Instrument& inst, long which, Answer& answer);
// Wiring, filters, channels, options and sampling memory, by model.
void RegisterModelCommands(CommandTable& table);
class ModelState;
using SamplingStateAccess = std::function<ModelState&(Instrument&)>;
using SamplingRateAccess = std::function<double(Instrument&)>;
// The sampling memory's window and samples, and the overrange queries (commands_sampling.cpp).
void RegisterSamplingMemoryCommands(CommandTable& table, const SamplingStateAccess& state,
                                    const SamplingRateAccess& rateOf);
// Every database command not registered above: measuring values, settings, actions.
void RegisterDatabaseCommands(CommandTable& table, const std::vector<DbCommand>& rows);

// The setting menus ("*tst? 12" to "16") and the checks of what they send (menus.h); after
// every other group.
void RegisterMenuCommands(CommandTable& table);

// The value a setting has until it is set.
std::string DefaultSetting(const DbCommand& row);

} // namespace yrk::sim
