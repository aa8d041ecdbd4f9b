// The interfaces a device search may try: the machine's serial ports, its GPIB boards and the
// listeners on a board, and the parameters each interface is probed with. Listing opens no
// serial port; only the GPIB listing talks to the boards (through the GPIB library).
#pragma once

#include <wx/string.h>

namespace yrk
{

// The serial ports, comma-separated: every terminal of the kernel's tty class that has a
// device behind it, as "/dev/<name>", except placeholders (a "type" of 0: a UART slot with no
// chip) and the system console ("console" Y); then the configured ports (comma-separated paths,
// the store's "/device/ports") that exist. Each port once, compared by its real path and kept
// under the name it was first listed by. The kernel's folder is $JUVANO_SYSFS/class/tty
// (JUVANO_SYSFS defaults to /sys), so that tests can lay out a machine of their own.
wxString ListSerialPorts(const wxString& configuredPorts);
// The GPIB boards "gpib0" and "gpib1" that open, comma-separated; empty without a GPIB
// library.
wxString ListGpibBoards();
// The GPIB boards, "," when there is one, then the serial ports.
wxString ListInterfaces(const wxString& configuredPorts);
// "38400,115200,57600,230400": the baud rates a serial port is tried at, in that order.
wxString DefaultBaudRates();
// The primary addresses that listen on the board (interface clear, then the library's listener
// search over 1 to 30), comma-separated; empty when the board fails or the library is missing.
wxString ListGpibAddresses(const wxString& board);
// By name, in lower case: "tty" or "com" in it, or one of the serial ports listed
// (`serialPorts`, comma-separated; by-id links have neither word in their names), gets the
// baud rates; "gpib" in it the board's listening addresses; any other name nothing.
wxString GetProbeParameters(const wxString& name, const wxString& serialPorts);

// The kernel's folder of terminals that ListSerialPorts reads.
wxString SysfsTtyFolder();

} // namespace yrk
