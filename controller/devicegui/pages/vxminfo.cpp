#include "controller/devicegui/pages/vxminfo.h"

#include "controller/devicegui/pages/devicepages.h"
#include "controller/devicegui/view/vxmhtmlwindow.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace yrk
{

VXMInfoPanel::VXMInfoPanel(const DeviceData& device, const wxString& archive, wxWindow* parent,
                           wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : wxPanel(parent, id, pos, size, style, name), m_device(device), m_archive(archive)
{
    auto* box = new wxBoxSizer(wxVERTICAL);
    m_html = new VXMHtmlWindow(archive, this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxHW_SCROLLBAR_AUTO, "htmlWindow");
    box->Add(m_html, 1, wxEXPAND);
    // The page holds no links; a click posts nothing further.
    Bind(wxEVT_COMMAND_LEFT_CLICK, [](wxCommandEvent&) {});
    SetSizer(box);
    BuildPage();
    box->SetSizeHints(this);
}

void VXMInfoPanel::BuildPage()
{
    m_html->SetPage(DeviceInfoHtml(m_archive, m_device));
}

VXMInfoDialog::VXMInfoDialog(const DeviceData& device, const wxString& archive, wxWindow* parent,
                             wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    auto* box = new wxBoxSizer(wxVERTICAL);
    m_panel = new VXMInfoPanel(device, archive, this);
    box->Add(m_panel, 1, wxEXPAND);
    box->Add(10, 10);
    box->Add(new wxButton(this, wxID_OK, _("OK"), wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "button"),
             0, wxALIGN_LEFT);
    box->Add(10, 10);
    SetSizer(box);
    // The sizer's hints first: they set the minimum size the page needs, which the one asked
    // for must override, not the other way round (the dialog would shrink to its button).
    box->SetSizeHints(this);
    if (size != wxDefaultSize)
    {
        SetMinSize(size);
        SetSize(size);
    }
    Layout();
}

} // namespace yrk
