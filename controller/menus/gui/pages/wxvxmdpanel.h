// The content of one menu page: it owns the read description (and with it the element
// handlers, which every control event is resolved through) and turns each committed control
// value into a command, handed to the page in a wxActionEvent. A value that cannot be sent as it
// stands turns its control red and is logged instead.
#pragma once

#include "controller/menus/core/vxmdcommand.h"
#include "controller/menus/core/vxmdesc.h"
#include "controller/menus/gui/controls/vxmdbuilder.h"

#include <wx/panel.h>

#include <memory>
#include <string>

namespace yrk
{

class wxVXMDPanel : public wxPanel, public VXMDControlSink
{
public:
    explicit wxVXMDPanel(wxWindow* parent);
    ~wxVXMDPanel() override;

    // Reads and builds the description (8-bit text, double quotes already removed); false when
    // the panel has one already or reading or building failed. Every message is logged as an
    // error, innermost first.
    bool Build(const std::string& description);

    void OnControlEvent(wxCommandEvent& event);
    // Fills the template (the event's client object) with the value (the event's text) and
    // posts the command to the page.
    virtual void PostCommand(wxCommandEvent& event);

    const VXMDesc* GetDesc() const { return m_desc.get(); }
    // The messages of the reading and building, as logged.
    const VXMDMessages& GetMessages() const { return m_messages; }

    void ConnectControl(wxWindow* parent, wxWindowID id, wxEventType type) override;

    // Marks the control red and logs why its value was not sent.
    static void Refuse(wxWindow* control, VXMDRefusal refusal);

private:
    void Log(const VXMDMessages& messages);

    std::unique_ptr<VXMDesc> m_desc;
    VXMDMessages m_messages;
};

// Text as the instrument's 8-bit characters; false when a character has no such form.
bool ToInstrumentText(const wxString& text, std::string& out);

} // namespace yrk
