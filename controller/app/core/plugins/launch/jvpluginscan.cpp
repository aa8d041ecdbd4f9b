/*
 * Finds the plug-ins of a folder and turns usable packages into descriptors. A scan lists the
 * packages, pairs each with the program beside it and reads meta.xml out of the package's zip
 * through wxFileSystem. The other functions build on this: they number menu entries, write and
 * read start links, and find a descriptor by its executable path, which serves as its key.
 */
#include "controller/app/core/plugins/launch/jvpluginscan.h"

#include "src/common/jvhtmltext.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_zip.h>
#include <wx/log.h>
#include <wx/uri.h>

#include <tinyxml2.h>

#include <algorithm>
#include <memory>

namespace yrk
{

namespace
{

// The bytes of a virtual-file-system location, at most `limit` of them; false when it cannot be
// opened, is larger, or reading it fails (a damaged archive, a wrong checksum).
bool ReadLocation(const wxString& location, size_t limit, std::string& bytes)
{
    // A damaged package is skipped without a word (the library would show boxes of its own).
    wxLogNull quiet;
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> file(fs.OpenFile(location, wxFS_READ));
    if (!file || !file->GetStream())
        return false;
    wxInputStream& in = *file->GetStream();
    bytes.clear();
    char buffer[8192];
    while (true)
    {
        in.Read(buffer, sizeof buffer);
        const size_t n = in.LastRead();
        bytes.append(buffer, n);
        // Checked after each block, so at most one buffer beyond the limit is held in memory
        // before giving up.
        if (bytes.size() > limit)
            return false;
        if (n == 0 || in.GetLastError() != wxSTREAM_NO_ERROR)
            break;
    }
    // Reaching the end is success; any other error means the bytes read so far cannot be relied on
    // as complete.
    return in.GetLastError() == wxSTREAM_EOF || in.GetLastError() == wxSTREAM_NO_ERROR;
}

// A package's texts: ISO-8859-1 when its declaration says so, else UTF-8 (Latin-1 when the
// bytes are not UTF-8).
wxString DecodeText(const char* text, bool latin1)
{
    if (!text)
        return wxString();
    const std::string bytes(text);
    if (latin1)
        return FromLatin1(bytes);
    const wxString utf8 = wxString::FromUTF8(bytes.c_str(), bytes.size());
    // FromUTF8 answers bytes that are not UTF-8 with an empty string, so empty output from
    // non-empty input selects the Latin-1 fallback.
    return (utf8.empty() && !bytes.empty()) ? FromLatin1(bytes) : utf8;
}

// tinyxml2 hands the text bytes on without converting them, so the encoding is read from the
// declaration here. The declaration must begin at the first byte; with anything ahead of it the
// answer is false.
bool DeclaresLatin1(const std::string& bytes)
{
    const size_t end = bytes.find("?>");
    if (bytes.rfind("<?xml", 0) != 0 || end == std::string::npos)
        return false;
    std::string head = bytes.substr(0, end);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return head.find("8859-1") != std::string::npos || head.find("latin1") != std::string::npos ||
           head.find("latin-1") != std::string::npos;
}

// Looks two levels down, for example name and then en, and gives empty text when either level is
// missing; no other language is tried instead.
wxString LanguageText(const tinyxml2::XMLElement* root, const char* what, const wxString& language,
                      bool latin1)
{
    const tinyxml2::XMLElement* element = root->FirstChildElement(what);
    const tinyxml2::XMLElement* text =
        element ? element->FirstChildElement(language.utf8_str().data()) : nullptr;
    return text ? DecodeText(text->GetText(), latin1).Trim().Trim(false) : wxString();
}

// The file name of a path written on another system: after the last "\" (DOS) or "/" (Unix).
wxString NameAfter(const wxString& path, const wxString& separators)
{
    const size_t at = path.find_last_of(separators);
    return at == wxString::npos ? path : path.substr(at + 1);
}

wxString WithoutExtension(const wxString& name)
{
    // A leading dot belongs to the name: addon_chart.exe becomes addon_chart, while .chart stays
    // as it is.
    const size_t dot = name.rfind('.');
    return (dot == wxString::npos || dot == 0) ? name : name.substr(0, dot);
}

} // namespace

void EnsureZipFileSystem()
{
    static bool added = false;
    // wxFileSystem takes ownership of the handler; one registered elsewhere is used as it is.
    if (!added && !wxFileSystem::HasHandlerForPath("x.zip#zip:y"))
        wxFileSystem::AddHandler(new wxZipFSHandler);
    added = true;
}

wxString FileSystemLocation(const wxString& path)
{
    return wxFileSystem::FileNameToURL(wxFileName(path));
}

wxString PluginFolder(const wxString& setting)
{
    // The fallback is a relative path, so it depends on the working directory.
    if (setting.empty() || !wxDirExists(setting))
        return "plugins";
    return setting;
}

// Package and program share folder and base name: plugins/addon_chart.rsc belongs to
// plugins/addon_chart.
wxString PluginExecutable(const wxString& package)
{
    const wxFileName file(package);
    return wxString::Format("%s/%s", file.GetPath(), file.GetName());
}

MeasuringModeList ParsePluginModes(const wxString& text)
{
    // The position in this table is the mode number, so the order matters: "harm; 7" gives 3 and
    // 7. Words not listed here are dropped.
    static const char* const names[] = {"Norm", "CEharm", "Flick", "Harm", "Trans"};
    MeasuringModeList modes;
    for (wxString token : SplitString(text, ";"))
    {
        token.Trim().Trim(false);
        long number = -1;
        if (StringToLong(token, &number))
        {
            modes.Add(static_cast<int>(number));
            continue;
        }
        for (int i = 0; i < 5; ++i)
        {
            if (token.CmpNoCase(names[i]) == 0)
                modes.Add(i);
        }
    }
    return modes;
}

// Fills name, description and modes, leaving picture and executable to the caller. Fields may
// already be written when it returns false, so the caller has to discard the descriptor then.
bool ReadPluginMeta(const wxString& package, const wxString& language, JVPluginDescriptor& out)
{
    EnsureZipFileSystem();
    std::string bytes;
    // A description of a few lines: a package of a few kilobytes may unpack to megabytes of
    // text, which the menu, the start page and the plug-in panel would each lay out.
    if (!ReadLocation(FileSystemLocation(package) + "#zip:meta.xml", MaxPluginMetaSize, bytes))
        return false;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root || std::string(root->Name()) != "plugin")
        return false;
    const bool latin1 = DeclaresLatin1(bytes);
    out.name = LanguageText(root, "name", language, latin1);
    out.description = LanguageText(root, "description", language, latin1);
    if (out.name.empty() || out.description.empty() || out.name.length() > MaxPluginNameLength ||
        out.description.length() > MaxPluginDescriptionLength)
        return false;
    const tinyxml2::XMLElement* modes = root->FirstChildElement("measuringmodes");
    // A missing measuringmodes element is accepted as empty text, unlike a missing name or
    // description.
    const wxString modeText = modes ? DecodeText(modes->GetText(), latin1) : wxString();
    if (modeText.length() > MaxPluginModesLength)
        return false;
    out.modes = ParsePluginModes(modeText);
    return true;
}

