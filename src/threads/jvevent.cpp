/*
 * Defines the event type values that posters and handlers share, and the copying that lets an
 * event be queued for another thread. A watchdog event picks its list by type, once when it is
 * built and again when the list is fetched.
 */
#include "src/threads/jvevent.h"

namespace yrk
{

wxIMPLEMENT_DYNAMIC_CLASS(JVEvent, wxEvent);
wxIMPLEMENT_DYNAMIC_CLASS(JVLoadSaveEvent, JVEvent);
wxIMPLEMENT_DYNAMIC_CLASS(JVRqListChangeEvent, JVEvent);

wxDEFINE_EVENT(JVEVT_MODE_CHANGED, JVEvent);
wxDEFINE_EVENT(JVEVT_REGISTERED, JVEvent);
wxDEFINE_EVENT(JVEVT_CLOSE, JVEvent);
wxDEFINE_EVENT(JVEVT_STARTED, JVEvent);
wxDEFINE_EVENT(JVEVT_STOPPED, JVEvent);
wxDEFINE_EVENT(JVEVT_REQUESTS_ADDED, JVRqListChangeEvent);
wxDEFINE_EVENT(JVEVT_REQUESTS_REMOVED, JVRqListChangeEvent);
wxDEFINE_EVENT(JVEVT_SAVE_CONFIG, JVLoadSaveEvent);
wxDEFINE_EVENT(JVEVT_LOAD_CONFIG, JVLoadSaveEvent);
wxDEFINE_EVENT(JVEVT_LOG, JVEvent);
wxDEFINE_EVENT(JVEVT_BUBBLE_EXPIRED, JVEvent);
wxDEFINE_EVENT(JVEVT_RELAYOUT, JVEvent);
wxDEFINE_EVENT(JVEVT_PLUGIN_MESSAGE, JVEvent);
wxDEFINE_EVENT(JVEVT_FETCH_END, JVEvent);
wxDEFINE_EVENT(JVEVT_WATCHDOG_POLL, JVWatchdogEvent);
wxDEFINE_EVENT(JVEVT_PLUGIN_NOT_RESPONDING, JVWatchdogEvent);
wxDEFINE_EVENT(JVEVT_CONFIGURE_DEVICE, JVEvent);
wxDEFINE_EVENT(JVEVT_RECONNECT, JVEvent);
wxDEFINE_EVENT(JVEVT_SHOW_DEVICE_INFO, JVEvent);

JVEvent::JVEvent(wxEventType type) : wxEvent(0, type)
{
    SetEventObject(nullptr);
}

JVEvent::JVEvent(const JVEvent& other)
    : wxEvent(other), m_int(other.m_int),
      // A deep copy: the clone may be handled in another thread than the original.
      m_string(other.m_string.Clone()), m_extra(other.m_extra), m_rqList(other.m_rqList)
{
}

JVWatchdogEvent::JVWatchdogEvent(wxEventType type, std::vector<JVAckWaitingInfo>* list)
    : JVEvent(type)
{
    // The types are variables set at start-up, so they are compared, not switched on. A null list
    // leaves a poll with null and other types with an empty list.
    if (type == JVEVT_WATCHDOG_POLL)
        m_keptList = list;
    else if (list)
        m_ownList = *list;
}

std::vector<JVAckWaitingInfo>* JVWatchdogEvent::GetAckList()
{
    // A poll and its clones all return the poster's list, which must outlive them; otherwise the
    // pointer is valid only as long as this event.
    return GetEventType() == JVEVT_WATCHDOG_POLL ? m_keptList : &m_ownList;
}

} // namespace yrk
