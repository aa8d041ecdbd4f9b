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

protected:
    ConfigTool& Tool() { return m_tool; }
    // Exit -1 with an empty text when a stop was requested.
    void StopCheck();
    // The exit texts reach only the progress display; an error the log must show is posted as
    // a message of its own first.
    [[noreturn]] void Fail(const wxString& text);
    // The database's settings of the instrument's model in upload order, then FilterSupported.
    // False when the database failed or the names could not be read.
    bool SupportedSettings(VXMConfigValueArray& values, wxArrayString& missing);
    // Reads the instrument's setting commands ("shead? 1"), sets the database's context to this
    // instrument and removes the values the instrument does not report, naming them in
    // `missing`. False when the names could not be read.
    bool FilterSupported(VXMConfigValueArray& values, wxArrayString& missing);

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
