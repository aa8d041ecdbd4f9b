// The controller's one log. A log call names a level and a text and may come from any thread: it
// is posted as a JVEVT_LOG event to the sink, which hands it to the log window and, by level, to
// a message bubble, in the GUI thread. The box variants also show a modal box (GUI thread only).
// Texts are HTML for the bubbles: escape what comes from the instrument or from files
// (JVHtmlEscape).
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <utility>
#include <vector>

#include "src/threads/jvevent.h"

class wxWindow;

namespace yrk
{

enum JVLogLevel
{
    JVLOG_ERROR = 0,
    JVLOG_WARNING = 1,
    JVLOG_MESSAGE = 2,
    JVLOG_ERROR_BOX = 3,
    JVLOG_WARNING_BOX = 4,
    JVLOG_DEBUG = 5
};

// Where the sink puts what it receives: the main window.
class JVLogTarget
{
public:
    virtual ~JVLogTarget() = default;
    virtual void AddLogEntry(int level, const wxString& text) = 0;
    virtual void OpenBubble(int level, const wxString& text) = 0;
    // The parent of the message boxes.
    virtual wxWindow* GetLogBoxParent() = 0;
};

class JVLog : public wxEvtHandler
{
public:
    // The sink; created on first use, never deleted.
    static JVLog& Get();

    static void Error(const wxString& text) { Post(JVLOG_ERROR, text); }
    static void Warning(const wxString& text) { Post(JVLOG_WARNING, text); }
    static void Message(const wxString& text) { Post(JVLOG_MESSAGE, text); }
    static void Trace(const wxString& text) { Post(JVLOG_DEBUG, text); }
    // Only while "/settings/logdebug" is on.
    static void Debug(const wxString& text);
    static bool IsDebugEnabled();
    static void ErrorBox(const wxString& text);
    // An error for the log window alone, as a box's text is logged: for what a box already on
    // the screen says again.
    static void ErrorEntry(const wxString& text) { Post(JVLOG_ERROR_BOX, text); }
    // wxID_OK or wxID_CANCEL.
    static int ErrorQuery(const wxString& text);
    static void WarningBox(const wxString& text);

    // The main window registers itself while it lives. Entries that arrive while there is no
    // target wait for the next one (log calls made before the main window exists).
    void SetTarget(JVLogTarget* target);
    void Dispatch(int level, const wxString& text);

private:
    JVLog();
    static void Post(int level, const wxString& text);
    void OnLogEvent(JVEvent& event);
    wxWindow* BoxParent();

    JVLogTarget* m_target = nullptr;
    std::vector<std::pair<int, wxString>> m_waiting;
};

// The window library's own log lines (a database it could not open, a file it could not read)
// go into our log too, instead of into modal boxes of the library's own.
void JVInstallLibraryLogForwarding();

} // namespace yrk
