/*
 * Reads version texts and grades a found instrument against a saved one. The version comparisons
 * rest on VersionPart, whose -1 for an unreadable text sorts below every real version.
 */
#include "controller/app/core/startup/jvversion.h"

#include <wx/regex.h>

#include "controller/device/link/devicedata.h"
#include "src/common/jvcommon.h"

namespace yrk
{

namespace
{
int VersionPart(const wxString& version, int group)
{
    // The end is not anchored: "2.05a" gives 2 and 5, while "1.5" and "10.20" do not match.
    static const wxRegEx pattern("^([0-9])\\.([0-9][0-9])", wxRE_EXTENDED);
    if (!pattern.IsValid() || !pattern.Matches(version))
    {
        return -1;
    }
    long value = 0;
    return pattern.GetMatch(version, static_cast<size_t>(group)).ToLong(&value)
               ? static_cast<int>(value)
               : -1;
}
} // namespace

int VersionMajor(const wxString& version)
{
    return VersionPart(version, 1);
}

int VersionMinor(const wxString& version)
{
    return VersionPart(version, 2);
}

bool IsNotNewerThanProgram(const wxString& version)
{
    const int major = VersionMajor(version);
    // With the program at 1.18, "1.18" passes because 18 < 19, and "1.19" does not.
    return major < JUVANO_VERSION_MAJOR ||
           (major == JUVANO_VERSION_MAJOR && VersionMinor(version) < JUVANO_VERSION_MINOR + 1);
}

bool IsVersionOlder(const wxString& a, const wxString& b)
{
    const int majorA = VersionMajor(a), majorB = VersionMajor(b);
    // An unreadable text is older than any readable one; of two unreadable texts neither is older.
    return majorA < majorB || (majorA == majorB && VersionMinor(a) < VersionMinor(b));
}

int CompareDevice(const DeviceData& found, const DeviceData& saved)
{
    if (!found.IsValid() || found.GetModel() != saved.GetModel())
    {
        return -1;
    }
    // A firmware difference adds one to the grade: 0 becomes 1, and with another serial number 2
    // becomes 3.
    const bool firmware = found.GetFirmware() != saved.GetFirmware();
    if (found.GetSerialNumber() != saved.GetSerialNumber())
    {
        return firmware ? 3 : 2;
    }
    return firmware ? 1 : 0;
}

} // namespace yrk
