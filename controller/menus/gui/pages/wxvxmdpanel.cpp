/*
 * Builds a page's controls from a description and turns their events into instrument commands.
 * After a successful parse the description stays in m_desc, because each event is traced back to
 * its element by window identifier. OnControlEvent takes the value and template for that element,
 * and PostCommand joins them and queues the result to the page. A value refused on the way is
 * reported through Refuse and not sent.
 */
#include "controller/menus/gui/pages/wxvxmdpanel.h"

#include "controller/menus/gui/controls/vxmtextctrl.h"
#include "controller/menus/gui/controls/wxactionevent.h"
#include "src/common/jvcommon.h"

#include <wx/clntdata.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/textctrl.h>

namespace yrk
{

// Each character up to 255 becomes one byte: "é" (233) fits, while "€" (8364) makes it return
// false. On failure out still holds the characters before the offending one.
bool ToInstrumentText(const wxString& text, std::string& out)
{
    out.clear();
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar::value_type code = (*it).GetValue();
        if (code > 255)
            return false;
        out.push_back(char(static_cast<unsigned char>(code)));
    }
    return true;
}

wxVXMDPanel::wxVXMDPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel")
{
}

wxVXMDPanel::~wxVXMDPanel()
{
    // The controls go before the handlers their events are resolved through.
    DestroyChildren();
}

void wxVXMDPanel::Log(const VXMDMessages& messages)
{
    // Passed through "%s" so that a percent sign in a message is not read as a format.
    for (const std::string& message : messages)
        wxLogError("%s", FromLatin1(message));
}

// Works once: after a successful parse a second call returns false, while a failed parse clears
// m_desc and leaves the way open for another try.
bool wxVXMDPanel::Build(const std::string& description)
{
    if (m_desc)
        return false;
    m_desc = std::make_unique<VXMDesc>();
    if (!m_desc->Parse(description))
    {
        // Copied before the reset, which destroys the description's own list.
        m_messages = m_desc->GetMessages();
        Log(m_messages);
        m_desc.reset();
        return false;
    }
    VXMDControlBuilder builder(*m_desc, this);
    // If this fails m_desc is kept, since controls already made may still raise events.
    const bool built = builder.BuildPage(this);
    m_messages = m_desc->GetMessages();
    Log(m_messages);
    return built;
}

void wxVXMDPanel::ConnectControl(wxWindow* parent, wxWindowID id, wxEventType type)
{
    // The type is known only at run time, so wxEventTypeTag tells Bind which event class the
    // handler takes.
    parent->Bind(wxEventTypeTag<wxCommandEvent>(type), &wxVXMDPanel::OnControlEvent, this, id);
}

void wxVXMDPanel::Refuse(wxWindow* control, VXMDRefusal refusal)
{
    wxString why;
    switch (refusal)
    {
    case VXMDRefusal::LineEnd:
        why = _("a line end cannot stand in this command");
        break;
    case VXMDRefusal::Separator:
        why = _("a \";\" would start a second command");
        break;
    case VXMDRefusal::DoubleQuote:
        why = _("a double quote cannot stand in a command value");
        break;
    case VXMDRefusal::Control:
        why = _("a zero byte cannot stand in a command");
        break;
    case VXMDRefusal::DateParts:
        why = _("a date needs three parts separated by \".\"");
        break;
    default:
        why = _("it holds a character the VXM cannot take");
        break;
    }
    if (control)
        VxmShowColour(*control, vxmcolours::Refused());
    wxLogWarning(_("The value was not sent to the VXM: %s."), why);
}

void wxVXMDPanel::OnControlEvent(wxCommandEvent& event)
{
    if (!m_desc)
        return;
    // Undoes the builder's numbering: with its base of 20000, window 20007 leads to element 7.
    const VXMDHandler* element = m_desc->FindHandler(event.GetId() - vxmd::kWindowIdBase);
    if (!element)
        return;
    auto* control = wxDynamicCast(event.GetEventObject(), wxWindow);
    VXMDControlValue value;
    value.selection = event.GetSelection();
    value.integer = event.GetInt();
    if (!ToInstrumentText(event.GetString(), value.text))
    {
        Refuse(control, VXMDRefusal::NotLatin1);
        return;
    }
    const VXMDCommandParts parts = TakeCommandParts(*element, value);
    if (parts.outcome == VXMDCommandParts::Refused)
        Refuse(control, parts.refusal);
    // An outcome that is neither Ready nor Refused ends here without a message.
    if (parts.outcome != VXMDCommandParts::Ready)
        return;
    // A SPIN shows the number it sends.
    if (element->GetKind() == VXMD_SPIN && parts.value != value.text)
        if (auto* text = wxDynamicCast(control, wxTextCtrl))
            text->ChangeValue(FromLatin1(parts.value));

    event.SetString(FromLatin1(parts.value));
    // This object lives on the stack and the event does not own it. PostCommand reads it before
    // returning, and the former pointer is put back so the event never keeps one to a dead object.
    wxStringClientData templ(FromLatin1(parts.templ));
    wxClientData* former = event.GetClientObject();
    event.SetClientObject(&templ);
    PostCommand(event);
    event.SetClientObject(former);
}

// Expects the value in the event's string and the template in its client object; without a
// template it refuses.
void wxVXMDPanel::PostCommand(wxCommandEvent& event)
{
    auto* templData = dynamic_cast<wxStringClientData*>(event.GetClientObject());
    auto* control = wxDynamicCast(event.GetEventObject(), wxWindow);
    std::string templ, value;
    if (!templData || !ToInstrumentText(templData->GetData(), templ) ||
        !ToInstrumentText(event.GetString(), value))
    {
        Refuse(control, VXMDRefusal::NotLatin1);
        return;
    }
    const VXMDCommandText command = ExpandTemplate(templ, value);
    if (!command.ok)
    {
        Refuse(control, command.refusal);
        return;
    }
    // Queued rather than handled at once, so a rebuild that deletes this control cannot happen
    // inside the control's own event.
    if (wxWindow* page = GetParent())
        wxQueueEvent(page, new wxActionEvent(0, control, command.command));
}

} // namespace yrk
