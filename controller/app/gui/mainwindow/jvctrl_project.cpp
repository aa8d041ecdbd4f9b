// Project files: saving asks every plug-in for its configuration and reads the instrument's,
// opening finds the instrument again, gives it its configuration and starts the plug-ins with
// their numbers; new, close and the question whether to save. Saving and opening wait for the
// plug-ins as every other switch does: a save for their configurations, an open until every
// plug-in has closed (AfterPluginsClosed).
#include "controller/app/gui/mainwindow/jvctrl.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "controller/app/core/commands/jvdevicehelpers.h"
#include "controller/app/core/pages/jvhtml.h"
#include "controller/app/core/plugins/launch/jvpluginstart.h"
#include "controller/app/core/plugins/server/jvserver.h"
#include "controller/app/core/project/jvprojectdevice.h"
#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/core/startup/jvversion.h"
#include "controller/app/gui/dialogs/jvfiledialog.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/app/gui/dialogs/jvprogress.h"
#include "controller/app/gui/startpage/jvclientarea.h"
#include "controller/app/gui/startpage/jvexpander.h"
#include "controller/app/gui/startpage/jvwindowplace.h"
#include "controller/device/commands/vxmcommanddatabase.h"
#include "controller/device/config/vxmuploadcheck.h"
#include "controller/device/models/jvvxmbase.h"
#include "controller/device/rqlist/jvpluginrecord.h"
#include "controller/recording/recordingtriggerlist.h"
#include "src/files/jvfileproblem.h"
#include "src/gui/jvmodalloops.h"

