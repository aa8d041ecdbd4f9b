// Versions of project and recording files against the program's own, and how a found instrument
// compares with the one saved.
#pragma once

#include <wx/string.h>

namespace yrk
{

class DeviceData;

// One digit, a point and two digits at the start of the text ("1.18", "2.05a"); -1 otherwise.
int VersionMajor(const wxString& version);
int VersionMinor(const wxString& version);
// True for versions up to the program's own 1.18 (and for texts that are no version).
bool IsNotNewerThanProgram(const wxString& version);
bool IsVersionOlder(const wxString& a, const wxString& b);

// -1 when the found identity is not valid or names another model; else 0 same instrument and
// firmware, 1 other firmware, 2 other serial number, 3 other serial number and firmware.
int CompareDevice(const DeviceData& found, const DeviceData& saved);

} // namespace yrk
