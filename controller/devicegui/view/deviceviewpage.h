// What the device view shows (the device panel's HTML window): the instrument, the recording
// and the flags that decide which links the page offers.
#pragma once

#include "controller/device/link/devicedata.h"

#include <wx/string.h>

namespace yrk
{

// Recording states of the device view.
enum VXMRecordingState
{
    VXM_RECORDING_NONE = 0,
    VXM_RECORDING = 1,
    VXM_RECORDING_STEP = 2,
    VXM_RECORDING_WAITING = 3,
    VXM_RECORDING_VIEWING = 4,
};

struct VXMDeviceView
{
    wxString archive; // the picture archive, dist/vxmlistbox.rsc of the application
    DeviceData device;
    wxString recordingPath;
    int recordingState = VXM_RECORDING_NONE;
    bool connected = false;
    bool searchEnabled = false;
    bool searchShown = false;
    bool linksEnabled = false;
    bool restricted = false;
};

// The device view's page for that state: the recording when one is shown, else the restricted
// text, else the search link when there is no instrument, else the instrument's picture, its
// identity and connection and the links the flags allow. Every identity value and path is
// escaped; the pictures come from the archive.
wxString VXMDeviceViewPage(const VXMDeviceView& view);

} // namespace yrk
