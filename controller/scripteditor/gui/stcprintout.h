// Prints the script as the styled text control draws it, page by page, on the library's
// printing framework (printer and preview alike).
#pragma once

#include <wx/print.h>
#include <wx/weakref.h>

#include <vector>

class wxStyledTextCtrl;

namespace yrk
{

class wxStyledTextCtrlPrintout : public wxPrintout
{
public:
    // The editor is not owned: a preview can outlive it, and then shows no page.
    wxStyledTextCtrlPrintout(wxStyledTextCtrl* editor, const wxString& title = wxEmptyString);

    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;
    void OnPreparePrinting() override;

    void DrawPage(wxDC* dc, int page);

    // The text position each page begins at, once the pages are laid out (empty before), for a
    // look from outside.
    const std::vector<int>& GetPageStarts() const { return m_pageStarts; }

private:
    // The user scale of the context, and once per printout the pages: laid out over the whole
    // text on the printing context, each page beginning where the one before it ended.
    void Measure(wxDC* dc);
    int LineCount() const;
    int PageTotal() const;

    wxWeakRef<wxStyledTextCtrl> m_editor;
    // Lines per page of a printout whose pages are not laid out yet.
    int m_linesPerPage = 50;
    double m_scale = 1.0;
    // Where the text goes on every page, in the units the pages were laid out in.
    wxRect m_page;
    bool m_measured = false;
    std::vector<int> m_pageStarts;
};

} // namespace yrk
