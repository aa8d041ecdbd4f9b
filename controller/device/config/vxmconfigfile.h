// The configuration file: an SQLite database with the extension "vxm" and one table "config",
// a row per setting. VXMConfiguration::LoadFile reads it back.
#pragma once

#include "controller/device/commands/vxmcommand.h"

#include <wx/datetime.h>
#include <wx/string.h>

namespace yrk
{

// The one table of a configuration file, exactly as it is created.
extern const char* const kConfigTableSchema;

// Results of SaveConfigFile.
enum
{
    SaveConfigOk = 0,
    SaveConfigCannotOpen = -2, // the file cannot be opened or created
    SaveConfigNotWritten = -3  // a statement failed: the file keeps what it held before
};

// Writes the values (a row each, in array order; values whose download failed are left out)
// into the file's table "config", replacing the table as a whole or not at all. Other tables
// of the file are left alone. The new contents go into a file beside the old one and take its
// name only once they are complete: a save that fails leaves the old file whole (or none, for a
// new one) and gives the system's reason (an errno value) in error.
int SaveConfigFile(const wxString& path, const VXMConfigValueArray& values, int* error = nullptr);

// The name proposed for a download: model, "_SN_", serial number, "_", the date "%Y-%m-%d",
// "_", the time "%H:%M:%S" and ".vxm", every ":" then replaced by "-". Model and serial number
// come from the instrument: a "/" or a control character in them becomes "-" as well, so the
// name stays one file in the chosen folder.
wxString DefaultConfigFileName(const wxString& model, const wxString& serial,
                               const wxDateTime& when);

} // namespace yrk
