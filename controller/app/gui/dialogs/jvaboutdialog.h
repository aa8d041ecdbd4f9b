// The about dialog: the program's name and version and the maker's contact details; its web and
// mail links open with the desktop's handlers.
#pragma once

#include <wx/dialog.h>
#include <wx/html/htmlwin.h>

namespace yrk
{

class JVAboutHtmlWindow : public wxHtmlWindow
{
public:
    using wxHtmlWindow::wxHtmlWindow;

    // "http://", "https://" and "mailto:" links go to the desktop (JVOpenUrl); any other link
    // is loaded into this window.
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
};

class JVAboutDialog : public wxDialog
{
public:
    JVAboutDialog(wxWindow* parent, wxWindowID id, const wxString& title);

    JVAboutHtmlWindow* GetHtmlWindow() const { return m_html; }

private:
    JVAboutHtmlWindow* m_html;
};

} // namespace yrk
