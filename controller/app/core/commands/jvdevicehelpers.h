// The main window's few direct uses of the current instrument object. Kept apart: the model
// headers and the command database headers cannot meet in one file yet.
#pragma once

#include <wx/string.h>

namespace yrk
{

// True when the current instrument object exists and its connection is open.
bool IsDeviceConnected();
// Sends one line when connected; the instrument's result, or -1.
int WriteToDevice(const wxString& line);
// "FRMT 0", "LANG SCPI" and "GTL" to a connected instrument, the connection closed, the object
// deleted and the global pointer null.
void ReleaseDevice();
// Closes the current instrument's connection, or reconnects it with its stored connection data
// (the script editor uses a connection of its own meanwhile); nothing without an instrument.
void CloseDevice();
void ReopenDevice();

} // namespace yrk

namespace yrk
{

class DeviceData;

// The instrument last connected, in "/device/params": identity, interface type, port and port
// parameter (baud rate or primary address).
bool SaveDeviceParams(const DeviceData& device);
// Valid only when the stored identity parses.
DeviceData LoadDeviceParams();

} // namespace yrk
