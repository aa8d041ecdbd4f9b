/*
 * Keeps a plug-in's value window up to date from the application's events and a timer whose
 * interval follows the number of new rows. A start event resets the row counter and the interval
 * and starts the timer; each tick refreshes the views, counts the source's rows, works out the
 * next interval from the growth and starts the timer again. A stop event ends the ticking and
 * refreshes once more. The events arrive at private handlers bound in the constructor, which pass
 * them to virtual hooks that a program's frame can override.
 */
#include "plugins/shared/frame/jvsharedpluginframe.h"

#include <wx/artprov.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "plugins/shared/frame/jvtoolpicture.h"
#include "src/plugin/jvplugin.h"

namespace yrk
{

JVSharedPluginFrame::JVSharedPluginFrame(JVPlugApp& app, const wxString& title, const wxSize& size)
    : JVPluginFrame(app, title, size), m_refreshTimer(this, wxID_ANY, 50, 30, 200),
      m_frameName(title)
{
    // The rule takes its limits from the timer, so the interval worked out in OnTimer and the
    // timer itself share one set of bounds.
    m_rule.m_step = m_refreshTimer.GetStep();
    m_rule.m_minimum = m_refreshTimer.GetMinimum();
    m_rule.m_maximum = m_refreshTimer.GetMaximum();
    m_interval = m_rule.m_minimum;
    wxEvtHandler* target = GetApp().GetEventTarget();
    target->Bind(JVEVT_STARTED, &JVSharedPluginFrame::OnStartStopEvent, this);
    target->Bind(JVEVT_STOPPED, &JVSharedPluginFrame::OnStartStopEvent, this);
    target->Bind(JVEVT_REQUESTS_ADDED, &JVSharedPluginFrame::OnValuesAddedEvent, this);
    target->Bind(JVEVT_REQUESTS_REMOVED, &JVSharedPluginFrame::OnValuesRemovedEvent, this);
    // Opened last, when the timer and the bindings are in place; it stays null unless the test
    // control variable is set.
    m_testDoor = JVPluginTestDoor::Open(*this);
}

JVSharedPluginFrame::~JVSharedPluginFrame()
{
    // The door goes first, because its own timer runs commands against this frame.
    m_testDoor.reset();
    m_refreshTimer.Stop();
    wxEvtHandler* target = GetApp().GetEventTarget();
    // The bindings sit on the application's event target, not on this frame. Unbind finds a
    // handler only when event type, method and object match those given to Bind, so the two lists
    // must stay in step.
    target->Unbind(JVEVT_STARTED, &JVSharedPluginFrame::OnStartStopEvent, this);
    target->Unbind(JVEVT_STOPPED, &JVSharedPluginFrame::OnStartStopEvent, this);
    target->Unbind(JVEVT_REQUESTS_ADDED, &JVSharedPluginFrame::OnValuesAddedEvent, this);
    target->Unbind(JVEVT_REQUESTS_REMOVED, &JVSharedPluginFrame::OnValuesRemovedEvent, this);
}

// Each connection calls through the virtual hook, so the program frame's override runs; the
// event goes on to whoever else listens.
void JVSharedPluginFrame::OnStartStopEvent(JVEvent& event)
{
    OnStartStop(event);
    event.Skip();
}

void JVSharedPluginFrame::OnValuesAddedEvent(JVRqListChangeEvent& event)
{
    OnValuesAdded(event);
    event.Skip();
}

void JVSharedPluginFrame::OnValuesRemovedEvent(JVRqListChangeEvent& event)
{
    OnValuesRemoved(event);
    event.Skip();
}

void JVSharedPluginFrame::OnModeChanged(JVEvent&)
{
    m_rowCounter = 0;
}

void JVSharedPluginFrame::UpdateTitle(JVEvent& event)
{
    // Events other than the registration leave the title and the enabled state alone.
    if (event.GetEventType() != JVEVT_REGISTERED)
        return;
    Enable();
    JVPluginFrame::UpdateTitle(event);
}

wxMenuBar* JVSharedPluginFrame::CreateMenuBar()
{
    wxMenuBar* bar = JVPluginFrame::CreateMenuBar();
    AddValueCommands(bar);
    return bar;
}

void JVSharedPluginFrame::AddValueCommands(wxMenuBar* bar)
{
    // The menu is found by its translated title, so this text must stay the same as the one the
    // menu was added under.
    const int index = bar->FindMenu(_("File"));
    if (index == wxNOT_FOUND)
        return;
    wxMenu* file = bar->GetMenu(size_t(index));
    // The positions count on this order: each insertion pushes the older items down, and the
    // former first item ends up at position 3.
    file->Insert(0, ID_REQUEST_VALUE, _("Request value"), wxEmptyString);
    file->Insert(1, ID_REMOVE_VALUE, _("Remove value"), wxEmptyString);
    file->InsertSeparator(2);
}

wxBitmap JVSharedPluginFrame::ToolPicture(const char* name, const wxArtID& fallback) const
{
    return JVToolPicture(GetApp().GetAppDir(), name, fallback);
}

wxToolBar* JVSharedPluginFrame::CreateToolBar()
{
    const wxBitmap picture = ToolPicture("add.png", wxART_PLUS);
    wxToolBar* bar = JVPluginFrame::CreateToolBar();
    bar->SetToolBitmapSize(wxSize(22, 22));
    bar->AddTool(ID_REQUEST_VALUE, _("Request value"), picture, _("Request a value"));
    return bar;
}

void JVSharedPluginFrame::OnMenu(wxCommandEvent& event)
{
    JVPluginFrame::OnMenu(event);
    // Adding and removing both happen in the controller's selection; its answer comes back
    // as packet 11 or 12.
    if (event.GetId() == ID_REQUEST_VALUE || event.GetId() == ID_REMOVE_VALUE)
        GetApp().SendCode10();
}

void JVSharedPluginFrame::OnStartStop(JVEvent& event)
{
    if (event.GetEventType() == JVEVT_STARTED)
    {
        // Reset before the timer starts, so the first tick counts from zero rows and from the
        // shortest interval.
        m_rowCounter = 0;
        m_interval = m_rule.m_minimum;
        m_refreshing = true;
        StartRefresh(m_interval);
    }
    else if (event.GetEventType() == JVEVT_STOPPED)
    {
        m_refreshing = false;
        m_refreshTimer.Stop();
        // Once more, so that the last rows appear.
        RefreshValues();
    }
}

void JVSharedPluginFrame::OnValuesAdded(JVRqListChangeEvent&)
{
    // With the counter at zero the next tick takes all rows of the source as new: 500 rows present
    // count as a growth of 500.
    m_rowCounter = 0;
}

void JVSharedPluginFrame::OnValuesRemoved(JVRqListChangeEvent&)
{
    m_rowCounter = 0;
}

void JVSharedPluginFrame::StartRefresh(int intervalMs)
{
    // Timers made with any id get ids of their own: the refresh timer is bound by its id, so
    // the program frames' own timers never reach the tick.
    if (m_refreshTimer.Start(intervalMs))
        Bind(wxEVT_TIMER, &JVSharedPluginFrame::OnRefreshTimer, this, m_refreshTimer.GetTimerId());
}

void JVSharedPluginFrame::OnRefreshTimer(wxTimerEvent&)
{
    OnTimer();
}

int64_t JVSharedPluginFrame::CountRows() const
{
    JVPlugSrc* source = GetApp().GetSource();
    // Without a source there are no rows, so the growth seen by OnTimer can be negative after a
    // source goes away.
    return source ? int64_t(source->GetNumRows()) : 0;
}

void JVSharedPluginFrame::OnTimer()
{
    if (!m_refreshing)
        return;
    RefreshValues();
    const int64_t rows = CountRows();
    // Kept for the test note, since the next line overwrites the interval.
    const int waited = m_interval;
    // Only the growth since the last tick counts: with a counter of 400 and 460 rows now, 60 is
    // passed on. The counter must therefore move up to the new row count after this call, not
    // before it.
    m_interval = JVNextRefreshInterval(m_interval, rows - m_rowCounter, m_rule);
    JVPluginTestNote(
        wxString::Format("tick waited=%d rows=%lld next=%d", waited, (long long)rows, m_interval));
    StartRefresh(m_interval);
    m_rowCounter = rows;
}

wxString JVSharedPluginFrame::GetTestState()
{
    // The plug-in's mode tells a test that a mode change has been handled.
    return wxString::Format("title=%s enabled=%d shown=%d refreshing=%d timer=%d interval=%d "
                            "rows=%lld mode=%d",
                            GetTitle(), IsEnabled(), IsShown(), m_refreshing,
                            m_refreshTimer.IsRunning(), m_interval, (long long)m_rowCounter,
                            GetApp().GetMode());
}

} // namespace yrk
