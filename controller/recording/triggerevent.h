// The event by which a firing trigger reports to the window that owns the trigger list. Its type
// tells the action; it carries nothing else.
#pragma once

#include <wx/event.h>

namespace yrk
{

class TriggerEvent : public wxEvent
{
public:
    explicit TriggerEvent(wxEventType type = wxEVT_NULL) : wxEvent(0, type) {}
    TriggerEvent(const TriggerEvent&) = default;

    // Events posted from the fetch thread are queued as clones.
    wxEvent* Clone() const override { return new TriggerEvent(*this); }

private:
    wxDECLARE_DYNAMIC_CLASS(TriggerEvent);
};

wxDECLARE_EVENT(JVEVT_TRIGGER_RECORD_START, TriggerEvent);
wxDECLARE_EVENT(JVEVT_TRIGGER_RECORD_STOP, TriggerEvent);
wxDECLARE_EVENT(JVEVT_TRIGGER_FETCH_SAMPLING, TriggerEvent);
// Drawn with the others; no action posts it, the owner routes it to the same handler.
wxDECLARE_EVENT(JVEVT_TRIGGER_NO_ACTION, TriggerEvent);

// The event type posted for an action, or wxEVT_NULL when the action posts nothing.
wxEventType TriggerEventTypeFor(int action);

} // namespace yrk
