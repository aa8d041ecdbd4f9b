/*
 * Defines the two event types and lets each unhandled event climb through every parent window.
 */
#include "controller/menus/gui/controls/vxmremoteevent.h"

namespace yrk
{

wxDEFINE_EVENT(VXMEVT_REMOTE_MODIFIED, VXMRemoteEvent);
wxDEFINE_EVENT(VXMEVT_REMOTE_COMMITTED, VXMRemoteEvent);

VXMRemoteEvent::VXMRemoteEvent(wxEventType type, int id) : wxEvent(id, type)
{
    m_propagationLevel = wxEVENT_PROPAGATE_MAX;
}

} // namespace yrk
