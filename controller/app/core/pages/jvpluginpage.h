// The plug-in panel's page as text: one cell per plug-in (its picture as a start link, its name
// and description), two to a row, then a separator and the maker's logo. Names, descriptions
// and picture locations are escaped; the start link carries the executable's path
// percent-encoded (MakeStartLink), which the main window's link handler decodes.
#pragma once

#include <wx/string.h>

#include <vector>

#include "controller/app/core/plugins/launch/jvpluginscan.h"

namespace yrk
{

wxString JVPluginPanelPage(const std::vector<JVPluginDescriptor>& plugins);

} // namespace yrk
