/*
 * Defines the trigger event types and translates a trigger action into the type to post.
 */
#include "controller/recording/triggerevent.h"

#include "controller/recording/recordingtrigger.h"

namespace yrk
{

// Lets wxWidgets create the event by class name, which needs the default constructor that the
// defaulted type argument provides.
wxIMPLEMENT_DYNAMIC_CLASS(TriggerEvent, wxEvent);

wxDEFINE_EVENT(JVEVT_TRIGGER_RECORD_START, TriggerEvent);
wxDEFINE_EVENT(JVEVT_TRIGGER_RECORD_STOP, TriggerEvent);
wxDEFINE_EVENT(JVEVT_TRIGGER_FETCH_SAMPLING, TriggerEvent);
wxDEFINE_EVENT(JVEVT_TRIGGER_NO_ACTION, TriggerEvent);

wxEventType TriggerEventTypeFor(int action)
{
    switch (action)
    {
    case TRIGGER_RECORD_START:
        return JVEVT_TRIGGER_RECORD_START;
    case TRIGGER_RECORD_STOP:
        return JVEVT_TRIGGER_RECORD_STOP;
    case TRIGGER_FETCH_SAMPLING:
        return JVEVT_TRIGGER_FETCH_SAMPLING;
    default:
        // Callers must test for this value before posting; JVEVT_TRIGGER_NO_ACTION is not returned
        // for any action.
        return wxEVT_NULL;
    }
}

} // namespace yrk
