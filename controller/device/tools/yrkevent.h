// How the device tools' worker threads report to a window: one event class with a number, a
// text and an identity, its event types, and the sender that fills one event and queues copies
// of it to a target handler. Nothing here touches a window; the handlers run in the GUI thread.
#pragma once

#include "controller/device/link/devicedata.h"

#include <wx/event.h>
#include <wx/string.h>

#include <mutex>

namespace yrk
{

class YRKEvent : public wxEvent
{
public:
    explicit YRKEvent(wxEventType type = wxEVT_NULL, int id = 0);
    YRKEvent(const YRKEvent& other);
    YRKEvent& operator=(const YRKEvent&) = delete;

    // The queue hands the clone to the GUI thread: every text is copied deeply.
    wxEvent* Clone() const override { return new YRKEvent(*this); }

    int GetValue() const { return m_value; }
    void SetValue(int value) { m_value = value; }
    const wxString& GetText() const { return m_text; }
    void SetText(const wxString& text) { m_text = text.Clone(); }
    const DeviceData& GetDeviceData() const { return m_device; }
    DeviceData& GetDeviceData() { return m_device; }
    void SetDeviceData(const DeviceData& device) { m_device = device; }
    int GetThreadId() const { return m_threadId; }
    void SetThreadId(int id) { m_threadId = id; }
    int GetUserValue() const { return m_userValue; }
    void SetUserValue(int value) { m_userValue = value; }

private:
    int m_value = 0;
    wxString m_text;
    DeviceData m_device;
    int m_threadId = 0;
    int m_userValue = 0;

    wxDECLARE_DYNAMIC_CLASS(YRKEvent);
};

// A status text that leaves the shown text as it is and only advances the progress.
extern const char* const YRK_STATUS_NOCHANGE;

wxDECLARE_EVENT(YRKEVT_THREAD_START, YRKEvent);
wxDECLARE_EVENT(YRKEVT_THREAD_EXIT, YRKEvent);
wxDECLARE_EVENT(YRKEVT_STATUS, YRKEvent);
wxDECLARE_EVENT(YRKEVT_DEVICE_FOUND, YRKEvent);
wxDECLARE_EVENT(YRKEVT_SEARCH_DONE, YRKEvent);
wxDECLARE_EVENT(YRKEVT_MESSAGE, YRKEvent);
wxDECLARE_EVENT(YRKEVT_DEVICE_SELECTED, YRKEvent);

// Fills its one event and queues a copy to the target for every post. Several threads may post
// through one sender at once (the device search shares it with its probes): filling and queuing
// are one step under the sender's lock. The target is not owned.
class YRKEventSender
{
public:
    explicit YRKEventSender(wxEvtHandler* target = nullptr);
    YRKEventSender(const YRKEventSender&) = delete;
    YRKEventSender& operator=(const YRKEventSender&) = delete;

    int SetHandler(wxEvtHandler* target);
    wxEvtHandler* GetHandler() const;

    // -1 without a target (nothing is queued), else 0.
    int Post(int value, const wxString& text, wxEventType type, int threadId = 0,
             int userValue = 0);
    int PostStatus(int value, const wxString& text, int threadId = 0, int userValue = 0);
    int PostDeviceFound(int value, const wxString& text, const DeviceData& device, int threadId = 0,
                        int userValue = 0);
    int PostSearchDone(int value, const wxString& text, int threadId = 0, int userValue = 0);
    // Severity: 1 or more a message, 0 a warning, negative an error.
    int PostMessage(int value, const wxString& text, int threadId = 0, int userValue = 0);

private:
    int PostLocked(int value, const wxString& text, wxEventType type, int threadId, int userValue);
    // Status, search-done and message events are about no instrument: the identity's valid
    // flag is cleared, its other fields stay as the last post left them.
    void ClearValidFlag();

    mutable std::mutex m_lock;
    wxEvtHandler* m_target;
    YRKEvent m_event;
};

} // namespace yrk
