// The configuration tool's action controller: starts an action in the GUI thread (file
// dialogs, questions), hands the instrument and file work to the tool's worker, and takes the
// worker's end. It reports to the main window through its own sender as YRKEVT_MESSAGE events;
// boxes and file dialogs go through the controller's test seams (JVMessageBox, JVFileSelector).
#pragma once

#include "controller/device/config/configtool.h"
#include "controller/device/tools/yrkeventsource.h"

namespace yrk
{

class ConfigToolActions : public YRKEventSource
{
public:
    // Results of RunAction.
    enum
    {
        NothingToDo = 3,
        Busy = 4, // remembered as the pending action
        Started = 5,
        NotStarted = 6 // cancelled by the user or failed
    };

    explicit ConfigToolActions(ConfigTool& tool);

    // 3 download into a file, 4 upload of a file, 5 problem report; 0 nothing.
    int RunAction(int action);
    // 0 when a running action was stopped (blocks until its worker has ended), else 1.
    int Cancel();
    // The YRKEVT_THREAD_EXIT of a device-tool worker: ends the action it belongs to and starts
    // a pending one. An event of another worker (a search probe, an ended run) changes nothing.
    void OnActionFinished(const YRKEvent& event);
    bool IsIdle() const { return m_tool.IsIdle(); }
    ConfigTool& GetTool() { return m_tool; }

private:
    int RunDownload();
    int RunUpload();
    // The problem report: the instrument freed for the user's set-up and then frozen, the form,
    // the file dialog and the worker.
    int RunReport();
    // A report that did not start: no document, no path, the instrument given back; 6.
    int ReportNotStarted();
    // The end of a report's worker (its exit code and text, ReportOutcome): the document
    // written when it was made (its text said only once it is; a complete one is opened, one
    // with values not read is only kept), the instrument given back either way.
    void FinishReport(int result, const wxString& text);
    // Runs the worker as the tool's action thread; the result of RunAction.
    int Start(int action, std::unique_ptr<Thread> worker, const wxString& startedText,
              bool internalErrorFirst = false);

    ConfigTool& m_tool;
};

} // namespace yrk
