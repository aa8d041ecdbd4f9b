// The main window's status bar: its log button (command 1018) always covers field 0; field 1
// carries the device search's progress, field 2 the mode, field 3 the clock.
#pragma once

#include <wx/statusbr.h>

class wxButton;

namespace yrk
{

class JVStatBar : public wxStatusBar
{
public:
    explicit JVStatBar(wxWindow* mainWindow);
    wxButton* GetLogButton() const { return m_button; }
    // Puts the button on field 0 (also done at every resize).
    void PlaceButton();

private:
    void OnSize(wxSizeEvent& event);

    wxButton* m_button;
};

} // namespace yrk
