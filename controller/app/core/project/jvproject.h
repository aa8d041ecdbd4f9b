// A project: the whole set-up of the controller in one zip archive (".jvp"): the window, how the
// instrument is reached, its configuration, the recording triggers and every plug-in with the
// configuration it sent. "project.xml" comes first, then one "plugin_<i>.xml" per plug-in,
// byte for byte as the plug-in sent it.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controller/device/link/devicedata.h"
#include "controller/device/settings/vxmconfiguration.h"
#include "controller/recording/recordingtriggerlist.h"
#include "platform/files/readfile.h"

namespace yrk
{

struct JVProjectPlugin
{
    wxString executable;
    std::string xml;
    int number = 0; // its position in the project's plug-in list
};

// "1.18".
wxString GetSoftwareVersion();

// Of a project file, the most that the entries it uses (its document and the configurations of
// the plug-ins it names) may hold together: far above any project saved here, far below what a
// small crafted archive unpacks to. Entries it does not name are never read.
constexpr size_t MaxProjectContentSize = 32u * 1024u * 1024u;

class JVProject
{
public:
    JVProject();

    // Writes the file: into a new file beside the old one, flushed to the disk, then put in the
    // old one's place. False when any step fails, with the system's reason (an errno value) in
    // error; the old file is then as it was. An empty path means the project's own (false
    // without one); a project without a path takes it once the file is written.
    bool Save(const wxString& path = wxString(), int* error = nullptr);
    // Saves the project as the file at path, named after it: path and name are the project's
    // once the file is written; a failed save leaves both as they were.
    bool SaveAs(const wxString& path, int* error = nullptr);
    // Reads a project file into this (new) project; false when anything is missing or damaged.
    // Only the document "project.xml" and the plug-in entries it names are read.
    bool Load(const wxString& path);
    // After a failed Load: NotAFile for a FIFO or a device (refused at once), CannotOpen with
    // the errno value, TooLarge when an entry or the entries used together pass their bounds,
    // CannotRead for a damaged archive; Ok when the archive was read and its contents failed.
    ReadFileResult GetLoadResult() const { return m_loadResult; }
    int GetLoadError() const { return m_loadError; }

    // Sets the path, and the name from the file's name.
    void SetPath(const wxString& path);
    const wxString& GetPath() const { return m_path; }
    const wxString& GetName() const { return m_name; }
    const wxString& GetSoftwareVersion() const { return m_softwareVersion; }

    // The entry of that number; null when there is none.
    const JVProjectPlugin* FindPlugin(int number) const;
    std::vector<JVProjectPlugin>& GetPlugins() { return m_plugins; }
    const std::vector<JVProjectPlugin>& GetPlugins() const { return m_plugins; }
    // Appends an entry numbered by its position.
    void AddPlugin(const wxString& executable, const std::string& xml);

    bool HasDevice() const { return m_hasDevice; }
    const DeviceData& GetDevice() const { return m_device; }
    void SetDevice(const DeviceData& device)
    {
        m_device = device;
        m_hasDevice = true;
    }
    void ClearDevice()
    {
        m_hasDevice = false;
        m_device = DeviceData();
    }

    int64_t GetSavedAt() const { return m_savedAt; }
    const wxRect& GetGeometry() const { return m_geometry; }
    void SetGeometry(const wxRect& geometry) { m_geometry = geometry; }
    bool GetPluginsExpanded() const { return m_pluginsExpanded; }
    void SetPluginsExpanded(bool expanded) { m_pluginsExpanded = expanded; }
    RecordingTriggerList& GetTriggers() { return m_triggers; }
    const RecordingTriggerList& GetTriggers() const { return m_triggers; }
    VXMConfiguration& GetConfiguration() { return m_configuration; }
    const VXMConfiguration& GetConfiguration() const { return m_configuration; }

    // The document "project.xml" as it is written now.
    std::string BuildDocument() const;

private:
    std::vector<JVProjectPlugin> m_plugins;
    wxString m_path;
    wxString m_name;
    wxString m_softwareVersion;
    bool m_hasDevice = false;
    DeviceData m_device;
    int64_t m_savedAt = 0;
    wxRect m_geometry{0, 0, 800, 600};
    RecordingTriggerList m_triggers;
    VXMConfiguration m_configuration;
    bool m_pluginsExpanded = false;
    ReadFileResult m_loadResult = ReadFileResult::Ok;
    int m_loadError = 0;
};

} // namespace yrk
