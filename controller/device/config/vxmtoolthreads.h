// The configuration tool's workers: the download of the instrument's configuration into a file
// and the upload of a file into the instrument. Each uses the tool's device and database alone
// while it runs, reports to the target through a sender of its own and ends through Exit.
#pragma once

#include "controller/device/commands/vxmcommand.h"
#include "controller/device/tools/yrkthread.h"

#include <wx/arrstr.h>

#include <wx/string.h>

namespace yrk
{

class ConfigTool;

// The body of the configuration tool's workers: stop checks and failures that are also logged.
class VXMToolThread : public Thread
{
public:
    VXMToolThread(ConfigTool& tool, wxEvtHandler* target);

    // After the worker has ended: the values its transfer did not read or write (left out
    // before it, refused by the instrument), by name; empty when every value was transferred.
    // A caller that reports a result of its own (vxmprobe's exit code) reads them.
    const wxArrayString& GetNotTransferred() const { return m_notTransferred; }

protected:
    ConfigTool& Tool() { return m_tool; }
    // Exit -1 with an empty text when a stop was requested.
    void StopCheck();
    // The exit texts reach only the progress display; an error the log must show is posted as
    // a message of its own first.
    [[noreturn]] void Fail(const wxString& text);
    // Fail, and where the instrument left the run's questions unanswered before the transfer
    // began (its list of settings), that is said first, as the transfer says it.
    [[noreturn]] void FailBeforeTransfer(const wxString& text);
    void PostError(const wxString& text);

    wxArrayString m_notTransferred;

private:
    ConfigTool& m_tool;
};

class VXMSaveThread : public VXMToolThread
{
public:
    VXMSaveThread(ConfigTool& tool, const wxString& path, wxEvtHandler* target);
    ~VXMSaveThread() override;

    const wxString& GetPath() const { return m_path; }

protected:
    int Entry() override;

private:
    // The end's text: as given when every value was read; otherwise the values not read are
    // named in the log and counted at the end ("Values not read: 18 of 28.").
    wxString WithNotRead(const wxString& end, size_t total);

    wxString m_path;
};

// Uploads the file named by the tool's configuration file path.
class VXMLoadThread : public VXMToolThread
{
public:
    VXMLoadThread(ConfigTool& tool, wxEvtHandler* target);
    ~VXMLoadThread() override;

protected:
    int Entry() override;
};

} // namespace yrk
