#pragma once
// The instrument's setting menus: "*tst? 12" says whether the menu structure changed since it
// was last read (raised by the settings that shape the "Measure" and "Ranges" menus: the
// measuring mode, the wiring and the auto ranges), "*tst? 13" to "*tst? 16" answer the four menu
// descriptions, written from the model's templates with the present settings. The settings the
// menus send are checked here (out of range: -222) before they are stored.
//
// Preset: "--set menus=0" plays a firmware without menu descriptions ("*tst? 12" to "16" are
// refused).
#include <string>

#include "tools/vxmsim/commands/commandtable.h"

namespace yrk::sim
{

class Instrument;

// Registers the menu queries and wraps the settings the menus send; runs after every other
// registration.
void RegisterMenuCommands(CommandTable& table);

// The description of one menu page (13 to 16), as the instrument writes it now.
std::string MenuDescription(Instrument& inst, int page);

// What a query answers now, as text ("" when it fails); for filling the templates.
std::string AskSetting(Instrument& inst, const std::string& query);

// The link the current line came in on: the pseudo-terminal (and a direct caller) or GPIB.
bool OnGpibLink(const Instrument& inst);

// The ranges of the model, as the menus offer them and the range commands accept them.
const std::vector<double>& VoltageRanges(const std::string& model);
const std::vector<double>& CurrentRanges(const std::string& model);
const std::vector<long>& BaudRates();

} // namespace yrk::sim