JVPluginScan ScanPluginFolder(const wxString& folder, const wxString& language)
{
    JVPluginScan scan;
    scan.folder = folder;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return scan;
    std::vector<wxString> packages;
    wxString name;
    for (bool more = dir.GetFirst(&name, "addon_*rsc", wxDIR_FILES); more;
         more = dir.GetNext(&name))
        packages.push_back(folder + "/" + name);
    // The directory gives its entries in no set order; sorting fixes the order of the descriptors,
    // on which the menu numbers depend.
    std::sort(packages.begin(), packages.end());
    // Set before any package is checked, so it can be true while descriptors stays empty.
    scan.anyPackage = !packages.empty();
    for (const wxString& package : packages)
    {
        if (!wxFileName::FileExists(package))
            continue;
        const wxString executable = PluginExecutable(package);
        // addon_a.rsc and addon_a.xrsc both name the program addon_a; the first in sort order with
        // usable metadata takes it.
        if (!wxFileName::FileExists(executable) ||
            FindPluginByExecutable(scan.descriptors, executable))
            continue;
        JVPluginDescriptor descriptor;
        if (!ReadPluginMeta(package, language, descriptor))
            continue;
        descriptor.picture = FileSystemLocation(package) + "#zip:pixmap.png";
        descriptor.executable = executable;
        scan.descriptors.push_back(descriptor);
    }
    return scan;
}

