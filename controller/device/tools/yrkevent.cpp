/*
 * Carries reports from worker threads to an event handler. A post takes the sender's lock, fills
 * the one event the sender keeps, and queues a clone of it, so the kept event can be refilled at
 * once. Status, search-done and message posts first clear the identity's valid flag, while a
 * device-found post stores a new identity.
 */
#include "controller/device/tools/yrkevent.h"

namespace yrk
{

wxIMPLEMENT_DYNAMIC_CLASS(YRKEvent, wxEvent);

// wxWidgets assigns these numbers at run time, so they cannot be case labels in a switch.
wxDEFINE_EVENT(YRKEVT_THREAD_START, YRKEvent);
wxDEFINE_EVENT(YRKEVT_THREAD_EXIT, YRKEvent);
wxDEFINE_EVENT(YRKEVT_STATUS, YRKEvent);
wxDEFINE_EVENT(YRKEVT_DEVICE_FOUND, YRKEvent);
wxDEFINE_EVENT(YRKEVT_SEARCH_DONE, YRKEvent);
wxDEFINE_EVENT(YRKEVT_MESSAGE, YRKEvent);
wxDEFINE_EVENT(YRKEVT_DEVICE_SELECTED, YRKEvent);

const char* const YRK_STATUS_NOCHANGE = "$$nochange$$";

YRKEvent::YRKEvent(wxEventType type, int id) : wxEvent(id, type)
{
}

// The text is cloned so that the queued copy shares no string buffer with the event the sender
// refills.
YRKEvent::YRKEvent(const YRKEvent& other)
    : wxEvent(other), m_value(other.m_value), m_text(other.m_text.Clone()),
      m_device(other.m_device), m_threadId(other.m_threadId), m_userValue(other.m_userValue)
{
}

YRKEventSender::YRKEventSender(wxEvtHandler* target) : m_target(target)
{
}

// Later posts go to the new target, or nowhere for nullptr; events already queued to the old one
// stay there.
int YRKEventSender::SetHandler(wxEvtHandler* target)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_target = target;
    return 0;
}

wxEvtHandler* YRKEventSender::GetHandler() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_target;
}

// The caller must hold m_lock. The event is reused, so type, value, text and both numbers are set
// anew for each post. The handler takes ownership of the clone. It is queued under the lock, which
// is not recursive, so the target's QueueEvent must not post through this sender.
int YRKEventSender::PostLocked(int value, const wxString& text, wxEventType type, int threadId,
                               int userValue)
{
    if (!m_target)
        return -1;
    m_event.SetEventType(type);
    m_event.SetValue(value);
    m_event.SetText(text);
    m_event.SetThreadId(threadId);
    m_event.SetUserValue(userValue);
    wxQueueEvent(m_target, m_event.Clone());
    return 0;
}

void YRKEventSender::ClearValidFlag()
{
    m_event.GetDeviceData().SetIdn(wxString());
}

// Leaves the identity alone: the event carries whatever the previous post left in it.
int YRKEventSender::Post(int value, const wxString& text, wxEventType type, int threadId,
                         int userValue)
{
    std::lock_guard<std::mutex> hold(m_lock);
    return PostLocked(value, text, type, threadId, userValue);
}

int YRKEventSender::PostStatus(int value, const wxString& text, int threadId, int userValue)
{
    std::lock_guard<std::mutex> hold(m_lock);
    ClearValidFlag();
    return PostLocked(value, text, YRKEVT_STATUS, threadId, userValue);
}

int YRKEventSender::PostDeviceFound(int value, const wxString& text, const DeviceData& device,
                                    int threadId, int userValue)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_event.SetDeviceData(device);
    return PostLocked(value, text, YRKEVT_DEVICE_FOUND, threadId, userValue);
}

int YRKEventSender::PostSearchDone(int value, const wxString& text, int threadId, int userValue)
{
    std::lock_guard<std::mutex> hold(m_lock);
    ClearValidFlag();
    return PostLocked(value, text, YRKEVT_SEARCH_DONE, threadId, userValue);
}

int YRKEventSender::PostMessage(int value, const wxString& text, int threadId, int userValue)
{
    std::lock_guard<std::mutex> hold(m_lock);
    ClearValidFlag();
    return PostLocked(value, text, YRKEVT_MESSAGE, threadId, userValue);
}

} // namespace yrk
