// The framework's events: how the plug-in application tells its window about packets, and how the
// controller's threads tell its main window about packets, log lines, the end of an acquisition and
// watchdog findings. Event types are process-wide values; they never cross process boundaries.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "src/common/jvcommon.h"

namespace tinyxml2
{
class XMLDocument;
}

namespace yrk
{

class JVPluginRecord;

// Every handler is connected by event type alone; the id only carries what a poster puts there
// (the plug-in's serial for a plug-in message).
class JVEvent : public wxEvent
{
public:
    explicit JVEvent(wxEventType type = wxEVT_NULL);
    JVEvent(const JVEvent& other);
    JVEvent& operator=(const JVEvent&) = delete;

    // A copy on the heap for queuing: lists are copied element by element, texts deeply (the
    // clone is handed to another thread); what the extra word points to is shared.
    wxEvent* Clone() const override { return new JVEvent(*this); }

    int GetInt() const { return m_int; }
    void SetInt(int value) { m_int = value; }
    const wxString& GetString() const { return m_string; }
    void SetString(const wxString& text) { m_string = text; }
    // The controller puts a received packet here.
    void* GetExtra() const { return m_extra; }
    void SetExtra(void* extra) { m_extra = extra; }
    const std::vector<JVRq>& GetRqList() const { return m_rqList; }
    std::vector<JVRq>& GetRqList() { return m_rqList; }
    void SetRqList(const std::vector<JVRq>& list) { m_rqList = list; }

private:
    int m_int = 0;
    wxString m_string;
    void* m_extra = nullptr;
    std::vector<JVRq> m_rqList;

    wxDECLARE_DYNAMIC_CLASS(JVEvent);
};

// Carries an XML document owned by the poster; the clone points to the same document.
class JVLoadSaveEvent : public JVEvent
{
public:
    explicit JVLoadSaveEvent(wxEventType type = wxEVT_NULL) : JVEvent(type) {}
    JVLoadSaveEvent(const JVLoadSaveEvent& other) = default;

    wxEvent* Clone() const override { return new JVLoadSaveEvent(*this); }

    tinyxml2::XMLDocument* GetXml() const { return m_xml; }
    void SetXml(tinyxml2::XMLDocument* xml) { m_xml = xml; }

private:
    tinyxml2::XMLDocument* m_xml = nullptr;

    wxDECLARE_DYNAMIC_CLASS(JVLoadSaveEvent);
};

// The inherited list is the plug-in's complete request list after the change; the change list
// holds the added requests (code 11) or the removal pairs (code 12).
class JVRqListChangeEvent : public JVEvent
{
public:
    explicit JVRqListChangeEvent(wxEventType type = wxEVT_NULL) : JVEvent(type) {}
    JVRqListChangeEvent(const JVRqListChangeEvent& other) = default;

    wxEvent* Clone() const override { return new JVRqListChangeEvent(*this); }

    const std::vector<JVRq>& GetChangeList() const { return m_changeList; }
    void SetChangeList(const std::vector<JVRq>& list) { m_changeList = list; }
    bool GetFlag() const { return m_flag; }
    void SetFlag(bool flag) { m_flag = flag; }

private:
    std::vector<JVRq> m_changeList;
    bool m_flag = false;

    wxDECLARE_DYNAMIC_CLASS(JVRqListChangeEvent);
};

// One kind of acknowledgement the controller waits for, and who still owes it.
struct JVAckWaitingInfo
{
    int m_kind = 0;          // 1 stop, 2 close, 4 configuration
    int64_t m_waitStart = 0; // when the wait began, in seconds
    int m_waitCount = 0;     // the state's count for that wait
    // Who owes it: each record with its serial number, in the same order. The watchdog thread
    // works with the serials only; a record may be freed (and its address reused) before the
    // list comes back to the GUI thread.
    std::vector<JVPluginRecord*> m_records;
    std::vector<int> m_serials;

    void AddRecord(JVPluginRecord* record, int serial)
    {
        m_records.push_back(record);
        m_serials.push_back(serial);
    }
};

// The watchdog's events (controller only). For JVEVT_WATCHDOG_POLL the event keeps the poster's
// list, which the handler fills; for every other type it holds a copy of its own, so a report is
// not changed by what the poster does with its list afterwards.
class JVWatchdogEvent : public JVEvent
{
public:
    JVWatchdogEvent(wxEventType type, std::vector<JVAckWaitingInfo>* list);
    JVWatchdogEvent(const JVWatchdogEvent& other) = default;

    wxEvent* Clone() const override { return new JVWatchdogEvent(*this); }

    std::vector<JVAckWaitingInfo>* GetAckList();
    // Set by the handler when it has finished with the list; the watchdog thread waits on it.
    std::atomic<bool>* GetDoneFlag() const { return m_doneFlag; }
    void SetDoneFlag(std::atomic<bool>* flag) { m_doneFlag = flag; }

private:
    std::atomic<bool>* m_doneFlag = nullptr;
    std::vector<JVAckWaitingInfo>* m_keptList = nullptr;
    std::vector<JVAckWaitingInfo> m_ownList;
};

// Plug-in application to its window, processed at once.
wxDECLARE_EVENT(JVEVT_MODE_CHANGED, JVEvent);
wxDECLARE_EVENT(JVEVT_REGISTERED, JVEvent);
wxDECLARE_EVENT(JVEVT_CLOSE, JVEvent);
wxDECLARE_EVENT(JVEVT_STARTED, JVEvent);
wxDECLARE_EVENT(JVEVT_STOPPED, JVEvent);
wxDECLARE_EVENT(JVEVT_REQUESTS_ADDED, JVRqListChangeEvent);
wxDECLARE_EVENT(JVEVT_REQUESTS_REMOVED, JVRqListChangeEvent);
wxDECLARE_EVENT(JVEVT_SAVE_CONFIG, JVLoadSaveEvent);
wxDECLARE_EVENT(JVEVT_LOAD_CONFIG, JVLoadSaveEvent);
// Controller: log lines (int = level, text = message; from a fetch thread id = its acquisition's
// number), its windows' own notices, packets from a plug-in's thread (id = serial, extra = the
// packet), the end of fetching (int = the acquisition's number), the watchdog.
wxDECLARE_EVENT(JVEVT_LOG, JVEvent);
wxDECLARE_EVENT(JVEVT_BUBBLE_EXPIRED, JVEvent);
wxDECLARE_EVENT(JVEVT_RELAYOUT, JVEvent);
wxDECLARE_EVENT(JVEVT_PLUGIN_MESSAGE, JVEvent);
wxDECLARE_EVENT(JVEVT_FETCH_END, JVEvent);
wxDECLARE_EVENT(JVEVT_WATCHDOG_POLL, JVWatchdogEvent);
wxDECLARE_EVENT(JVEVT_PLUGIN_NOT_RESPONDING, JVWatchdogEvent);
wxDECLARE_EVENT(JVEVT_CONFIGURE_DEVICE, JVEvent);
wxDECLARE_EVENT(JVEVT_RECONNECT, JVEvent);
wxDECLARE_EVENT(JVEVT_SHOW_DEVICE_INFO, JVEvent);

} // namespace yrk
