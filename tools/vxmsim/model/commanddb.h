#pragma once
// Reads the model's rows of the command database (dist/vxmcommands.db), the file
// the controller reads too, so the simulator and the controller never disagree
// about which commands exist, their channels, groups, lists and types.
#include <string>
#include <vector>

namespace yrk::sim
{

struct DbCommand
{
    std::string shortName;
    std::string scpiName;
    std::string type; // letters: m measurable, r readable, w writable, c read back only
    int suffix = 0;   // channels 1..suffix; 0: none
    int groups = 0;   // groups 0..groups; 0: none
    int listFirst = -1, listLast = -1;
    std::string modes;
    std::string unit;
    std::string dataType; // "float", "long", "bitfield", "string", "date", ...
    std::string scriptName;   // the name a script reads the value by; empty: none
    std::string scriptSyntax; // how a script writes it ("P:<CC>", "torque(pn,...)")

    bool Has(char letter) const { return type.find(letter) != std::string::npos; }
    bool IsList() const { return listFirst >= 0; }
};

// The rows of the model's table in database order. False with a message when
// the file cannot be opened or has no table for the model.
bool LoadCommandDatabase(const std::string& path, const std::string& model,
                         std::vector<DbCommand>& commands, std::string& error);

// "(0:99)" or "0:99" -> 0 and 99; empty -> -1 and -1.
void ParseListRange(const std::string& text, int& first, int& last);

} // namespace yrk::sim
