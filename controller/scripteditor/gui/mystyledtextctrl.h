// The script text control: the library's styled text control with a filter on typed
// characters. Keys the control handles before the character stage (Enter, Tab, Backspace,
// arrows, shortcuts) act as usual; pasted text and text from files are not filtered here.
#pragma once

#include <wx/stc/stc.h>

namespace yrk
{

class MyStyledTextCtrl : public wxStyledTextCtrl
{
public:
    MyStyledTextCtrl(wxWindow* parent, wxWindowID id = wxID_ANY,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = 0, const wxString& name = "stcwindow");

    void OnChar(wxKeyEvent& event);
};

} // namespace yrk
