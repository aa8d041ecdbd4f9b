#include "controller/menus/gui/controls/wxactionevent.h"

#include "src/common/jvcommon.h"

namespace yrk
{

wxDEFINE_EVENT(wxEVT_VXM_ACTION, wxActionEvent);

wxActionEvent::wxActionEvent(int id, wxWindow* source, const std::string& command)
    : wxEvent(id, wxEVT_VXM_ACTION), m_command(command), m_source(source)
{
    // The raw source pointer of the event stays empty on purpose: only the weak one is read.
}

wxString wxActionEvent::GetString() const
{
    return FromLatin1(m_command);
}

void wxActionEvent::SetString(const wxString& text)
{
    m_command = ToLatin1(text);
}

} // namespace yrk
