// The plug-in programs the controller knows: one descriptor per package "addon_*rsc" of the
// plug-in folder (a zip archive with "meta.xml" and "pixmap.png"), the program beside it, and
// the rules that tie a start link, a program name or a project's stored path to one scanned
// program. Only a scanned program is ever started.
#pragma once

#include <wx/string.h>

#include <vector>

#include "src/common/jvcommon.h"

namespace yrk
{

struct JVPluginDescriptor
{
    wxString name;        // in the user's language
    wxString description; // in the user's language
    wxString picture;     // the package's "pixmap.png" as a virtual-file-system location
    wxString executable;  // "<folder>/<package base name>"
    MeasuringModeList modes;
};

// One item of the "Start plugin" menu.
struct JVPluginMenuItem
{
    int id;
    wxString label;
};

struct JVPluginScan
{
    wxString folder;
    std::vector<JVPluginDescriptor> descriptors;
    // False when the folder holds no package at all (the user is told).
    bool anyPackage = false;
};

// Programs the controller treats specially, recognised in the executable's path.
namespace plugin
{
constexpr const char* Drive = "addon_drive";
constexpr const char* Setup = "addon_setup";
constexpr const char* Bars = "addon_bars";
constexpr const char* Grid = "addon_grid";
constexpr const char* Chart = "addon_chart";
constexpr int FirstMenuId = 1034;
constexpr int MenuItems = 8;
constexpr const char* StartLink = "vxm://plugins/start";
} // namespace plugin

// The folder of the setting "/paths/plugins"; "plugins" when it is empty or names no folder.
wxString PluginFolder(const wxString& setting);

// Every package of the folder in name order; language "en" or "de".
JVPluginScan ScanPluginFolder(const wxString& folder, const wxString& language);

// What a package's "meta.xml" may hold: a file of some hundred bytes, a name the menu shows on
// one line, a description of a few lines, the five mode names. Beyond them the package is
// damaged.
constexpr size_t MaxPluginMetaSize = 64u * 1024u;
constexpr size_t MaxPluginNameLength = 80;
constexpr size_t MaxPluginDescriptionLength = 1000;
constexpr size_t MaxPluginModesLength = 100;

// Reads one package's "meta.xml"; false when it cannot be read or is larger than
// MaxPluginMetaSize, its root is not "plugin", the name or description for the language is
// missing, or a text is longer than its bound.
bool ReadPluginMeta(const wxString& package, const wxString& language, JVPluginDescriptor& out);

// "measuringmodes": mode numbers or mode names separated by ";".
MeasuringModeList ParsePluginModes(const wxString& text);

// The program of a package: its folder and base name, no suffix.
wxString PluginExecutable(const wxString& package);

// The first eight descriptors as the "Start plugin" menu shows them (ids 1034 to 1041).
std::vector<JVPluginMenuItem> PluginMenuItems(const std::vector<JVPluginDescriptor>& descriptors);

// A start link ("vxm://plugins/start?<executable>") and the program it names: the query part,
// %-escapes undone. False for any other link.
bool ParseStartLink(const wxString& link, wxString& executable);
// The link the menu and the start page build for a program, its path percent-encoded.
wxString MakeStartLink(const wxString& executable);

// The descriptor whose executable is exactly the given path; null when none.
const JVPluginDescriptor* FindPluginByExecutable(const std::vector<JVPluginDescriptor>& list,
                                                 const wxString& executable);

// Whether the executable is one of the named program ("contains" as the names are used).
bool IsPluginProgram(const wxString& executable, const char* program);

// The program a project's stored path stands for. Only a scanned program is found: the same
// path, else the program of that name (the stored path read as a DOS and as a Unix path, any
// extension dropped). `failedTries` gets the plug-in folder paths looked for in vain.
const JVPluginDescriptor* ResolveProjectPlugin(const std::vector<JVPluginDescriptor>& list,
                                               const wxString& stored, const wxString& folder,
                                               std::vector<wxString>& failedTries);

// The largest entry the controller reads from a project (16 MB).
constexpr size_t MaxArchiveEntrySize = 16u * 1024u * 1024u;

// Makes sure the zip archive handler of the virtual file system is there.
void EnsureZipFileSystem();
// "file:" URL of a local path for the virtual file system (spaces, "#" and "%" escaped).
wxString FileSystemLocation(const wxString& path);

} // namespace yrk
