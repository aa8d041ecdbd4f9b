// vxmprobe: connects to one instrument, identifies it and prints its identity,
// date, time and error queue.
#include "controller/device/vxmdevice.h"
#include "platform/io/gpiblib.h"

#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

void Usage()
{
    std::fprintf(stderr, "usage: vxmprobe TTY [--baud RATE]\n"
                         "       vxmprobe --gpib ADDRESS [--board gpib0] [--buffered]\n");
}

bool ReadNumber(const char* text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0';
}

void Print(const char* label, const wxString& text)
{
    std::printf("%-10s %s\n", label, static_cast<const char*>(text.utf8_str()));
}

const char* ConnectError(int code)
{
    switch (code)
    {
    case -1:
        return "the port did not open";
    case -2:
        return "the port refused the baud rate";
    case -5:
        return "no interface";
    default:
        return "connection failed";
    }
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk())
        return 1;

    std::string port;
    std::string board = "gpib0";
    long baud = 115200;
    long address = -1;
    bool buffered = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(a, "--baud") == 0 && hasValue)
        {
            if (!ReadNumber(argv[++i], baud))
                return Usage(), 2;
        }
        else if (std::strcmp(a, "--gpib") == 0 && hasValue)
        {
            if (!ReadNumber(argv[++i], address))
                return Usage(), 2;
        }
        else if (std::strcmp(a, "--board") == 0 && hasValue)
            board = argv[++i];
        else if (std::strcmp(a, "--buffered") == 0)
            buffered = true;
        else if (a[0] != '-' && port.empty())
            port = a;
        else
            return Usage(), 2;
    }

    yrk::DeviceData data;
    if (address >= 0)
    {
        if (!yrk::GpibLibrary::IsAvailable())
        {
            std::fprintf(stderr, "%s\n", yrk::GpibLibrary::LoadError().c_str());
            return 1;
        }
        data = yrk::DeviceData(buffered ? yrk::INTERFACE_GPIB_BUFFERED : yrk::INTERFACE_GPIB,
                               wxString::FromUTF8(board), address);
    }
    else if (!port.empty())
        data = yrk::DeviceData(yrk::INTERFACE_SERIAL, wxString::FromUTF8(port), baud);
    else
        return Usage(), 2;

    yrk::VXMDevice device(data);
    const int connected = device.Connect();
    if (connected != 0)
    {
        std::fprintf(stderr, "vxmprobe: %s (%d)\n", ConnectError(connected), connected);
        return 1;
    }
    const wxString model = device.GetModel();
    if (model == "invalid")
    {
        wxString errors;
        device.QueryErrors(errors);
        std::fprintf(stderr, "vxmprobe: the instrument gave no valid identity\n");
        device.Close();
        return 1;
    }
    Print("Connected", device.GetDescription());
    Print("Identity", device.GetDeviceData().GetIdnString());
    Print("Model", model);
    Print("Serial", device.GetSerialNumber());
    Print("Firmware", device.GetFirmware());
    Print("Date", device.QueryDate());
    Print("Time", device.QueryTime());
    wxString errors;
    if (device.QueryErrors(errors) == 0)
        Print("Errors", errors);
    else
        Print("Errors", "(no answer)");
    device.GoToLocal();
    device.Close();
    return 0;
}
