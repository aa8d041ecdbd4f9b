/*
 * Shows the plug-ins as one HTML page, rebuilt in full from the stored descriptors whenever one is
 * added.
 */
#include "controller/app/gui/startpage/jvpluginpanel.h"

#include "controller/devicegui/view/jvhtmlwindow.h"

#include <wx/sizer.h>

namespace yrk
{

JVPluginPanel::JVPluginPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name)
{
    auto* box = new wxBoxSizer(wxVERTICAL);
    m_html = new JVHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxHW_SCROLLBAR_AUTO | wxHW_NO_SELECTION, "jvhtmlwindow");
    box->Add(m_html, 1, wxEXPAND);
    // The default size sets no minimum, leaving that to the owner.
    if (size != wxDefaultSize)
        SetMinSize(size);
    SetSizer(box);
    // Gives the panel a page before the first plug-in arrives; m_html must exist by now.
    BuildPage();
    box->Fit(this);
}

void JVPluginPanel::AddPlugin(const JVPluginDescriptor& plugin)
{
    m_plugins.push_back(plugin);
    BuildPage();
}

void JVPluginPanel::BuildPage()
{
    m_html->SetPage(JVPluginPanelPage(m_plugins));
}

} // namespace yrk
