#include "controller/device/config/vxmtoolthreads.h"

#include "controller/device/config/configtool.h"
#include "controller/device/config/vxmconfigfile.h"
#include "controller/device/config/vxmuploadcheck.h"
#include "platform/files/readfile.h"
#include "src/files/jvfileproblem.h"

#include <wx/intl.h>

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

void VXMToolThread::PostError(const wxString& text)
{
    Sender().PostMessage(-1, text, GetThreadId(), GetUserValue());
}

void VXMToolThread::Fail(const wxString& text)
{
    PostError(text);
    Exit(-1, text);
}

void VXMToolThread::FailBeforeTransfer(const wxString& text)
{
    if (VXMSession::IsSilent())
        PostError(VXMConfigDevice::NoAnswerText());
    Fail(text);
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
    // A stop (a cancel, a quit) does not wait for the instrument's answer under way.
    VXMSession job(nullptr, GetStopFlag());
    StopCheck();
    // A target that is no file on the disk (a FIFO, a folder, a device) would show only once
    // the whole configuration had been read from the instrument: it is refused first.
    const wxString target = JVSaveTargetProblem(m_path);
    if (!target.empty())
        Fail(target);
    VXMConfigValueArray values;
    wxArrayString missing;
    // The settings the instrument does not report are left out without a word: a download
    // reads what this instrument has.
    if (!SupportedConfigValues(device, Tool().GetDatabase(), values, missing) || values.IsEmpty())
        FailBeforeTransfer(_("Error reading configuration."));
    device.SetConfigValues(values);

    StopCheck();
    Sender().PostStatus(1, _("Initiating download..."), GetThreadId(), GetUserValue());
    StopCheck();
    const int read = device.Download(Sender().GetHandler(), GetStopFlag(), &m_notTransferred);
    StopCheck();
    if (read < 0)
    {
        device.FlushInput();
        device.ClearStatus();
        // A download cut short replaces no file; the end says how far it came.
        Fail(WithNotRead(_("Error reading configuration."), values.GetCount()));
    }
    int error = 0;
    if (SaveConfigFile(m_path, device.GetConfigValues(), &error) < 0)
        Fail(_("Error writing configuration to file.") + "\n" + JVSaveErrorText(error));
    // A value that could not be read is left out of the file: it is saved, but it does not hold
    // the whole configuration, and the end says so.
    Exit(100, WithNotRead(_("Configuration saved."), values.GetCount()));
}

wxString VXMSaveThread::WithNotRead(const wxString& end, size_t total)
{
    if (m_notTransferred.empty())
        return end;
    PostError(NotReadText(m_notTransferred, total));
    return end + " " + NotReadCount(m_notTransferred.size(), total);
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
    VXMSession job(nullptr, GetStopFlag());
    VXMConfiguration& configuration = device.GetConfiguration();
    // The identity's model word; a connected instrument that has not been identified yet is
    // asked.
    wxString model = device.IsConnected() ? device.GetModel() : device.GetDeviceData().GetModel();
    VXMConfigValueArray readOnlyRows;
    const int loaded = configuration.LoadFile(model, Tool().GetConfigFilePath(), &readOnlyRows);
    if (loaded == VXMConfiguration::LoadOtherModel)
    {
        const wxString text = wxString::Format(
            _("The selected configuration file can only be used with a %s"), model);
        Fail(text);
    }
    // A FIFO or a device named as the file is told as such: it is no configuration at all.
    if (loaded == VXMConfiguration::LoadCannotOpen &&
        CheckRegularFile(Tool().GetConfigFilePath().utf8_string()) == ReadFileResult::NotAFile)
        Fail(JVFileProblemText(Tool().GetConfigFilePath(), ReadFileResult::NotAFile, 0));
    if (loaded < 0 || (configuration.GetValues().IsEmpty() && readOnlyRows.IsEmpty()))
        Fail(_("Error reading configuration from file."));

    // A file's rows are no commands: only the model's settings that the instrument reports are
    // written, each as the command database describes it and in its upload order. What the
    // file marks read-only is no less a setting when the database says it is one.
    VXMConfigValueArray& values = configuration.GetValues();
    for (size_t i = 0; i < readOnlyRows.GetCount(); ++i)
        values.Add(readOnlyRows[i]);
    VXMUploadCheck check;
    if (!CheckUploadValues(device, Tool().GetDatabase(), values, check))
        FailBeforeTransfer(_("Error uploading configuration."));
    for (const wxString& text : check.messages)
        PostError(text);
    // Nothing of the file but what a download stores beside the settings.
    if (check.total == 0)
        Fail(_("Error reading configuration from file."));
    const size_t total = check.total;
    m_notTransferred = check.left;

    StopCheck();
    const int written = device.Upload(Sender().GetHandler(), GetStopFlag(), &m_notTransferred);
    StopCheck();
    if (written < 0)
        Fail(_("Error uploading configuration."));
    // Finished, but not everything went in: the log names what did not, the end counts it.
    if (!m_notTransferred.empty())
    {
        PostError(NotWrittenText(m_notTransferred, total));
        Exit(100, _("Upload finished.") + " " + NotWrittenCount(m_notTransferred.size(), total));
    }
    Exit(100, _("Upload finished."));
}

} // namespace yrk
