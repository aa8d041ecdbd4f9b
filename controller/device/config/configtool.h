// The configuration tool's state: its own instrument connection, the command database, the
// running and the pending action, their paths and the worker of the running action. The action
// controller (controller/app/gui/commands/configtoolactions.h) starts and ends the actions; the
// workers are VXMSaveThread (download into a file), VXMLoadThread (upload of a file) and the
// problem report's VXMReportThread (controller/device/report/), which fills the tool's report
// document and opens its template archive through the tool's file system.
#pragma once

#include "controller/device/commands/vxmcommanddatabase.h"
#include "controller/device/settings/vxmconfigdevice.h"
#include "controller/device/tools/yrkthread.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <memory>

class wxFileSystem;

namespace yrk
{

class PDFReport;

class ConfigTool
{
public:
    // Action numbers.
    enum
    {
        ActionNone = 0,
        ActionDownload = 3,
        ActionUpload = 4,
        ActionReport = 5
    };

    explicit ConfigTool(const wxString& databasePath = "dist/vxmcommands.db");
    ConfigTool(const ConfigTool&) = delete;
    ConfigTool& operator=(const ConfigTool&) = delete;
    // A worker still running is stopped and waited for first.
    ~ConfigTool();

    VXMConfigDevice& GetDevice() { return m_device; }
    VXMCommandDatabase& GetDatabase() { return m_database; }

    int GetPendingAction() const { return m_pendingAction; }
    void SetPendingAction(int action) { m_pendingAction = action; }
    int GetCurrentAction() const { return m_currentAction; }
    void SetCurrentAction(int action) { m_currentAction = action; }

    const wxString& GetReportPath() const { return m_reportPath; }
    void SetReportPath(const wxString& path) { m_reportPath = path; }
    // The language of the report's answer texts.
    const wxString& GetLanguage() const { return m_language; }
    const wxString& GetConfigFilePath() const { return m_configFilePath; }
    void SetConfigFilePath(const wxString& path) { m_configFilePath = path; }
    // The entries of the last accepted problem report form.
    wxArrayString& GetReportFormData() { return m_reportFormData; }
    // The document the running report fills; none outside a report. It is made and written by
    // the report's layer (this layer only holds it, hence the shared pointer, whose deleter
    // comes from where it was made).
    PDFReport* GetReport() const { return m_report.get(); }
    void SetReport(std::shared_ptr<PDFReport> report) { m_report = std::move(report); }
    void DeleteReport() { m_report.reset(); }
    // Opens the report templates inside their archive.
    wxFileSystem& GetFileSystem() { return *m_fileSystem; }

    Thread* GetActionThread() const { return m_actionThread.get(); }
    void SetActionThread(std::unique_ptr<Thread> thread) { m_actionThread = std::move(thread); }
    // Deletes the worker; the caller has waited for it.
    void DeleteActionThread() { m_actionThread.reset(); }
    // No worker is there: the last action's end has been taken (or none ran).
    bool IsIdle() const { return !m_actionThread; }

private:
    VXMConfigDevice m_device;
    VXMCommandDatabase m_database;
    int m_pendingAction = ActionNone;
    int m_currentAction = ActionNone;
    wxString m_reportPath;
    wxString m_language = "en";
    wxString m_configFilePath;
    wxArrayString m_reportFormData;
    std::shared_ptr<PDFReport> m_report;
    std::unique_ptr<wxFileSystem> m_fileSystem;
    // Last member: destroyed first, so a worker never outlives what it uses.
    std::unique_ptr<Thread> m_actionThread;
};

} // namespace yrk