namespace yrk
{

namespace
{
wxString ProjectFileTypes()
{
    return _("Juvano projects") + " (*.jvp)|*.jvp";
}

// The instrument's settings as a configuration: the model's settings of the command database
// that the instrument reports, read in text mode. False when they could not be read.
bool DownloadConfiguration(JVVXMBase& device, VXMConfiguration& configuration)
{
    VXMCommandDatabase database("dist/vxmcommands.db");
    VXMConfigValueArray values;
    wxArrayString missing;
    if (!SupportedConfigValues(device, database, values, missing))
        return false;
    device.SetConfigValues(values);
    device.Write("FRMT 0\n");
    const int read = device.Download(nullptr, nullptr);
    device.Write("FRMT 1\n");
    if (read < 0 || values.IsEmpty())
        return false;
    configuration = device.GetConfiguration();
    return true;
}

// Writes the device's configuration (the project's) into the instrument. A project comes from
// outside as a configuration file does: only the model's settings that the instrument reports are
// written, and whatever was left out or refused is named in the log.
void UploadConfiguration(JVVXMBase& device)
{
    VXMConfigValueArray& values = device.GetConfigValues();
    VXMCommandDatabase database("dist/vxmcommands.db");
    VXMUploadCheck check;
    // The settings are confirmed by text answers, as when they were read.
    device.Write("FRMT 0\n");
    const bool checked = CheckUploadValues(device, database, values, check);
    for (const wxString& text : check.messages)
        JVLog::Error(JVHtmlEscape(text));
    wxArrayString left = check.left;
    if (checked)
        device.Upload(nullptr, nullptr, &left);
    else
        JVLog::Error(_("Error uploading configuration."));
    device.Write("FRMT 1\n");
    if (checked && !left.empty())
        JVLog::Error(JVHtmlEscape(NotWrittenText(left, check.total)));
}
} // namespace

void JVCtrl::UpdateTitle()
{
    SetTitle(wxString::Format("Juvano %s: [%s] %s", GetSoftwareVersion(), m_project->GetName(),
                              m_project->GetPath()));
}

wxString JVCtrl::AskProjectFileName(bool askBeforeReplacing)
{
    const long style = wxFD_SAVE | (askBeforeReplacing ? wxFD_OVERWRITE_PROMPT : 0);
    // The file selector gives a name typed without it the extension ".jvp".
    return JVFileSelector(_("Please choose a filename to save"),
                          JVSettings::ReadString(key::ProjectDir), wxString(), ProjectFileTypes(),
                          style, this);
}

bool JVCtrl::SaveProject()
{
    const JVMode mode = m_state.GetMode();
    // A recording ends with the stop a save begins with: none is saved over it.
    wxString target = m_projectSavePath.empty() ? m_project->GetPath() : m_projectSavePath;
    m_projectSavePath.clear();
    if (m_state.HasFlags(JVSTATE_CLOSE_ACK | JVSTATE_CONFIG_ACK) || mode == JVMODE_RECORDING ||
        mode == JVMODE_VIEW_RECORD)
        return false;
    if (target.empty())
    {
        target = AskProjectFileName(true);
        if (target.empty())
            return false;
    }
    m_projectSavePath = target;
    JVTestNote("save project " + target);
    // The acquisition starts again only once the file is written: the configuration is read
    // from the instrument in between, and its answers must not meet continuous output.
    m_restartAfterSave = !m_state.HasFlags(JVSTATE_IDLE) || m_state.HasFlags(JVSTATE_RESTART);
    m_state.ClearFlags(JVSTATE_RESTART);
    StopPlugins();
    m_project->GetPlugins().clear();
    m_project->ClearDevice();
    if (IsInstrumentConnected())
        m_project->SetDevice(g_device->GetDeviceData());
    m_project->SetGeometry(GetRect());
    if (m_clientArea)
        m_project->SetPluginsExpanded(m_clientArea->GetExpander()->IsExpanded());
    m_project->GetTriggers() = *m_triggers;
    RequestPluginConfigs();
    return true;
}

void JVCtrl::SaveProjectAs()
{
    if (m_state.HasFlags(JVSTATE_CLOSE_ACK | JVSTATE_CONFIG_ACK))
        return;
    // Unlike the first save of a new project, this one used not to ask before it replaced a
    // file: now it does.
    const wxString path = AskProjectFileName(true);
    if (path.empty())
        return;
    m_projectSavePath = path;
    SaveProject();
    UpdateTitle();
}

void JVCtrl::SaveProjectTo(const wxString& path)
{
    if (m_state.HasFlags(JVSTATE_CLOSE_ACK | JVSTATE_CONFIG_ACK))
        return;
    m_projectSavePath = path;
    SaveProject();
    UpdateTitle();
}

void JVCtrl::RequestPluginConfigs()
{
    m_state.SetFlags(JVSTATE_CONFIG_ACK);
    m_project->GetPlugins().clear();
    if (m_plugins.empty())
    {
        FinishSaveProject();
        return;
    }
    for (auto& plugin : m_plugins)
    {
        plugin->SetConfigAcknowledged(false);
        SendPacketTo(*plugin, JVProtocol_Data(JVPROTOCOL_SAVECONFIG));
    }
}

void JVCtrl::FinishSaveProject()
{
    // Once: a late answer, or the watchdog detaching the last plug-in, finds nothing to finish.
    if (!m_state.HasFlags(JVSTATE_CONFIG_ACK))
        return;
    JVTestNote(
        wxString::Format("plugin configurations %u", unsigned(m_project->GetPlugins().size())));
    {
        JVBusyMessage busy(_("Saving device configuration..."), this);
        if (IsInstrumentConnected() && !m_fetch)
        {
            VXMConfiguration configuration;
            if (DownloadConfiguration(*g_device, configuration))
                m_project->GetConfiguration() = configuration;
            else
                JVLog::Error(_("Error reading configuration."));
            JVTestNote("project configuration read");
        }
    }
    const wxString target = m_projectSavePath;
    m_projectSavePath.clear();
    int error = 0;
    // A failed save leaves the project's name and path, and so the title, as they were.
    const bool saved = m_project->SaveAs(target, &error);
    JVTestNote(wxString::Format("project saved %d", saved ? 1 : 0));
    m_state.ClearFlags(JVSTATE_CONFIG_ACK);
    UpdateTitle();
    if (!saved)
    {
        JVLog::Error(wxString::Format(_("Error saving project <i>%s</i>"),
                                      JVHtmlEscape(wxFileName(target).GetName())) +
                     "\n" + JVHtmlEscape(JVSaveErrorText(error)));
        m_pendingNewProject = m_pendingCloseProject = m_pendingOpenProject = false;
        m_pendingQuit = m_pendingOpenRecording = false;
    }
    else if (m_pendingNewProject || m_pendingCloseProject || m_pendingOpenProject || m_pendingQuit)
    {
        m_restartAfterSave = false;
        // The quit's own save is written: now the quit cannot be turned back.
        if (m_pendingQuit)
            EndProgram();
        CloseAllPlugins();
        return;
    }
    RestartAfterSave();
}

void JVCtrl::RestartAfterSave()
{
    if (!m_restartAfterSave)
        return;
    m_restartAfterSave = false;
    // Plug-ins that still owe their stop acknowledgement: the last one starts it.
    if (m_state.HasFlags(JVSTATE_STOP_ACK))
    {
        m_state.SetFlags(JVSTATE_RESTART);
        return;
    }
    const JVMode mode = m_state.GetMode();
    if (mode == JVMODE_CONFIGURATION || (mode == JVMODE_INTERACTIVE && m_plugins.empty()))
        return;
    StartAcquisition();
}

int JVCtrl::AskSaveProject()
{
    const int answer = JVMessageBox(
        wxString::Format(_("Do you want to save project '%s'?"), m_project->GetName()), _("Exit.."),
        wxYES_NO | wxCANCEL | wxNO_DEFAULT | wxICON_QUESTION | wxSTAY_ON_TOP, this);
    if (answer == wxID_YES)
        return wxYES;
    if (answer == wxID_NO)
        return wxNO;
    return wxCANCEL;
}

int JVCtrl::CloseProject()
{
    if (!m_project)
        return wxNO;
    if (m_pendingCloseProject)
    {
        // The plug-ins have closed: the project goes (an empty one takes its place).
        m_project = std::make_unique<JVProject>();
        return -1;
    }
    m_pendingCloseProject = true;
    int answer = wxNO;
    if (m_inputIsProject || m_state.GetMode() == JVMODE_VIEW_RECORD)
        m_inputIsProject = false;
    else if (!m_plugins.empty() && !m_state.IsRestricted())
        answer = AskSaveProject();
    if (answer == wxYES)
    {
        // No file chosen: nothing is closed either.
        if (!SaveProject())
        {
            m_pendingCloseProject = false;
            return wxCANCEL;
        }
        return m_pendingCloseProject ? wxYES : wxID_YES;
    }
    if (answer == wxNO)
    {
        CloseAllPlugins();
        return wxNO;
    }
    m_pendingCloseProject = false;
    return wxCANCEL;
}

void JVCtrl::NewProject()
{
    if (!m_project || m_pendingNewProject)
    {
        m_state.SetFlags(JVSTATE_HOLD);
        m_project = std::make_unique<JVProject>();
        m_triggers->Clear();
        UpdateTitle();
        return;
    }
    m_pendingNewProject = true;
    if (CloseProject() == wxCANCEL)
        m_pendingNewProject = false;
}

void JVCtrl::OpenProject(const wxString& path)
{
    if (!m_pendingOpenProject)
    {
        m_pendingProjectPath = path;
        m_pendingOpenProject = true;
        if (CloseProject() == wxCANCEL)
            m_pendingOpenProject = false;
        return;
    }
    ContinueOpenProject();
}

void JVCtrl::ContinueOpenProject()
{
    m_project = std::make_unique<JVProject>();
    m_state.SetFlags(JVSTATE_HOLD);
    wxString path = m_pendingProjectPath;
    if (path.empty())
    {
        path =
            JVFileSelector(_("Please choose a filename"), JVSettings::ReadString(key::ProjectDir),
                           wxString(), ProjectFileTypes(), wxFD_OPEN | wxFD_FILE_MUST_EXIST, this);
        if (path.empty())
        {
            UpdateTitle();
            return;
        }
    }
    JVSettings::Write(key::ProjectDir, wxFileName(path).GetPath());
    JVTestNote("open project " + path);
    if (!m_project->Load(path))
    {
        // Whatever the damaged file held goes with it: nothing of it is started or connected.
        const ReadFileResult result = m_project->GetLoadResult();
        const int error = m_project->GetLoadError();
        m_project = std::make_unique<JVProject>();
        if (result == ReadFileResult::NotAFile)
            JVLog::Error(JVFileProblemText(JVHtmlEscape(path), result, error));
        else if (result == ReadFileResult::TooLarge)
            JVLog::Error(wxString::Format(
                _("The project <i>%s</i> was not opened: what it holds is larger than %d MB."),
                JVHtmlEscape(path), int(MaxProjectContentSize / (1024 * 1024))));
        else
            JVLog::Error(wxString::Format(_("Error opening file <i>%s</i>"), JVHtmlEscape(path)));
        UpdateTitle();
        return;
    }
    const wxString version = m_project->GetSoftwareVersion();
    if (!IsNotNewerThanProgram(version))
    {
        JVLog::Warning(wxString::Format(
            _("This project has been created with Juvano v.%s. Loading it can possibly fail, "
              "because you are using an older version (v.%s)."),
            JVHtmlEscape(version), GetSoftwareVersion()));
    }
    if (m_project->HasDevice())
    {
        const DeviceData wanted = m_project->GetDevice();
        int result = -1;
        {
            JVBusyMessage busy(_("Connecting to VXM..."), this);
            result = ConnectProjectDevice(wanted);
        }
        JVTestNote(wxString::Format("project device %d", result));
        // A quit ended the wait for the instrument: the session ends, nothing more of the
        // project is opened or asked.
        if (JVModalLoops::IsQuitting())
        {
            m_project = std::make_unique<JVProject>();
            UpdateTitle();
            return;
        }
        const wxString description = DescribeDevice(wanted);
        if (result == 0)
        {
            JVLog::Message(wxString::Format(_("The device <i>%s</i> from the project has been "
                                              "connected."),
                                            JVHtmlEscape(description)));
        }
        else if (result == 1)
        {
            JVLog::Message(wxString::Format(
                _("The device <i>%s</i> from the project has been connected, but the firmware "
                  "version has changed. Please ensure that your project works as expected."),
                JVHtmlEscape(description)));
        }
        else if (result < 0)
        {
            const wxString text =
                wxString::Format(_("Failed to open project.\nNeither the saved device\n'%s'\nnor "
                                   "any compatible device could be connected."),
                                 description);
            JVLog::Error(JVHtmlEscape(text));
            JVMessageBox(text, _("Error"), wxOK | wxICON_ERROR, this);
            m_project = std::make_unique<JVProject>();
            UpdateTitle();
            return;
        }
    }
    *m_triggers = m_project->GetTriggers();
    if (g_device)
    {
        g_device->GetConfiguration() = m_project->GetConfiguration();
        if (!m_project->GetConfiguration().GetValues().IsEmpty() && IsInstrumentConnected())
        {
            JVBusyMessage busy(_("Loading device configuration..."), this);
            UploadConfiguration(*g_device);
            JVTestNote("project configuration written");
        }
    }
    ReadMeasuringValueList();
    StartProjectPlugins();
    // The panel's state first: a collapsed panel needs less room, and the project's height
    // counts on that.
    if (m_clientArea)
        m_clientArea->GetExpander()->SetExpanded(m_project->GetPluginsExpanded());
    JVPlaceWindow(*this, m_project->GetGeometry());
    UpdateTitle();
}

void JVCtrl::StartProjectPlugins()
{
    const wxString port = wxString::Format("%u", unsigned(GetServerPort()));
    // A project is a file from anywhere, and may name any plug-ins, as many as it likes: they
    // start as their start links would, and no more than the server serves.
    JVProjectStarts starts(PluginStartContext(), JVServer::MaxConnections, m_plugins.size());
    for (const JVProjectPlugin& entry : m_project->GetPlugins())
    {
        std::vector<wxString> failedTries;
        const JVPluginDescriptor* descriptor =
            ResolveProjectPlugin(m_descriptors, entry.executable, m_pluginFolder, failedTries);
        for (const wxString& tried : failedTries)
        {
            JVLog::Warning(
                wxString::Format(_("Cannot load the plugin because the file '%s' cannot be found."),
                                 JVHtmlEscape(tried)));
        }
        if (descriptor && wxFileExists(descriptor->executable))
        {
            if (starts.Admit(*descriptor))
            {
                StartPluginProcess({descriptor->executable, "-c",
                                    wxString::Format("%d", entry.number), "-p", port});
            }
            continue;
        }
        JVLog::Warning(wxString::Format(
            _("Plugin '%s' could not be found! It will be removed from project '%s' if you save "
              "it."),
            JVHtmlEscape(entry.executable), JVHtmlEscape(m_project->GetName())));
    }
    const wxString leftOut = starts.LeftOutText(m_project->GetName());
    if (!leftOut.empty())
        JVLog::Warning(leftOut);
}

} // namespace yrk
