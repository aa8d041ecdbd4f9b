/*
 * Lays out the main window's client area: a device panel of fixed height above an expander that
 * takes the remaining height and holds the plug-in panel. Showing or hiding the plug-ins only
 * switches the expander; the panels stay as the constructor built them.
 */
#include "controller/app/gui/jvclientarea.h"

#include <wx/sizer.h>

#include "controller/app/core/jvcommands.h"
#include "controller/app/gui/jvctrl.h"
#include "controller/app/gui/jvexpander.h"
#include "controller/app/gui/jvmessagebox.h"

namespace yrk
{

JVClientArea::JVClientArea(JVCtrl* mainWindow)
    : wxPanel(mainWindow, wxID_ANY, wxDefaultPosition, wxDefaultSize,
              wxBORDER_NONE | wxTAB_TRAVERSAL, "panel"),
      m_main(mainWindow)
{
    auto* box = new wxBoxSizer(wxVERTICAL);
    m_devicePanel = new wxPanel(this, ID_DEVICE_PANEL, wxDefaultPosition, wxSize(-1, 84),
                                wxTAB_TRAVERSAL, "devicepanel");
    m_devicePanel->SetBackgroundColour(wxColour(113, 154, 214));
    box->Add(m_devicePanel, 0, wxEXPAND);
    m_expander = new JVExpander(this);
    // The expander is this panel's parent window, so it has to be created first.
    m_pluginPanel = new wxPanel(m_expander, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL, wxString());
    m_pluginPanel->SetMinSize(wxSize(-1, 520));
    m_expander->SetPanel(m_pluginPanel);
    box->Add(m_expander, 1, wxEXPAND);
    SetSizer(box);
    Layout();
}

// Nothing to delete: wxWidgets destroys the panels and the expander as child windows.
JVClientArea::~JVClientArea() = default;

void JVClientArea::ShowPlugins()
{
    m_expander->SetExpanded(true);
}

void JVClientArea::HidePlugins()
{
    m_expander->SetExpanded(false);
}

void JVClientArea::StartSearch()
{
    JVTestNote("device search");
}

void JVClientArea::SetRecordingInfo(const wxString&, int)
{
}

} // namespace yrk
