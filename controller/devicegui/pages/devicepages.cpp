/*
 * Puts together HTML strings for an instrument from its DeviceData. The list item and the
 * information page both get their picture location from ArchivePicture and escape it along with
 * the identity values; the interface type decides which connection detail is shown.
 */
#include "controller/devicegui/pages/devicepages.h"

#include "src/common/jvcommon.h"
#include "src/common/jvhtmltext.h"

#include <wx/intl.h>

namespace yrk
{

namespace
{

// Compares whole names in lower case, so the caller lowers the model first.
bool IsKnownModel(const wxString& lower)
{
    return lower == "vxm12" || lower == "vxm240" || lower == "vxm360";
}

// Escapes both texts itself, so callers pass them raw.
wxString InfoRow(const wxString& label, const wxString& value)
{
    return "<tr><td><strong>" + JVHtmlEscape(label) + ":</strong></td><td><strong>" +
           JVHtmlEscape(value) + "</strong></td></tr>";
}

} // namespace

wxString ArchivePicture(const wxString& archive, const wxString& member)
{
    return JVFileUrl(archive) + "#zip:" + member;
}

wxString ListItemPicture(const DeviceData& device)
{
    const wxString lower = device.GetModel().Lower();
    // For "VXM240" the result is "vxm240-4.png" when valid and "vxm240-4off.png" otherwise; a
    // model outside the known ones gets the one generic picture, valid or not.
    if (!IsKnownModel(lower))
        return "scpidevice-4.png";
    return lower + (device.IsValid() ? "-4.png" : "-4off.png");
}

wxString ListItemHtml(const wxString& archive, const DeviceData& device)
{
    const int type = device.GetInterfaceType();
    wxString connection;
    // A rate of 9600 on a serial line gives "9600 baud"; both GPIB types show the address, and
    // another type ends here with no item at all.
    if (type == INTERFACE_SERIAL)
        connection = LongToString(device.GetBaudRate()) + " baud";
    else if (type == INTERFACE_GPIB || type == INTERFACE_GPIB_BUFFERED)
        connection =
            JVHtmlEscape(_("primary address")) + " " + LongToString(device.GetPrimaryAddress());
    else
        return wxString();
    return "<table><tr><td><img src=\"" +
           JVHtmlEscape(ArchivePicture(archive, ListItemPicture(device))) +
           "\"></td><td><font size=+2 color=\"#000000\"><strong>" +
           JVHtmlEscape(device.GetModel()) + ", SN: " + JVHtmlEscape(device.GetSerialNumber()) +
           "<br>Firmware: " + JVHtmlEscape(device.GetFirmware()) + ", " +
           JVHtmlEscape(device.GetPort()) + ", " + connection + "</strong></font></td>" +
           "</tr></table>";
}

wxString DeviceInfoHtml(const wxString& archive, const DeviceData& device)
{
    wxString rows = "<tr><font size=+1><td><strong>" + JVHtmlEscape(_("Device")) +
                    ":</strong></td><td><strong>" + JVHtmlEscape(device.GetModel()) +
                    "</strong></td></font></tr>";
    rows += InfoRow(_("SerialNo"), device.GetSerialNumber());
    rows += InfoRow(_("Firmware"), device.GetFirmware());
    rows += InfoRow(_("Interface"), device.GetPort());
    const int type = device.GetInterfaceType();
    // Another interface type just gets no further row, where ListItemHtml would give no item.
    if (type == INTERFACE_SERIAL)
        rows += InfoRow(_("Baudrate"), LongToString(device.GetBaudRate()));
    else if (type == INTERFACE_GPIB || type == INTERFACE_GPIB_BUFFERED)
        rows += InfoRow(_("Primary Address"), LongToString(device.GetPrimaryAddress()));
    // "VXM360" gives "vxm360.png", with no suffix for validity.
    const wxString picture = ArchivePicture(archive, device.GetModel().Lower() + ".png");
    return "<h5>" + JVHtmlEscape(_("Device information")) + "</h5>" +
           "<table><tr><td valign=center><img src=\"" + JVHtmlEscape(picture) +
           "\"></td><td valign=top>" + "<table>" + rows + "<font></table>" +
           "</td></tr></table>";
}

} // namespace yrk
