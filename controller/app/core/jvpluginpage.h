// The plug-in panel's page as text: one cell per plug-in (its picture as a start link, its name
// and description), two to a row, then a separator and the maker's logo. Names, descriptions
// and picture locations are escaped; the start link carries the executable's path
// percent-encoded, and the main window's link handler decodes it (wxURI::Unescape) before it
// compares it with the scanned executables.
#pragma once

#include <wx/string.h>

#include <vector>

namespace yrk
{

// What the panel shows of one plug-in. A plug-in descriptor of the scan becomes one with
// JVPluginPanelEntry::Make(name, description, JVPackagePicture(package path), executable).
struct JVPluginPanelEntry
{
    wxString name;
    wxString description;
    // A location of the virtual file system: the package's "pixmap.png".
    wxString picture;
    wxString executable;
    wxString startLink;

    static JVPluginPanelEntry Make(const wxString& name, const wxString& description,
                                   const wxString& picture, const wxString& executable);
};

// "vxm://plugins/start?" followed by the executable's path, percent-encoded.
wxString JVPluginStartLink(const wxString& executable);
// The path of a start link's program, decoded; empty when the text is no start link.
wxString JVPluginLinkExecutable(const wxString& link);
// The location of a package's "pixmap.png": "file:<package>#zip:pixmap.png", encoded.
wxString JVPackagePicture(const wxString& packagePath);

wxString JVPluginPanelPage(const std::vector<JVPluginPanelEntry>& plugins);

} // namespace yrk