std::vector<JVPluginMenuItem> PluginMenuItems(const std::vector<JVPluginDescriptor>& descriptors)
{
    std::vector<JVPluginMenuItem> items;
    // The id minus FirstMenuId is the index into descriptors; plug-ins beyond MenuItems get no
    // entry.
    for (size_t i = 0; i < descriptors.size() && i < size_t(plugin::MenuItems); ++i)
        items.push_back({plugin::FirstMenuId + int(i), descriptors[i].name});
    return items;
}

bool ParseStartLink(const wxString& link, wxString& executable)
{
    if (!link.StartsWith(plugin::StartLink))
        return false;
    const size_t query = link.find('?');
    // A start link without a query still counts as one, with an empty executable, which
    // FindPluginByExecutable matches to nothing.
    executable = query == wxString::npos ? wxString() : wxURI::Unescape(link.substr(query + 1));
    return true;
}

wxString MakeStartLink(const wxString& executable)
{
    // ParseStartLink undoes %-escapes: a path holding "%" (or "&", "#", a quote, which a page
    // would misread) must reach it encoded to come back as it was.
    return wxString(plugin::StartLink) + "?" + JVPercentEncode(executable);
}

// The result points into the list, so it holds only until the list is changed or destroyed.
const JVPluginDescriptor* FindPluginByExecutable(const std::vector<JVPluginDescriptor>& list,
                                                 const wxString& executable)
{
    for (const JVPluginDescriptor& d : list)
    {
        if (!executable.empty() && d.executable == executable)
            return &d;
    }
    return nullptr;
}

bool IsPluginProgram(const wxString& executable, const char* program)
{
    return executable.find(program) != wxString::npos;
}

// Tries the stored path as it is first, then its bare program name in this folder. Paths that lead
// to no descriptor are appended to failedTries, which is not cleared here and may gain an entry
// even when a later try succeeds.
const JVPluginDescriptor* ResolveProjectPlugin(const std::vector<JVPluginDescriptor>& list,
                                               const wxString& stored, const wxString& folder,
                                               std::vector<wxString>& failedTries)
{
    if (const JVPluginDescriptor* same = FindPluginByExecutable(list, stored))
        return same;
    // "C:\prog\addon_chart.exe" of another computer, "/opt/juvano/plugins/addon_chart" of
    // another installation: the program of that name in this plug-in folder.
    const wxString tries[] = {NameAfter(stored, "\\/"), NameAfter(stored, "/")};
    // For /opt/juvano/plugins/addon_chart both tries give the same path; remembering it keeps it
    // from being searched and reported twice.
    std::vector<wxString> looked;
    // A backslash can be part of a Unix file name, so the second try cuts at the slash alone:
    // /opt/a\b gives b first, then a\b.
    for (const wxString& name : tries)
    {
        const wxString program = WithoutExtension(name);
        const wxString path = folder + "/" + program;
        if (program.empty() || std::find(looked.begin(), looked.end(), path) != looked.end())
            continue;
        looked.push_back(path);
        for (const JVPluginDescriptor& d : list)
        {
            // Every descriptor is a program of the plug-in folder.
            if (wxFileName(d.executable).GetFullName() == program)
                return &d;
        }
        failedTries.push_back(path);
    }
    return nullptr;
}

} // namespace yrk
