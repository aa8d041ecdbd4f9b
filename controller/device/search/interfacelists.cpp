/*
 * Builds the comma-separated lists that tell a search which interfaces to try and with which baud
 * rates or bus addresses. Serial ports come from the kernel's terminal folder, filtered and
 * sorted, followed by the ports the user configured; two names of one port are merged by real
 * path. GPIB boards are found by opening them, and their listeners by a search on the bus.
 * GetProbeParameters ties these together by choosing the parameters from an interface's name.
 * Failures show up as empty or shorter lists, not as errors.
 */
#include "controller/device/search/interfacelists.h"

#include "platform/io/gpib.h"
#include "src/common/jvcommon.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace yrk
{

namespace
{

// The first line of a small attribute file, blanks trimmed; empty when it cannot be read.
std::string ReadAttribute(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::string();
    const auto first = line.find_first_not_of(" \t\r");
    const auto last = line.find_last_not_of(" \t\r");
    // A line of blanks only has no first character to start from and gives an empty string, the
    // same as an unreadable file.
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

bool Exists(const std::string& path, bool followLinks)
{
    struct stat st
    {
    };
    // With followLinks a link counts only when its target exists; without it the link itself is
    // enough, even a dangling one.
    return (followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0;
}

// ttyS2 before ttyS10: runs of digits compare by their value.
bool NaturalLess(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
    {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j])))
        {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            const std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            // Leading zeros are dropped, so "007" becomes "7" and "000" becomes empty; the min
            // turns a failed find into the string's end, which substr accepts. The digits stay
            // text, so a long run cannot overflow: "2" is less than "10" because it is shorter,
            // and equal lengths compare as text.
            const std::string ta = na.substr(std::min(na.find_first_not_of('0'), na.size())),
                              tb = nb.substr(std::min(nb.find_first_not_of('0'), nb.size()));
            if (ta.size() != tb.size())
                return ta.size() < tb.size();
            if (ta != tb)
                return ta < tb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // Here at least one name is used up, and the one with less left comes first: "ttyS" before
    // "ttyS0". Names that differ only in leading zeros, such as "tty01" and "tty1", count as
    // equal.
    return a.size() - i < b.size() - j;
}

std::string Trimmed(const wxString& text)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    return std::string(t.fn_str());
}

// The real path of a port, by which two names of one port are told alike; the name itself
// when it does not resolve.
std::string Identity(const std::string& path)
{
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) ? std::string(real) : path;
}

} // namespace

wxString SysfsTtyFolder()
{
    const char* root = std::getenv("JUVANO_SYSFS");
    // An environment variable that is set but empty counts as not set.
    return wxString::FromUTF8(root && *root ? root : "/sys") + "/class/tty";
}

wxString ListSerialPorts(const wxString& configuredPorts)
{
    std::vector<std::string> ports;
    const std::string folder(SysfsTtyFolder().fn_str());
    // When the folder cannot be opened, the configured ports are still listed.
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
        // readdir gives no particular order; sorting makes the list, and so the order of the
        // probes, repeatable.
        std::sort(names.begin(), names.end(), NaturalLess);
        for (const std::string& name : names)
        {
            const std::string here = folder + "/" + name;
            if (!Exists(here + "/device", false))
                continue; // a virtual terminal (console, ptmx, tty0, ...)
            // Only an explicit "0" excludes the port. A driver without this attribute reads as
            // empty and its port stays in the list.
            if (ReadAttribute(here + "/type") == "0")
                continue;
            if (ReadAttribute(here + "/console") == "Y")
                continue;
            ports.push_back("/dev/" + name);
        }
    }
    // Only what the user named, and only when it is there: no name is guessed.
    const wxArrayString configured = SplitString(configuredPorts, ",");
    for (const wxString& piece : configured)
    {
        const std::string path = Trimmed(piece);
        if (!path.empty() && Exists(path, true))
            ports.push_back(path);
    }

    wxString list;
    std::set<std::string> seen;
    for (const std::string& port : ports)
    {
        // The kernel's ports come first, so a configured link that resolves to /dev/ttyUSB0 is
        // dropped when /dev/ttyUSB0 is already listed.
        if (!seen.insert(Identity(port)).second)
            continue;
        if (!list.empty())
            list += ",";
        list += wxString(port.c_str(), wxConvFile);
    }
    return list;
}

wxString ListGpibBoards()
{
    wxString list;
    if (!GpibLibrary::IsAvailable())
        return list;
    for (const char* board : {"gpib0", "gpib1"})
    {
        GpibSettings s;
        s.primaryAddress = 0;
        s.secondaryAddress = 0;
        s.timeoutCode = gpib::T1ms;
        s.eoi = true;
        s.eosChar = 0;
        s.eosMode = 0;
        wxGPIB device;
        // Opening serves only to see whether the board is there; it is closed again at once so
        // that a probe can open it later.
        if (device.Open(board, &s) != 0)
            continue;
        device.Close();
        if (!list.empty())
            list += ",";
        list += board;
    }
    return list;
}

wxString ListInterfaces(const wxString& configuredPorts)
{
    const wxString boards = ListGpibBoards();
    const wxString serial = ListSerialPorts(configuredPorts);
    wxString list = boards;
    // With a board but no serial port the list ends in a comma, as in "gpib0,";
    // SearchThread::Entry skips the empty piece.
    if (!boards.empty())
        list += ",";
    return list + serial;
}

wxString DefaultBaudRates()
{
    return "38400,115200,57600,230400";
}

wxString ListGpibAddresses(const wxString& board)
{
    GpibLibrary* lib = GpibLibrary::Get();
    const int number = GpibBoardNumber(std::string(board.utf8_str()));
    if (lib == nullptr || number < 0)
        return wxString();
    // The board must be system controller before it may assert interface clear, so this request
    // comes before the two clears.
    lib->ibrsc(number, 1);
    lib->ibsic(number);
    lib->SendIFC(number);
    if (lib->Status() & gpib::ERR)
    {
        lib->ibonl(number, 0);
        return wxString();
    }
    unsigned short pads[31];
    // Fills pads[0] to pads[29] with the addresses 1 to 30; the last element is the end mark that
    // FindLstn needs to know where the list stops.
    for (int i = 0; i < 30; ++i)
        pads[i] = static_cast<unsigned short>(i + 1);
    pads[30] = gpib::NOADDR;
    unsigned short found[31] = {};
    lib->FindLstn(number, pads, found, 31);
    const long count = lib->Count();
    // The count is checked against the size of found before it serves as the loop's limit below.
    if ((lib->Status() & gpib::ERR) || count < 0 || count > 31)
        return wxString();
    wxString list;
    for (long i = 0; i < count; ++i)
    {
        // The low byte of an entry is the primary address; a secondary address would sit in the
        // high byte.
        const int address = found[i] & 0xFF;
        if (address <= 0)
            continue;
        if (!list.empty())
            list += ",";
        list += IntToString(address);
    }
    lib->ibonl(number, 0);
    return list;
}

wxString GetProbeParameters(const wxString& name, const wxString& serialPorts)
{
    const wxString lower = name.Lower();
    if (lower.Contains("tty") || lower.Contains("com"))
        return DefaultBaudRates();
    if (lower.Contains("gpib"))
        return ListGpibAddresses(name);
    // Compared whole and with case, unlike the word tests above, because these are paths. The list
    // must therefore spell the port just as the search names it.
    for (const wxString& port : SplitString(serialPorts, ","))
    {
        if (!port.empty() && port == name)
            return DefaultBaudRates();
    }
    // Without parameters a probe has nothing to try and ends without asking a question.
    return wxString();
}

} // namespace yrk
