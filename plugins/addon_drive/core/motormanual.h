// Where the motor manual is: its name comes from the catalogue
// (".\\manual\\Torque_Manual_color.pdf" in the source language, "\\" a separator), resolved against
// the application folder and not against the working folder, which the file dialogs move.
#pragma once

#include <string>

namespace yrk
{

// The absolute path of the manual of that name: "\\" and "/" both separate, "." parts go, a
// relative name lies in the application folder, an absolute one stays where it is.
std::string ResolveManualPath(const std::string& name, const std::string& applicationFolder);

} // namespace yrk
