#include "controller/app/core/project/jvproject.h"

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "controller/app/core/plugins/launch/jvpluginscan.h"
#include "controller/app/core/project/jvprojectxml.h"
#include "platform/files/replacingfile.h"
#include "src/common/jvcommon.h"

namespace yrk
{

wxString GetSoftwareVersion()
{
    return wxString::Format("%i.%i", JUVANO_VERSION_MAJOR, JUVANO_VERSION_MINOR);
}

namespace
{

using Entries = std::vector<std::pair<wxString, std::string>>;

// Makes the archive in memory and writes it into a new file beside the target, which takes the
// target's name only once it is on the disk (ReplaceFileContents): a failure at any step leaves
// the old file as it was, removes the new one and gives the system's reason (an errno value).
bool WriteArchive(const wxString& target, const Entries& entries, int* error)
{
    // The library would report write errors in boxes of its own; the caller reports them.
    wxLogNull quiet;
    wxMemoryOutputStream out;
    bool ok = true;
    {
        wxZipOutputStream zip(out, -1);
        for (const auto& [entryName, data] : entries)
        {
            if (!ok)
                break;
            ok = zip.PutNextEntry(entryName, wxDateTime::Now());
            if (ok && !data.empty())
            {
                zip.Write(data.data(), data.size());
                ok = zip.IsOk() && zip.LastWrite() == data.size();
            }
            ok = ok && zip.CloseEntry();
        }
        ok = zip.Close() && ok;
    }
    if (!ok || out.GetLastError() != wxSTREAM_NO_ERROR)
    {
        // Memory the archive could not get.
        if (error != nullptr)
            *error = ENOMEM;
        return false;
    }
    const wxStreamBuffer* buffer = out.GetOutputStreamBuffer();
    const std::string bytes(static_cast<const char*>(buffer->GetBufferStart()),
                            size_t(out.GetLength()));
    int why = 0;
    if (ReplaceFileContents(std::string(target.fn_str()), bytes, &why))
        return true;
    if (error != nullptr)
        *error = why;
    return false;
}

// A project archive whose entries are read one by one as the project names them, each read
// through to its end (so that its checksum is checked), within the bound of one entry and that
// of all the entries read together. What the project does not name is never read: an archive
// padded with large entries costs no memory.
class ProjectArchive
{
public:
    // Opens the file (only a file on the disk) and reads its list of entries.
    ReadFileResult Open(const wxString& path, int& error)
    {
        int fd = -1;
        const ReadFileResult opened = OpenRegularFile(path.utf8_string(), O_RDONLY, fd, &error);
        if (opened != ReadFileResult::Ok)
            return opened;
        FILE* stream = ::fdopen(fd, "rb");
        if (!stream)
        {
            error = errno;
            ::close(fd);
            return ReadFileResult::CannotOpen;
        }
        // The stream owns the file from now on and closes it.
        m_file = std::make_unique<wxFFileInputStream>(stream);
        if (!m_file->IsOk())
            return ReadFileResult::CannotRead;
        m_zip = std::make_unique<wxZipInputStream>(*m_file);
        if (!m_zip->IsOk())
            return ReadFileResult::CannotRead;
        std::unique_ptr<wxZipEntry> entry;
        while (entry.reset(m_zip->GetNextEntry()), entry)
        {
            if (m_entries.size() >= kMaxEntries)
                return ReadFileResult::CannotRead;
            const wxString name = entry->GetInternalName();
            m_entries.emplace(name, std::move(entry));
        }
        // The entries end where the archive's directory begins; anything else is a damaged file.
        if (m_zip->GetLastError() != wxSTREAM_EOF || m_entries.empty())
            return ReadFileResult::CannotRead;
        return ReadFileResult::Ok;
    }

    // The whole of one entry; Ok, CannotRead when it is missing or damaged, TooLarge past a
    // bound.
    ReadFileResult Read(const wxString& name, std::string& data)
    {
        data.clear();
        const auto found = m_entries.find(name);
        if (found == m_entries.end())
            return ReadFileResult::CannotRead;
        wxZipEntry& entry = *found->second;
        const size_t room = std::min(MaxArchiveEntrySize, MaxProjectContentSize - m_read);
        if (entry.GetSize() > wxFileOffset(room))
            return ReadFileResult::TooLarge;
        if (!m_zip->OpenEntry(entry))
            return ReadFileResult::CannotRead;
        char buffer[16384];
        while (true)
        {
            m_zip->Read(buffer, sizeof buffer);
            const size_t n = m_zip->LastRead();
            // The size in the directory is the writer's word only: the bytes themselves count.
            if (n > room - data.size())
            {
                data.clear();
                return ReadFileResult::TooLarge;
            }
            data.append(buffer, n);
            if (m_zip->GetLastError() != wxSTREAM_NO_ERROR)
                break;
        }
        if (m_zip->GetLastError() != wxSTREAM_EOF)
        {
            data.clear();
            return ReadFileResult::CannotRead;
        }
        m_read += data.size();
        return ReadFileResult::Ok;
    }

private:
    // Far more entries than any project saved here holds; a small archive of empty entries must
    // not fill the memory with their list either (it is refused as no project).
    static constexpr size_t kMaxEntries = 4096;

