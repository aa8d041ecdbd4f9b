// The problem report's worker: runs the report job on the configuration tool's device,
// document and file system, and turns the job's hooks into the tool's events (progress,
// messages) and its outcome into the thread's exit code and text.
#pragma once

#include "controller/device/config/vxmtoolthreads.h"

namespace yrk
{

class VXMReportThread : public VXMToolThread
{
public:
    // The tool's report document must be there before Run and stay until the thread has ended.
    VXMReportThread(ConfigTool& tool, wxEvtHandler* target);
    ~VXMReportThread() override;

protected:
    int Entry() override;
};

} // namespace yrk
