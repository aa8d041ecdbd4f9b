#include "controller/app/core/commands/jvdevicehelpers.h"

#include "controller/device/models/jvvxmbase.h"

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

void CloseDevice()
{
    if (g_device)
    {
        g_device->Close();
    }
}

void ReopenDevice()
{
    if (g_device)
    {
        g_device->Connect();
    }
}

void ReleaseDevice()
{
    if (IsDeviceConnected())
    {
        // The goodbye: the instrument given back as it was found, also at the program's end.
        g_device->SendGoodbye("FRMT 0");
        g_device->SendGoodbye("LANG SCPI");
        g_device->SendGoodbye("GTL");
        g_device->Close();
    }
    delete g_device;
    g_device = nullptr;
}

} // namespace yrk

#include "controller/app/core/startup/jvsettings.h"
#include "controller/device/link/devicedata.h"

namespace yrk
{

namespace
{
std::string ParamKey(const char* name)
{
    return std::string(key::DeviceParams) + "/" + name;
}
} // namespace

bool SaveDeviceParams(const DeviceData& device)
{
    // One save for the four values: a file that cannot be written is told once.
    JVSettings::Put(ParamKey(key::DeviceIdn).c_str(), device.GetIdnString());
    JVSettings::Put(ParamKey(key::DeviceType).c_str(),
                    static_cast<long>(device.GetInterfaceType()));
    JVSettings::Put(ParamKey(key::DevicePort).c_str(), device.GetPort());
    JVSettings::Put(ParamKey(key::DeviceBaud).c_str(),
                    static_cast<long>(device.GetPortParameter()));
    JVSettings::Save();
    return true;
}

DeviceData LoadDeviceParams()
{
    // A missing type reads as "no interface", a missing parameter as 0.
    const wxString idn = JVSettings::ReadString(ParamKey(key::DeviceIdn).c_str());
    const long type = JVSettings::ReadLong(ParamKey(key::DeviceType).c_str(), -1);
    const wxString port = JVSettings::ReadString(ParamKey(key::DevicePort).c_str());
    const long baud = JVSettings::ReadLong(ParamKey(key::DeviceBaud).c_str(), 0);
    return DeviceData(idn, port, baud, static_cast<int>(type));
}

} // namespace yrk
