/*
 * Wraps the global instrument pointer so that callers need not check whether an instrument exists
 * or is connected.
 */
#include "controller/app/core/jvdevicehelpers.h"

#include "controller/device/jvvxmbase.h"

namespace yrk
{

bool IsDeviceConnected()
{
    return g_device && g_device->IsConnected();
}

int WriteToDevice(const wxString& line)
{
    return IsDeviceConnected() ? g_device->Write(line) : -1;
}

void ReleaseDevice()
{
    if (IsDeviceConnected())
    {
        g_device->Write("FRMT 0\n");
        g_device->Write("LANG SCPI\n");
        g_device->Write("GTL\n");
        g_device->Close();
    }
    delete g_device;
    // Later calls then see no instrument instead of a deleted one.
    g_device = nullptr;
}

} // namespace yrk
