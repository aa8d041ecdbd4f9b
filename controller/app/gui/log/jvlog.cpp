#include "controller/app/gui/log/jvlog.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <wx/log.h>

#include "controller/app/core/pages/jvhtml.h"
#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"

namespace yrk
{

JVLog::JVLog()
{
    Bind(JVEVT_LOG, &JVLog::OnLogEvent, this);
    // A settings write that fails is told in the log, as every error is.
    JVSettings::SetProblemTeller([](const wxString& text) { Error(JVHtmlEscape(text)); });
}

JVLog& JVLog::Get()
{
    // A function-local object: its creation is safe even when the first call comes from a
    // worker thread.
    static JVLog* sink = new JVLog();
    return *sink;
}

void JVLog::Post(int level, const wxString& text)
{
    auto* event = new JVEvent(JVEVT_LOG);
    event->SetId(0);
    event->SetInt(level);
    // A deep copy: the event crosses threads.
    event->SetString(wxString(text.wc_str()));
    wxQueueEvent(&Get(), event);
}

bool JVLog::IsDebugEnabled()
{
    return JVSettings::IsDebugLogging();
}

void JVLog::Debug(const wxString& text)
{
    if (IsDebugEnabled())
    {
        Post(JVLOG_DEBUG, text);
    }
}

wxWindow* JVLog::BoxParent()
{
    JVLog& sink = Get();
    if (sink.m_target)
    {
        return sink.m_target->GetLogBoxParent();
    }
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

void JVLog::ErrorBox(const wxString& text)
{
    Post(JVLOG_ERROR_BOX, text);
    JVMessageBox(text, _("Error"), wxOK | wxICON_ERROR, Get().BoxParent());
}

int JVLog::ErrorQuery(const wxString& text)
{
    Post(JVLOG_ERROR_BOX, text);
    return JVMessageBox(text, _("Error"), wxOK | wxCANCEL | wxICON_ERROR, Get().BoxParent());
}

void JVLog::WarningBox(const wxString& text)
{
    Post(JVLOG_WARNING_BOX, text);
    JVMessageBox(text, _("Warning"), wxOK | wxICON_WARNING, Get().BoxParent());
}

void JVLog::OnLogEvent(JVEvent& event)
{
    Dispatch(event.GetInt(), event.GetString());
}

void JVLog::SetTarget(JVLogTarget* target)
{
    m_target = target;
    if (!m_target)
    {
        return;
    }
    std::vector<std::pair<int, wxString>> waiting;
    waiting.swap(m_waiting);
    for (const auto& [level, text] : waiting)
    {
        Dispatch(level, text);
    }
}

void JVLog::Dispatch(int level, const wxString& text)
{
    if (!m_target)
    {
        // Kept, within reason, for the window that comes.
        if (m_waiting.size() < 1000)
        {
            m_waiting.emplace_back(level, text);
        }
        return;
    }
    m_target->AddLogEntry(level, text);
    if (level == JVLOG_ERROR_BOX || level == JVLOG_WARNING_BOX || level == JVLOG_DEBUG)
    {
        return;
    }
    m_target->OpenBubble(level, text);
}

namespace
{
class LibraryLog : public wxLog
{
protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override
    {
        // The library's texts are plain: escaped for the bubbles.
        const wxString html = JVHtmlEscape(text);
        if (level <= wxLOG_Error)
        {
            JVLog::Error(html);
        }
        else if (level == wxLOG_Warning)
        {
            JVLog::Warning(html);
        }
        else
        {
            JVLog::Debug(html);
        }
    }
};
} // namespace

void JVInstallLibraryLogForwarding()
{
    delete wxLog::SetActiveTarget(new LibraryLog);
    // The sink exists from here on: it tells what the settings store could not save.
    JVLog::Get();
}

} // namespace yrk