    std::unique_ptr<wxFFileInputStream> m_file;
    std::unique_ptr<wxZipInputStream> m_zip;
    std::map<wxString, std::unique_ptr<wxZipEntry>> m_entries;
    size_t m_read = 0; // bytes of the entries read so far
};

bool IntAttribute(const tinyxml2::XMLElement* e, const char* name, int& value)
{
    return e && e->QueryIntAttribute(name, &value) == tinyxml2::XML_SUCCESS;
}

wxString TextAttribute(const tinyxml2::XMLElement* e, const char* name, bool* present = nullptr)
{
    const char* raw = e ? e->Attribute(name) : nullptr;
    if (present)
        *present = raw != nullptr;
    return DecodeLatin1(raw);
}

} // namespace

JVProject::JVProject() : m_name(_("no project"))
{
}

void JVProject::SetPath(const wxString& path)
{
    m_path = path;
    m_name = wxFileName(path).GetName();
}

const JVProjectPlugin* JVProject::FindPlugin(int number) const
{
    for (const JVProjectPlugin& plugin : m_plugins)
    {
        if (plugin.number == number)
            return &plugin;
    }
    return nullptr;
}

void JVProject::AddPlugin(const wxString& executable, const std::string& xml)
{
    m_plugins.push_back({executable, xml, static_cast<int>(m_plugins.size())});
}

std::string JVProject::BuildDocument() const
{
    JVXmlElement root("project");
    root.Set("name", m_name).Set("software_version", yrk::GetSoftwareVersion());
    root.Add("controllergui")
        .Set("xpos", long(m_geometry.x))
        .Set("ypos", long(m_geometry.y))
        .Set("width", long(m_geometry.width))
        .Set("height", long(m_geometry.height))
        .Set("plugins_hidden", long(m_pluginsExpanded ? 1 : 0));
    const wxDateTime now = wxDateTime::Now();
    root.Add("date")
        .Set("year", long(now.GetYear()))
        .Set("month", long(now.GetMonth()))
        .Set("day", long(now.GetDay()));
    root.Add("time")
        .Set("hour", long(now.GetHour()))
        .Set("minute", long(now.GetMinute()))
        .Set("second", long(now.GetSecond()));
    if (m_hasDevice)
    {
        JVXmlElement& device = root.Add("device");
        const int type = m_device.GetInterfaceType();
        device.Set("idn", m_device.GetIdnString())
            .Set("type", long(type))
            .Set("port", m_device.GetPort());
        if (type == INTERFACE_SERIAL)
        {
            device.Set("baud", m_device.GetPortParameter())
                .Set("parity", 0L)
                .Set("rtscts", 0L)
                .Set("stopbits", 1L)
                .Set("wordlen", 8L)
                .Set("xonxoff", 0L);
        }
        else if (type == INTERFACE_GPIB || type == INTERFACE_GPIB_BUFFERED)
        {
            device.Set("primary_address", m_device.GetPortParameter()).Set("timeout", 5L);
        }
    }
    // The triggers and the configuration write tinyxml2 elements of their own.
    tinyxml2::XMLDocument scratch;
    tinyxml2::XMLElement* triggers = scratch.NewElement("recordingtriggerlist");
    scratch.InsertEndChild(triggers);
    m_triggers.SaveXml(triggers);
    root.children.push_back(CopyLatin1Element(*triggers));
    tinyxml2::XMLElement* configuration = scratch.NewElement("VXMConfiguration");
    scratch.InsertEndChild(configuration);
    m_configuration.WriteXml(configuration);
    root.children.push_back(CopyLatin1Element(*configuration));
    for (size_t i = 0; i < m_plugins.size(); ++i)
    {
        root.Add("plugin")
            .Set("file", wxString::Format("plugin_%d.xml", int(i)))
            .Set("exec", m_plugins[i].executable);
    }
    return PrintLatin1Document(root);
}

bool JVProject::Save(const wxString& path, int* error)
{
    if (path.empty() && m_path.empty())
    {
        if (error != nullptr)
            *error = ENOENT;
        return false;
    }
    Entries entries;
    entries.emplace_back("project.xml", BuildDocument());
    for (size_t i = 0; i < m_plugins.size(); ++i)
        entries.emplace_back(wxString::Format("plugin_%d.xml", int(i)), m_plugins[i].xml);
    if (!WriteArchive(path.empty() ? m_path : path, entries, error))
        return false;
    if (m_path.empty())
        m_path = path;
    return true;
}

bool JVProject::SaveAs(const wxString& path, int* error)
{
    const wxString oldPath = m_path, oldName = m_name;
    SetPath(path);
    if (Save(wxString(), error))
        return true;
    m_path = oldPath;
    m_name = oldName;
    return false;
}

bool JVProject::Load(const wxString& path)
{
    // The library would report a damaged archive in boxes of its own; the caller reports it.
    wxLogNull quiet;
    ProjectArchive archive;
    m_loadResult = archive.Open(path, m_loadError);
    if (m_loadResult != ReadFileResult::Ok)
        return false;
    std::string text;
    m_loadResult = archive.Read("project.xml", text);
    if (m_loadResult != ReadFileResult::Ok)
        return false;
    // The project's own texts are read with their references as written and decoded here (the
    // file is Latin-1, its references name any character); the triggers and the configuration
    // read the usual way.
    tinyxml2::XMLDocument raw(false), processed;
    if (raw.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS ||
        processed.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = raw.RootElement();
    const tinyxml2::XMLElement* proot = processed.RootElement();
    if (!root || std::string(root->Name()) != "project" || !proot)
        return false;
    m_name = TextAttribute(root, "name");
    m_softwareVersion = TextAttribute(root, "software_version").Left(4);

    const tinyxml2::XMLElement* gui = root->FirstChildElement("controllergui");
    if (!gui)
        return false;
    IntAttribute(gui, "xpos", m_geometry.x);
    IntAttribute(gui, "ypos", m_geometry.y);
    IntAttribute(gui, "width", m_geometry.width);
    IntAttribute(gui, "height", m_geometry.height);
    int hidden = m_pluginsExpanded ? 1 : 0;
    IntAttribute(gui, "plugins_hidden", hidden);
    m_pluginsExpanded = hidden != 0;

    const tinyxml2::XMLElement* date = root->FirstChildElement("date");
    const tinyxml2::XMLElement* time = root->FirstChildElement("time");
    std::tm when{};
    if (!IntAttribute(date, "year", when.tm_year) || !IntAttribute(date, "month", when.tm_mon) ||
        !IntAttribute(date, "day", when.tm_mday) || !IntAttribute(time, "hour", when.tm_hour) ||
        !IntAttribute(time, "minute", when.tm_min) || !IntAttribute(time, "second", when.tm_sec))
        return false;
    when.tm_year -= 1900;
    when.tm_isdst = -1;
    m_savedAt = static_cast<int64_t>(std::mktime(&when));

    if (const tinyxml2::XMLElement* device = root->FirstChildElement("device"))
    {
        bool hasIdn = false;
        const wxString idn = TextAttribute(device, "idn", &hasIdn);
        int type = INTERFACE_NONE;
        if (!hasIdn || !IntAttribute(device, "type", type))
            return false;
        int parameter = 0;
        if (type == INTERFACE_SERIAL && !IntAttribute(device, "baud", parameter))
            return false;
        if ((type == INTERFACE_GPIB || type == INTERFACE_GPIB_BUFFERED) &&
            !IntAttribute(device, "primary_address", parameter))
            return false;
        m_device = DeviceData(idn, TextAttribute(device, "port"), parameter, type);
        m_hasDevice = true;
    }

    const tinyxml2::XMLElement* triggers = proot->FirstChildElement("recordingtriggerlist");
    if (!triggers || !m_triggers.LoadXml(triggers))
        return false;
    if (const tinyxml2::XMLElement* configuration = proot->FirstChildElement("VXMConfiguration"))
        m_configuration.ReadXml(configuration);

    for (const tinyxml2::XMLElement* plugin = root->FirstChildElement("plugin"); plugin;
         plugin = plugin->NextSiblingElement("plugin"))
    {
        bool hasFile = false, hasExec = false;
        const wxString file = TextAttribute(plugin, "file", &hasFile);
        const wxString exec = TextAttribute(plugin, "exec", &hasExec);
        if (!hasFile || !hasExec)
            return false;
        std::string xml;
        m_loadResult = archive.Read(file, xml);
        if (m_loadResult != ReadFileResult::Ok)
            return false;
        AddPlugin(exec, xml);
    }
    m_path = path;
    return true;
}

} // namespace yrk
