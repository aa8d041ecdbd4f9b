/*
 * Each key press is classified by its code, updates the entry's modified flag, then recolours the
 * entry and queues an event to its parent. The handlers see a key before the native control has
 * applied it, so skipping the event is what lets the key take effect. The plain entry passes on
 * every key, while the bounded one drops some and corrects its number on commit.
 */
#include "controller/menus/gui/controls/vxmtextctrl.h"

#include "controller/menus/core/vxmdcommand.h"
#include "controller/menus/gui/controls/vxmremoteevent.h"
#include "src/common/jvcommon.h"

namespace yrk
{

void VxmShowColour(wxWindow& control, const wxColour& colour)
{
    control.SetBackgroundColour(colour);
    // A multi-line entry gives its background to each letter typed as well (the toolkit's
    // default style), and the letter keeps it: letters typed while modified stayed yellow on
    // the entry turned white. The whole text takes the colour of the state.
    if (auto* text = wxDynamicCast(&control, wxTextCtrl); text && text->IsMultiLine())
        text->SetStyle(0, text->GetLastPosition(), wxTextAttr(wxNullColour, colour));
    control.Refresh();
}

// The event is queued, so the parent sees it only after the current key has been handled, and
// wxQueueEvent takes ownership of it. An entry without a parent only changes colour.
void VxmShowModified(wxTextCtrl& control, bool modified)
{
    VxmShowColour(control, modified ? vxmcolours::Modified() : vxmcolours::Committed());
    if (wxWindow* parent = control.GetParent())
        wxQueueEvent(parent, new VXMRemoteEvent(modified ? VXMEVT_REMOTE_MODIFIED
                                                         : VXMEVT_REMOTE_COMMITTED));
}

wxVxmTextCtrl::wxVxmTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value,
                             const wxPoint& pos, const wxSize& size, long style,
                             const wxValidator& validator, const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style, validator, name)
{
    Bind(wxEVT_CHAR, &wxVxmTextCtrl::OnChar, this);
}

void wxVxmTextCtrl::OnChar(wxKeyEvent& event)
{
    switch (ClassifyTextKey(event.GetKeyCode()))
    {
    case VXMDKeyAction::Commit:
        m_modified = false;
        break;
    case VXMDKeyAction::Keep:
        break;
    default:
        m_modified = true;
        break;
    }
    // Runs for Keep keys too, so these announce the unchanged state again.
    ShowModified(m_modified);
    event.Skip();
}

wxVxmBoundedTextCtrl::wxVxmBoundedTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value,
                                           int32_t min, int32_t max, const wxPoint& pos,
                                           const wxSize& size, long style,
                                           const wxValidator& validator, const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style, validator, name), m_min(min), m_max(max)
{
    Bind(wxEVT_CHAR, &wxVxmBoundedTextCtrl::OnChar, this);
}

void wxVxmBoundedTextCtrl::OnChar(wxKeyEvent& event)
{
    switch (ClassifyBoundedKey(event.GetKeyCode()))
    {
    case VXMDKeyAction::Edit:
        m_modified = true;
        ShowModified(true);
        event.Skip();
        break;
    case VXMDKeyAction::Commit:
        // Clamping comes before the event is skipped, so whoever handles Enter next already reads
        // the corrected number.
        Clamp();
        m_modified = false;
        ShowModified(false);
        event.Skip();
        break;
    case VXMDKeyAction::Keep:
        event.Skip();
        break;
    // Without Skip the key never reaches the native control, and the text, flag and colour stay as
    // they were.
    case VXMDKeyAction::Swallow:
        break;
    }
}

// Writes back only when ClampBoundedText reports true. ChangeValue, unlike SetValue, raises no
// text event.
void wxVxmBoundedTextCtrl::Clamp()
{
    std::string text = ToLatin1(GetValue());
    if (ClampBoundedText(text, m_min, m_max))
        ChangeValue(FromLatin1(text));
}

} // namespace yrk
