// The event by which a menu edit control says that its text now differs from what the
// instrument holds (modified) or was just sent (committed). It travels up through every parent
// window until one handles it: the configuration plug-in turns it into a hint.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

namespace yrk
{

class VXMRemoteEvent : public wxEvent
{
public:
    explicit VXMRemoteEvent(wxEventType type = wxEVT_NULL, int id = 0);
    wxEvent* Clone() const override { return new VXMRemoteEvent(*this); }

    int GetInt() const { return m_int; }
    void SetInt(int value) { m_int = value; }
    const wxString& GetString() const { return m_text; }
    void SetString(const wxString& text) { m_text = text; }
    long GetExtraLong() const { return m_extra; }
    void SetExtraLong(long value) { m_extra = value; }

private:
    int m_int = 0;
    wxString m_text;
    long m_extra = 0;
};

wxDECLARE_EVENT(VXMEVT_REMOTE_MODIFIED, VXMRemoteEvent);
wxDECLARE_EVENT(VXMEVT_REMOTE_COMMITTED, VXMRemoteEvent);

} // namespace yrk
