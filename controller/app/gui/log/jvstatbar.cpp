/*
 * Lays a button over the status bar's first field and fits it to that field again at each resize.
 */
#include "controller/app/gui/log/jvstatbar.h"

#include <wx/button.h>
#include <wx/intl.h>

#include "controller/app/core/commands/jvcommands.h"

namespace yrk
{

JVStatBar::JVStatBar(wxWindow* mainWindow)
    : wxStatusBar(mainWindow, wxID_ANY, wxSTB_DEFAULT_STYLE, "statusBar")
{
    // No handler here takes the click, so its command event propagates up to the main window.
    m_button = new wxButton(this, ID_SHOW_LOG, _("Show log messages"), wxDefaultPosition,
                            wxDefaultSize, 0, wxDefaultValidator, "button");
    Bind(wxEVT_SIZE, &JVStatBar::OnSize, this);
}

void JVStatBar::PlaceButton()
{
    wxRect rect;
    if (GetFieldsCount() > 0 && GetFieldRect(0, rect))
    {
        m_button->SetSize(rect);
    }
}

void JVStatBar::OnSize(wxSizeEvent& event)
{
    PlaceButton();
    // Lets the base class handle the resize too.
    event.Skip();
}

} // namespace yrk
