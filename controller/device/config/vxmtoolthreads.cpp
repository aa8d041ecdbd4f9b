#include "controller/device/config/vxmtoolthreads.h"

#include "controller/device/config/configtool.h"
#include "controller/device/config/vxmconfigfile.h"

#include <wx/intl.h>

#include <exception>

namespace yrk
{

VXMToolThread::VXMToolThread(ConfigTool& tool, wxEvtHandler* target)
    : Thread(&tool, target), m_tool(tool)
{
}

void VXMToolThread::StopCheck()
{
    if (TestDestroy())
        Exit(-1, wxString());
}

void VXMToolThread::Fail(const wxString& text)
{
    Sender().PostMessage(-1, text, GetThreadId(), GetUserValue());
    Exit(-1, text);
}

bool VXMToolThread::FilterSupported(VXMConfigValueArray& values, wxArrayString& missing)
{
    VXMConfigDevice& device = m_tool.GetDevice();
    wxArrayString names;
    // Without the instrument's list every setting would count as unknown and be dropped: an
    // empty file would replace the chosen one, an upload would send nothing and pass.
    if (device.QuerySettingNames(names) < 0)
        return false;
    VXMCommandDatabase& database = m_tool.GetDatabase();
    database.SetContext(device.GetDeviceData(), names, "en",
                        MeasuringModeList(MeasuringModeList::AllModes));
    database.FilterSupported(values, missing);
    return true;
}

bool VXMToolThread::SupportedSettings(VXMConfigValueArray& values, wxArrayString& missing)
{
    try
    {
        values = m_tool.GetDatabase().GetConfigValues(m_tool.GetDevice().GetModel());
    }
    catch (const std::exception&)
    {
        return false;
    }
    return FilterSupported(values, missing);
}

VXMSaveThread::VXMSaveThread(ConfigTool& tool, const wxString& path, wxEvtHandler* target)
    : VXMToolThread(tool, target), m_path(path)
{
}

VXMSaveThread::~VXMSaveThread()
{
    // The body uses this object's members: it must be over before they go.
    if (IsRunning())
        Delete();
}

int VXMSaveThread::Entry()
{
    VXMConfigDevice& device = Tool().GetDevice();
    StopCheck();
    VXMConfigValueArray values;
    wxArrayString missing;
    // The settings the instrument does not report are left out without a word: a download
    // reads what this instrument has.
    if (!SupportedSettings(values, missing) || values.IsEmpty())
        Fail(_("Error reading configuration."));
    device.SetConfigValues(values);

    StopCheck();
    Sender().PostStatus(1, _("Initiating download..."), GetThreadId(), GetUserValue());
    StopCheck();
    const int read = device.Download(Sender().GetHandler(), GetStopFlag());
    StopCheck();
    if (read < 0)
    {
        device.FlushInput();
        device.ClearStatus();
        Fail(_("Error reading configuration."));
    }
    if (SaveConfigFile(m_path, device.GetConfigValues()) >= 0)
        Exit(100, _("Configuration saved."));
    Fail(_("Error writing configuration to file."));
}

VXMLoadThread::VXMLoadThread(ConfigTool& tool, wxEvtHandler* target) : VXMToolThread(tool, target)
{
}

VXMLoadThread::~VXMLoadThread()
{
    if (IsRunning())
        Delete();
}

int VXMLoadThread::Entry()
{
    VXMConfigDevice& device = Tool().GetDevice();
    VXMConfiguration& configuration = device.GetConfiguration();
    // The identity's model word; a connected instrument that has not been identified yet is
    // asked.
    wxString model = device.IsConnected() ? device.GetModel() : device.GetDeviceData().GetModel();
    const int loaded = configuration.LoadFile(model, Tool().GetConfigFilePath());
    if (loaded == VXMConfiguration::LoadOtherModel)
    {
        const wxString text = wxString::Format(
            _("The selected configuration file can only be used with a %s"), model);
        Fail(text);
    }
    if (loaded < 0 || configuration.GetValues().IsEmpty())
        Fail(_("Error reading configuration from file."));

    wxArrayString missing;
    if (!FilterSupported(configuration.GetValues(), missing))
        Fail(_("Error uploading configuration."));
    for (const wxString& name : missing)
        Sender().PostMessage(-1,
                             _("The following command is not compatible with your firmware and "
                               "is therefore ignored") +
                                 ": " + name,
                             GetThreadId(), GetUserValue());

    StopCheck();
    const int written = device.Upload(Sender().GetHandler(), GetStopFlag());
    StopCheck();
    if (written < 0)
        Fail(_("Error uploading configuration."));
    Exit(100, _("Upload finished."));
}

} // namespace yrk
