/*
 * Builds a dialog sized to its HTML page, with one OK button below it. The page is laid out first
 * and its measured size then fixes the window's minimum, from which the sizer fits the dialog.
 * Clicked links are sorted by their prefix.
 */
#include "controller/app/gui/dialogs/jvaboutdialog.h"

#include "controller/app/core/pages/jvaboutpage.h"
#include "controller/app/core/plugins/launch/jvlaunch.h"

#include <wx/button.h>
#include <wx/html/htmlcell.h>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace yrk
{

void JVAboutHtmlWindow::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    const wxString target = link.GetHref();
    if (target.StartsWith("http://") || target.StartsWith("https://") ||
        target.StartsWith("mailto:"))
    {
        JVOpenUrl(target);
        return;
    }
    wxHtmlWindow::OnLinkClicked(link);
}

JVAboutDialog::JVAboutDialog(wxWindow* parent, wxWindowID id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog")
{
    auto* box = new wxBoxSizer(wxVERTICAL);
    m_html = new JVAboutHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxSize(600, 160),
                                   wxHW_SCROLLBAR_NEVER, "htmlWindow");
    // Without borders the measured cells are exactly the room the window needs.
    m_html->SetBorders(0);
    m_html->SetPage(JVAboutPage());
    // Cells exist only once the page is set; they were laid out for the starting width of 600.
    wxHtmlContainerCell* cells = m_html->GetInternalRepresentation();
    m_html->SetSize(cells->GetWidth(), cells->GetHeight());
    // The sizer fits to minimum sizes, and with scroll bars off a smaller window would cut the
    // text.
    m_html->SetMinSize(wxSize(cells->GetWidth(), cells->GetHeight()));
    box->Add(m_html, 1, wxEXPAND | wxALL, 10);
    box->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    auto* ok = new wxButton(this, wxID_OK, _("OK"));
    ok->SetDefault();
    box->Add(ok, 0, wxALIGN_RIGHT | wxALL, 15);
    SetSizerAndFit(box);
}

} // namespace yrk
