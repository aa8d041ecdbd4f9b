#include "controller/devicegui/view/deviceviewpage.h"

#include "controller/devicegui/pages/devicepages.h"
#include "src/common/jvcommon.h"
#include "src/common/jvhtmltext.h"

#include <wx/intl.h>

namespace yrk
{

namespace
{

// The path comes back already escaped for the background and src attributes, so callers insert it
// as it is.
wxString Picture(const wxString& archive, const wxString& member)
{
    return JVHtmlEscape(ArchivePicture(archive, member));
}

wxString RecordingStateText(int state)
{
    switch (state)
    {
    case VXM_RECORDING:
        return _("recording to file:");
    case VXM_RECORDING_STEP:
        return _("step recording to file:");
    case VXM_RECORDING_WAITING:
        return _("waiting for start event, recording to file:");
    case VXM_RECORDING_VIEWING:
        return _("viewing recorded file:");
    // VXM_RECORDING_NONE and unknown states give no text. The recording page can still appear with
    // such a state, because VXMDeviceViewPage looks at the path alone; its heading is then empty.
    default:
        return wxString();
    }
}

wxString RecordingPage(const VXMDeviceView& view)
{
    // The path is the user's, the state text a translation: neither may add markup.
    return "<body background=\"" + Picture(view.archive, "background_yrk_orange.png") +
           "\"><table><tr><td></td><img src=\"" + Picture(view.archive, "binaryfile.png") +
           "\"><td nowrap><table><tr><td nowrap><font size=+1><strong>" +
           JVHtmlEscape(RecordingStateText(view.recordingState)) +
           "</strong></font></td></tr><tr><td nowrap><font size=+1><strong>" +
           JVHtmlEscape(view.recordingPath) +
           "</strong></font></td></tr></table></td></tr></table></body>";
}

wxString RestrictedPage()
{
    return "<body><table><tr><td nowrap><font size=+1><strong>" +
           JVHtmlEscape(_("Restricted mode")) + "</strong></font></td></tr><tr><td nowrap>" +
           JVHtmlEscape(_("You can only have one Juvano accessing devices")) +
           "</td></tr></table></body>";
}

wxString NoDevicePage(const VXMDeviceView& view)
{
    return "<body background=\"" + Picture(view.archive, "background_yrk_grey.png") +
           "\"><table><tr><td><font size=+1><strong><a href=vxm://search>" +
           JVHtmlEscape(_("search for VXM devices")) +
           "</a></strong></font></td></tr></table></body>";
}

// The comparison ignores case: "VXM240" gives "vxm240-4.png" when connected and "vxm240-4off.png"
// when not. Any other model gets one common picture that doesn't show the connection state. A
// model added to the list needs both pictures in the archive.
wxString ModelPicture(const DeviceData& device, bool connected)
{
    const wxString lower = device.GetModel().Lower();
    if (lower != "vxm12" && lower != "vxm240" && lower != "vxm360")
        return "scpidevice-4.png";
    return lower + (connected ? "-4.png" : "-4off.png");
}

wxString Details(const DeviceData& device)
{
    // Only serial and GPIB instruments get the identity cell; for other interface types the page
    // goes from the picture straight to the search links.
    const int type = device.GetInterfaceType();
    if (type != INTERFACE_SERIAL && type != INTERFACE_GPIB && type != INTERFACE_GPIB_BUFFERED)
        return wxString();
    wxString details = "<td width=80%><font size=+1 color=\"#000000\"><strong>" +
                       JVHtmlEscape(device.GetModel()) +
                       ", SN: " + JVHtmlEscape(device.GetSerialNumber()) +
                       "<br>Firmware: " + JVHtmlEscape(device.GetFirmware()) + "<br>" +
                       JVHtmlEscape(device.GetPort()) + ", ";
    // The same port parameter is a baud rate for serial ("9600 baud") and the primary address for
    // both GPIB types.
    if (type == INTERFACE_SERIAL)
        details += LongToString(device.GetPortParameter()) + " baud";
    else
        details +=
            JVHtmlEscape(_("primary address")) + " " + LongToString(device.GetPortParameter());
    return details + "</strong></font></td>";
}

wxString SearchLinks(const VXMDeviceView& view)
{
    // The texts are chosen before searchEnabled is tested, because the disabled branch needs their
    // lengths for its blanks.
    const wxString search = _("search for devices");
    const wxString target = view.searchShown ? "hidesearch" : "showsearch";
    const wxString label = view.searchShown ? _("hide search results") : _("show search results");
    if (view.searchEnabled)
        return "<td nowrap valign=center><font size=+1><strong><a href=vxm://search>" +
               JVHtmlEscape(search) + "</a></strong></font></td></tr><tr>" +
               "<td nowrap valign=center><font size=+1><strong><a href=vxm://" + target + ">" +
               JVHtmlEscape(label) + "</a></strong></font></td></tr></table>";
    // Blanks as wide as the links keep the page from jumping when they come back.
    return "<td nowrap><font size=+1><strong>" + wxString(' ', search.length()) +
           "</strong></font></td></tr><tr><td nowrap><font size=+1><strong>" +
           wxString(' ', label.length()) + "</strong></font></td></tr></table></td>";
}

wxString DevicePage(const VXMDeviceView& view)
{
    // This one flag both opens and closes the anchor around the picture, so the tags stay paired.
    // A disconnected instrument has no information link even when links are enabled.
    const bool pictureLink = view.connected && view.linksEnabled;
    wxString page = "<body background=\"" +
                    Picture(view.archive, view.connected ? "background_yrk_green.png"
                                                         : "background_yrk_grey.png") +
                    "\"><table><tr><td><table><tr><td>";
    if (pictureLink)
        page += "<a href=vxm://info>";
    page +=
        "<img src=\"" + Picture(view.archive, ModelPicture(view.device, view.connected)) + "\">";
    if (pictureLink)
        page += "</a>";
    page += "</td></tr><tr><td>";
    // A connected instrument offers its setup, a disconnected one the reconnect link; with links
    // disabled the cell stays empty.
    if (view.linksEnabled && view.connected)
        page += "<a href=vxm://setup>" + JVHtmlEscape(_("setup")) + "</a>";
    else if (view.linksEnabled)
        page += "<a href=vxm://reconnect>" + JVHtmlEscape(_("connect")) + "</a>";
    page += "</td></tr></table></a></td>";
    page += Details(view.device);
    page += "<td><table><tr>";
    page += SearchLinks(view);
    page += "</tr></table></td></body>";
    return page;
}

} // namespace

wxString VXMDeviceViewPage(const VXMDeviceView& view)
{
    // A path wins over everything else, so a restricted view that has one still shows the
    // recording.
    if (!view.recordingPath.empty())
        return RecordingPage(view);
    if (view.restricted)
        return RestrictedPage();
    // DevicePage relies on this test: it reads the model and port without checking the device
    // again.
    if (!view.device.IsValid())
        return NoDevicePage(view);
    return DevicePage(view);
}

} // namespace yrk
