// Prints the script as the styled text control draws it, page by page, on the library's
// printing framework (printer and preview alike).
#pragma once

#include <wx/print.h>
#include <wx/weakref.h>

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

    int GetLinesPerPage() const { return m_linesPerPage; }
    // The pages drawn so far and the lines they held, for a look from outside.
    int GetLinesDrawn() const { return m_linesDrawn; }

private:
    // The user scale of the context and the lines per page that follow from it. The count is
    // made once, before the pages are counted, and every page uses it.
    void Measure(wxDC* dc);
    // Where the text goes on a page, in the context's units at the page's scale.
    wxRect PageRect(wxDC* dc) const;
    int LineCount() const;

    wxWeakRef<wxStyledTextCtrl> m_editor;
    int m_linesPerPage = 50;
    double m_scale = 1.0;
    wxRect m_page;
    bool m_measured = false;
    int m_linesDrawn = 0;
};

} // namespace yrk
