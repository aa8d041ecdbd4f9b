// The texts the motor plug-in writes into the instrument's script form, and the reading of the
// two answers it asks for (identity, error queue). Pure text work, no link and no windows.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace yrk
{

// One line "$<name>=<number with six decimals>;\n" per field, in the order of the names.
std::string BuildVariableBlock(const std::vector<std::string>& names,
                               const std::vector<double>& values);

// The formula script as one command text: "FORM \"", the variable block, "$sc=<sc>;\n", the
// torque and speed calls (each with a line end inside its argument list), Pmech, ETA with the
// power of channel <sc>, nSensor and Fstator over the pole pairs (pz / 2), the closing quote
// and a line end. Nothing bounds its length.
std::string BuildFormulaScript(const std::vector<std::string>& names,
                               const std::vector<double>& values, int sc);

// The delete text as one command text: the form overwritten with the twelve registers v0 to
// v11 set to 0, then "INIM", the empty form, "*CLS" and the error query, each a line of its
// own (a form is one line even with line ends inside its quotes), so five lines in all.
std::string BuildDeleteText();

// The script's model number from an "*IDN?" answer (manufacturer, model, serial number and
// firmware, separated by ","): 13 for a VXM240, 15 for any other model word; nothing when the
// answer is no identity.
std::optional<int> ScriptConstantOf(const std::string& identity);

// The error query's answer ("0,\"No error\"", "-200,\"Execution error\"",...): true when its
// leading integer is 0. An answer without a leading integer is no all-clear.
bool IsErrorFree(const std::string& answer);

} // namespace yrk
