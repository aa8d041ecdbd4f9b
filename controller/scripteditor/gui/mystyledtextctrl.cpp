#include "controller/scripteditor/gui/mystyledtextctrl.h"

#include "controller/scripteditor/core/scripttoken.h"

namespace yrk
{

MyStyledTextCtrl::MyStyledTextCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name)
    : wxStyledTextCtrl(parent, id, pos, size, style, name)
{
    // Bound here, the filter runs before the control's own character handler.
    Bind(wxEVT_CHAR, &MyStyledTextCtrl::OnChar, this);
}

void MyStyledTextCtrl::OnChar(wxKeyEvent& event)
{
    const int code = event.GetUnicodeKey();
    // Control characters and shortcuts are the control's business. Ctrl and Alt together are
    // AltGr, which types characters: those are filtered like any other.
    const bool shortcut = event.ControlDown() != event.AltDown();
    if (code == WXK_NONE || code < 32 || shortcut)
    {
        event.Skip();
        return;
    }
    if (IsScriptCharacter(code))
        event.Skip();
}

} // namespace yrk
