// The HTML of the instrument library's windows, as text: one item of the list of found
// instruments and the device information page. Every identity value and path is escaped; the
// pictures come from the picture archive (dist/vxmlistbox.rsc).
#pragma once

#include "controller/device/link/devicedata.h"

#include <wx/string.h>

namespace yrk
{

// "file:<archive>#zip:<member>", the archive path encoded for a location and an attribute.
wxString ArchivePicture(const wxString& archive, const wxString& member);
// The list item's picture: "<model>-4.png" (valid) or "<model>-4off.png" (not validated) for
// the three models, else "scpidevice-4.png".
wxString ListItemPicture(const DeviceData& device);
// One item of the found instruments' list; empty for an interface type other than serial and
// GPIB.
wxString ListItemHtml(const wxString& archive, const DeviceData& device);
// The device information page: the model's picture ("<model>.png"), model, serial number,
// firmware and interface, and the baud rate (serial) or the primary address (GPIB).
wxString DeviceInfoHtml(const wxString& archive, const DeviceData& device);

} // namespace yrk
