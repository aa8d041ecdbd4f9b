#include "controller/app/gui/commands/configtoolactions.h"

#include "controller/app/gui/dialogs/jvfiledialog.h"
#include "controller/app/gui/dialogs/jvformdialog.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/device/config/vxmconfigfile.h"
#include "controller/device/config/vxmtoolthreads.h"
#include "controller/device/report/document/pdfreport.h"
#include "controller/device/report/gui/errorreportdialog.h"
#include "controller/device/report/job/vxmreportjob.h"
#include "controller/device/report/job/vxmreportthread.h"
#include "src/files/jvfileproblem.h"
#include "src/gui/jvmodalloops.h"

#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

namespace yrk
{

namespace
{

wxString ConfigFileTypes()
{
    return _("VXM Configuration Files") + "(*.vxm)|*.vxm";
}

// The first configuration file of the working directory, offered for an upload.
wxString FirstConfigFile()
{
    wxDir here(".");
    wxString name;
    if (!here.IsOpened() || !here.GetFirst(&name, "*.vxm", wxDIR_FILES))
        return wxString();
    return name;
}

} // namespace

ConfigToolActions::ConfigToolActions(ConfigTool& tool) : m_tool(tool)
{
}

int ConfigToolActions::RunAction(int action)
{
    if (action == ConfigTool::ActionNone)
        return NothingToDo;
    if (!IsIdle())
    {
        m_tool.SetPendingAction(action);
        return Busy;
    }
    switch (action)
    {
    case ConfigTool::ActionDownload:
        return RunDownload();
    case ConfigTool::ActionUpload:
        return RunUpload();
    case ConfigTool::ActionReport:
        return RunReport();
    default:
        return NothingToDo;
    }
}

int ConfigToolActions::RunDownload()
{
    VXMConfigDevice& device = m_tool.GetDevice();
    const wxString name =
        DefaultConfigFileName(device.GetModel(), device.GetSerialNumber(), wxDateTime::Now());
    const wxString path = JVFileSelector(_("Choose a file to save"), wxString(), name,
                                         ConfigFileTypes(), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (path.empty())
    {
        PostMessage(-1, _("No file selected!\nSaving aborted."));
        return NotStarted;
    }
    return Start(ConfigTool::ActionDownload,
                 std::make_unique<VXMSaveThread>(m_tool, path, GetHandler()),
                 _("Downloading configuration..."));
}

int ConfigToolActions::RunUpload()
{
    const wxString given = m_tool.GetConfigFilePath();
    if (given.empty())
    {
        const wxString path =
            JVFileSelector(_("Choose a file to load"), wxString(), FirstConfigFile(),
                           ConfigFileTypes(), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (path.empty())
        {
            JVMessageBox(_("No file selected.\nLoading aborted."), _("Error"), wxOK | wxICON_ERROR);
            return NotStarted;
        }
        m_tool.SetConfigFilePath(path);
    }
    else
    {
        // A path left from an upload whose worker did not start: no dialog, but the question.
        // A path that is answered no, or names no file, is let go, so that the next upload
        // offers the dialog again instead of the same file.
        if (!wxFileName::FileExists(given))
        {
            JVMessageBox(wxString::Format(_("File %s not found.\nLoading aborted."), given),
                         _("Error"), wxOK | wxICON_ERROR);
            m_tool.SetConfigFilePath(wxString());
            return NotStarted;
        }
        if (JVMessageBox(_("Do you really want to write the configuration to this device?"),
                         _("Warning"), wxYES_NO | wxICON_QUESTION) != wxID_YES)
        {
            m_tool.SetConfigFilePath(wxString());
            return NotStarted;
        }
    }
    return Start(ConfigTool::ActionUpload, std::make_unique<VXMLoadThread>(m_tool, GetHandler()),
                 _("Uploading configuration..."), true);
}

int ConfigToolActions::RunReport()
{
    VXMConfigDevice& device = m_tool.GetDevice();
    // The file first: a target the report would be lost on (a FIFO, a folder) is refused before
    // the instrument is frozen and the form filled in.
    const wxString path =
        JVFileSelector(_("Choose a file to save"), wxString(),
                       VXMReportJob::DefaultFileName(device.GetModel(), device.GetSerialNumber()),
                       _("PDF Files") + " (*.pdf)|*.pdf", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (path.empty())
    {
        JVMessageBox(_("No file selected!\nSaving aborted."), _("Error"), wxOK | wxICON_ERROR);
        return NotStarted;
    }
    const wxString target = JVSaveTargetProblem(path);
    if (!target.empty())
    {
        PostMessage(-1, target);
        return NotStarted;
    }

    // The instrument goes to its front panel, so that the user can set it up; then its
    // measuring values are frozen for the report.
    device.GoToLocal();
    JVMessageBox(_("Please configure your device. Then click the OK button to freeze the VXM's "
                   "measuring values for transfer to PC."),
                 _("Freeze VXM values"), wxOK | wxICON_EXCLAMATION);
    // A quit that answered the box freezes nothing.
    if (JVModalLoops::IsQuitting())
        return ReportNotStarted();
    device.Send("inim");

    // The form offers the last accepted entries again (the first time it is empty).
    wxArrayString entries;
    {
        ErrorReportDialog form(nullptr, wxID_ANY, _("Problem report"), wxDefaultPosition,
                               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
        form.SetValues(m_tool.GetReportFormData());
        if (JVShowForm(form) != wxID_OK)
            return ReportNotStarted();
        entries = form.GetValues();
    }
    m_tool.GetReportFormData() = entries;

    VXMReportJob::RegisterArchiveHandler();
    m_tool.SetReportPath(path);
    auto report = std::make_shared<PDFReport>();
    report->SetFormData(entries);
    m_tool.SetReport(std::move(report));
    const int result =
        Start(ConfigTool::ActionReport, std::make_unique<VXMReportThread>(m_tool, GetHandler()),
              _("Generating report..."));
    if (result != Started)
        return ReportNotStarted();
    return result;
}

int ConfigToolActions::ReportNotStarted()
{
    // Frozen and in remote operation since "inim": every end of the action gives the
    // instrument back, not only a finished report.
    m_tool.SetReportPath(wxString());
    m_tool.DeleteReport();
    m_tool.GetDevice().GoToLocal();
    return NotStarted;
}

void ConfigToolActions::FinishReport(int result, const wxString& text)
{
    const bool failed = result < 0;
    // Made with values the instrument did not give: kept for the user, but neither claimed
    // complete nor opened as a finished report.
    const bool incomplete = result > 0;
    const int level = incomplete ? 0 : 100;
    const wxString path = m_tool.GetReportPath();
    PDFReport* report = m_tool.GetReport();
    if (!failed && !path.empty() && report != nullptr)
    {
        // Only a file that was written is announced and opened; a report that could not be
        // written is told by its reason alone, with no word of its completion before it.
        wxString saved;
        if (VXMReportJob::SaveReport(*report, path, saved))
        {
            PostMessage(level, text);
            PostMessage(100, saved);
            if (!incomplete)
                PDFReport::Show(path);
        }
        else
            PostMessage(-1, saved);
    }
    else if (!failed)
        PostMessage(level, text);
    m_tool.SetReportPath(wxString());
    m_tool.DeleteReport();
    m_tool.GetDevice().GoToLocal();
}

int ConfigToolActions::Start(int action, std::unique_ptr<Thread> worker,
                             const wxString& startedText, bool internalErrorFirst)
{
    // A box or dialog before the start that a quit answered starts no worker.
    if (JVModalLoops::IsQuitting())
        return NotStarted;
    // Said before the worker runs: its own messages follow in the same queue, never before.
    PostMessage(2, startedText);
    if (worker->Run() != 0)
    {
        if (internalErrorFirst)
            PostMessage(-2, _("Internal error."));
        PostMessage(-2, _("No action started."));
        return NotStarted;
    }
    m_tool.SetActionThread(std::move(worker));
    m_tool.SetCurrentAction(action);
    m_tool.SetPendingAction(ConfigTool::ActionNone);
    return Started;
}

int ConfigToolActions::Cancel()
{
    if (Thread* worker = m_tool.GetActionThread())
    {
        // Blocks until the worker reaches its next stop check; its exit event follows.
        worker->Delete();
        return 0;
    }
    if (m_tool.GetDevice().IsConnected())
        return 1;
    PostMessage(-2, _("No devices found!\nCould not connect to any device."));
    m_tool.SetPendingAction(ConfigTool::ActionNone);
    return 1;
}

void ConfigToolActions::OnActionFinished(const YRKEvent& event)
{
    // Probe threads of a device search set a user value; they are none of the tool's.
    if (event.GetUserValue() > 0)
        return;
    Thread* worker = m_tool.GetActionThread();
    if (!worker || event.GetThreadId() != worker->GetThreadId())
        return;
    const bool failed = event.GetValue() < 0;
    worker->Wait();
    if (failed)
    {
        m_tool.SetPendingAction(ConfigTool::ActionNone);
        m_tool.SetConfigFilePath(wxString());
        PostMessage(0, _("Action aborted."));
    }
    else if (m_tool.GetCurrentAction() != ConfigTool::ActionReport)
        PostMessage(100, event.GetText());
    if (m_tool.GetCurrentAction() == ConfigTool::ActionUpload)
        m_tool.SetConfigFilePath(wxString());
    if (m_tool.GetCurrentAction() == ConfigTool::ActionReport)
        FinishReport(event.GetValue(), event.GetText());
    m_tool.DeleteActionThread();
    m_tool.SetCurrentAction(ConfigTool::ActionNone);
    const int next = m_tool.GetPendingAction();
    if (next != ConfigTool::ActionNone)
    {
        m_tool.SetPendingAction(ConfigTool::ActionNone);
        RunAction(next);
    }
}

} // namespace yrk
