#include "controller/scripteditor/gui/stcprintout.h"

#include "controller/scripteditor/core/printlayout.h"

#include <wx/dc.h>
#include <wx/stc/stc.h>

#include <algorithm>

namespace yrk
{

namespace
{
// The page's left and top margin in the context's units.
constexpr int kMargin = 50;
} // namespace

wxStyledTextCtrlPrintout::wxStyledTextCtrlPrintout(wxStyledTextCtrl* editor, const wxString& title)
    : wxPrintout(title), m_editor(editor)
{
}

int wxStyledTextCtrlPrintout::LineCount() const
{
    if (!m_editor)
        return 0;
    // An empty text counts one line in the control; it prints as one empty page.
    return m_editor->GetLength() == 0 ? 0 : m_editor->GetLineCount();
}

bool wxStyledTextCtrlPrintout::HasPage(int page)
{
    if (!m_editor)
        return false;
    return page == 1 || (page - 1) * m_linesPerPage < LineCount();
}

void wxStyledTextCtrlPrintout::OnPreparePrinting()
{
    if (wxDC* dc = GetDC())
        Measure(dc);
}

void wxStyledTextCtrlPrintout::GetPageInfo(int* minPage, int* maxPage, int* selPageFrom,
                                           int* selPageTo)
{
    if (!m_measured)
        if (wxDC* dc = GetDC())
            Measure(dc);
    *minPage = 1;
    *maxPage = PageCount(LineCount(), m_linesPerPage);
    *selPageFrom = *minPage;
    *selPageTo = *maxPage;
}

void wxStyledTextCtrlPrintout::Measure(wxDC* dc)
{
    int printerX = 0, printerY = 0, screenX = 0, screenY = 0;
    GetPPIPrinter(&printerX, &printerY);
    GetPPIScreen(&screenX, &screenY);
    const double ratio = screenX > 0 && printerX > 0 ? double(printerX) / screenX : 1.0;
    int dcWidth = 0, dcHeight = 0;
    dc->GetSize(&dcWidth, &dcHeight);
    int pageWidth = 0, pageHeight = 0;
    GetPageSizePixels(&pageWidth, &pageHeight);
    if (pageWidth <= 0 || pageHeight <= 0)
    {
        pageWidth = dcWidth;
        pageHeight = dcHeight;
    }
    m_scale =
        pageWidth > 0 && dcWidth > kMargin ? double(dcWidth - kMargin) / pageWidth * ratio : ratio;
    if (!(m_scale > 0))
        m_scale = 1.0;
    if (m_measured || !m_editor)
        return;
    // The lines a page holds, found by laying the text out on this context: a count from the
    // screen's line height does not know the printer's fonts or the page's margins, and lines
    // beyond what the page holds would be lost between two pages.
    m_page = PageRect(dc);
    const int lines = LineCount();
    if (lines > 0)
    {
        dc->SetUserScale(m_scale, m_scale);
        const int end =
            m_editor->FormatRange(false, 0, m_editor->GetLength(), dc, dc, m_page, m_page);
        dc->SetUserScale(1.0, 1.0);
        m_linesPerPage = end >= m_editor->GetLength() ? lines : m_editor->LineFromPosition(end);
    }
    else
    {
        const int lineHeight = ScreenLineHeight(m_editor->GetClientSize().y,
                                                m_editor->LinesOnScreen(), m_editor->TextHeight(0));
        m_linesPerPage = LinesPerPage(m_page.height, lineHeight, 1.0);
    }
    m_linesPerPage = std::max(1, m_linesPerPage);
    m_measured = true;
}

wxRect wxStyledTextCtrlPrintout::PageRect(wxDC* dc) const
{
    int width = 0, height = 0;
    if (IsPreview())
        dc->GetSize(&width, &height);
    else
        GetPageSizePixels(&width, &height);
    // In the context's units at the page's scale, within the margin on every side.
    width = int(width / m_scale) - 2 * kMargin;
    height = int(height / m_scale) - 2 * kMargin;
    return wxRect(kMargin, kMargin, std::max(1, width), std::max(1, height));
}

bool wxStyledTextCtrlPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!dc || !m_editor)
        return false;
    Measure(dc);
    dc->SetUserScale(m_scale, m_scale);
    DrawPage(dc, page);
    dc->SetDeviceOrigin(0, 0);
    dc->SetUserScale(1.0, 1.0);
    return true;
}

void wxStyledTextCtrlPrintout::DrawPage(wxDC* dc, int page)
{
    if (!m_editor)
        return;
    int first = 0, end = 0;
    PageLines(page, m_linesPerPage, LineCount(), first, end);
    if (end <= first)
        return;
    const int start = m_editor->PositionFromLine(first);
    const int stop =
        end < m_editor->GetLineCount() ? m_editor->PositionFromLine(end) : m_editor->GetLength();
    const wxRect rect = PageRect(dc);
    m_editor->FormatRange(true, start, stop, dc, dc, rect, rect);
    m_linesDrawn += end - first;
}

} // namespace yrk
