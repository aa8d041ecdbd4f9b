#include "controller/device/report/job/vxmreportthread.h"

#include "controller/device/config/configtool.h"
#include "controller/device/report/job/vxmreportjob.h"

#include <wx/intl.h>

namespace yrk
{

VXMReportThread::VXMReportThread(ConfigTool& tool, wxEvtHandler* target)
    : VXMToolThread(tool, target)
{
}

VXMReportThread::~VXMReportThread()
{
    // The body uses this object's sender: it must be over before it goes.
    if (IsRunning())
        Delete();
}

int VXMReportThread::Entry()
{
    ConfigTool& tool = Tool();
    PDFReport* report = tool.GetReport();
    if (report == nullptr)
        Exit(-1, _("Internal error."));
    // A stop (a cancel, a quit) does not wait for the instrument's answer under way.
    VXMSession session(nullptr, GetStopFlag());
    VXMReportJob job(tool.GetDevice(), *report, tool.GetFileSystem(), tool.GetLanguage());
    job.stopRequested = [this] { return TestDestroy(); };
    job.status = [this](int progress, const wxString& text)
    { Sender().PostStatus(progress, text, GetThreadId(), GetUserValue()); };
    job.message = [this](int level, const wxString& text)
    { Sender().PostMessage(level, text, GetThreadId(), GetUserValue()); };
    const ReportOutcome outcome = job.Run();
    // A stop ends without a text; a failure's text also goes to the log, which the exit
    // text alone would not reach.
    if (outcome.code < 0 && !outcome.text.empty())
        Fail(outcome.text);
    Exit(outcome.code, outcome.text);
}

} // namespace yrk
