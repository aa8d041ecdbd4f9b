// Finding a project's instrument again: a probe of one port, and the order in which the
// connected instrument, the last search results and the stored port are tried.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "controller/device/link/devicedata.h"

namespace yrk
{

// Opens a connection of its own to the saved identity's port, asks "*IDN?" (10 s) and closes
// it again; CompareDevice of the answer with the saved identity, -1 when any step fails.
// `found` gets the identity that answered (the saved one's port data, the answer's identity).
// A set stop request cuts the wait for the answer short (the probe then fails).
int ProbeDevice(const DeviceData& saved, DeviceData* found = nullptr,
                const std::atomic<bool>* stop = nullptr);

// What the search needs of the main window.
struct ProjectDeviceSearch
{
    // The connected instrument's identity; false when none is connected.
    std::function<bool(DeviceData&)> connected;
    // The last device search's results, in order.
    std::vector<DeviceData> results;
    std::function<int(const DeviceData&, DeviceData*)> probe =
        [](const DeviceData& saved, DeviceData* found) { return ProbeDevice(saved, found); };
    // Connects the main window to an instrument; 0 or -1.
    std::function<int(const DeviceData&)> connect;
};

// 0 the project's instrument, 1 it with another firmware, 2 or 3 another instrument of its
// model (now connected), -1 none could be connected. An instrument is always connected with
// the identity it gave itself, not the one the project stored.
int FindProjectDevice(const DeviceData& wanted, const ProjectDeviceSearch& search);

} // namespace yrk

namespace yrk
{
// The identity's description text: model, serial number and how it is reached.
wxString DescribeDevice(const DeviceData& identity);
} // namespace yrk
