/*
 * Reconnects a project to its instrument by grading candidates with CompareDevice.
 * FindProjectDevice first judges the instrument already connected, then walks the search results,
 * and last probes the port the project stored. Results and the stored port are probed before they
 * are connected, and the probing and connecting go through the callbacks in ProjectDeviceSearch,
 * with ProbeDevice as the default probe.
 */
#include "controller/app/core/project/jvprojectdevice.h"

#include "controller/app/core/startup/jvversion.h"
#include "controller/device/link/vxmdevice.h"

namespace yrk
{

int ProbeDevice(const DeviceData& saved, DeviceData* found, const std::atomic<bool>* stop)
{
    VXMDevice probe(
        DeviceData(saved.GetInterfaceType(), saved.GetPort(), saved.GetPortParameter()));
    VXMSession job(nullptr, stop);
    if (probe.Connect() < 0)
        return -1;
    wxString answer;
    const bool answered = probe.Ask("*IDN?", answer) == VXMAnswer::Answered;
    probe.Close();
    if (!answered)
        return -1;
    // The copy keeps the saved port data and takes the answered identity. It is handed out even
    // when the comparison below gives -1, so a caller must look at the result before using it.
    DeviceData identity = saved;
    identity.SetIdn(IdentityText(answer.Trim().Trim(false)));
    if (found)
        *found = identity;
    return CompareDevice(identity, saved);
}

int FindProjectDevice(const DeviceData& wanted, const ProjectDeviceSearch& search)
{
    int fallback = -1;
    DeviceData current;
    const bool connected = search.connected && search.connected(current);
    if (connected)
    {
        const int same = CompareDevice(current, wanted);
        if (same == 0 || same == 1)
            return same;
        // Another unit of the same model is only remembered, because a search result may still
        // turn out to be the project's own.
        if (same == 2 || same == 3)
            fallback = same;
    }
    bool exactTextFound = false;
    for (const DeviceData& result : search.results)
    {
        const int comparison = CompareDevice(result, wanted);
        exactTextFound = exactTextFound || result.GetIdnString() == wanted.GetIdnString();
        if (comparison != 0 && comparison != 1)
            continue;
        DeviceData found;
        // The probe grades the answer against the search result, not against the project: a 2
        // passes here, and the comparison with wanted below decides.
        if (search.probe(result, &found) < 0)
            continue;
        // What answers at the found port now decides; a search result may be old.
        const int now = CompareDevice(found, wanted);
        if ((now == 0 || now == 1) && search.connect(found) == 0)
            return now;
    }
    if (exactTextFound)
        return fallback;
    // The port of the connected instrument holds that instrument: probing it again would only
    // find it once more, through a second connection to the same port.
    if (connected && current.GetPort() == wanted.GetPort() &&
        current.GetInterfaceType() == wanted.GetInterfaceType())
        return fallback;
    DeviceData found;
    const int probed = search.probe(wanted, &found);
    // Here 2 and 3 are accepted too, unlike in the loop above.
    if (probed >= 0 && search.connect(found) == 0)
        return probed;
    return fallback;
}

} // namespace yrk

namespace yrk
{
wxString DescribeDevice(const DeviceData& identity)
{
    return VXMDevice(identity).GetDescription();
}
} // namespace yrk
