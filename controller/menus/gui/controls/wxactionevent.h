// A command a menu page is to send, or has sent: the command text and the control it came
// from. The control is held by a weak reference: a page rebuilt while the event waits in the
// queue frees its controls, and the event then names none.
#pragma once

#include <wx/event.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <string>

namespace yrk
{

class wxActionEvent : public wxEvent
{
public:
    explicit wxActionEvent(int id = 0, wxWindow* source = nullptr, const std::string& command = {});
    wxEvent* Clone() const override { return new wxActionEvent(*this); }

    // The command as 8-bit text (the instrument's characters).
    const std::string& GetCommand() const { return m_command; }
    void SetCommand(const std::string& command) { m_command = command; }
    wxString GetString() const;
    void SetString(const wxString& text);

    // The control that sent the value; nullptr once it is gone.
    wxWindow* GetSourceWindow() const { return m_source.get(); }

private:
    std::string m_command;
    wxWeakRef<wxWindow> m_source;
};

wxDECLARE_EVENT(wxEVT_VXM_ACTION, wxActionEvent);

} // namespace yrk
