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

int wxStyledTextCtrlPrintout::PageTotal() const
{
    return m_measured ? int(m_pageStarts.size()) : PageCount(LineCount(), m_linesPerPage);
}

bool wxStyledTextCtrlPrintout::HasPage(int page)
{
    if (!m_editor)
        return false;
    return page >= 1 && page <= PageTotal();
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
    *maxPage = PageTotal();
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
    // The page at the printer's resolution, from its millimetres where they are known: the
    // preview and the printer agree on those, while their pixel sizes differ by the library's
    // rounding of the paper (a few pixels, enough to move a line to another page).
    double pageWidth = 0, pageHeight = 0;
    int mmWidth = 0, mmHeight = 0, pixelWidth = 0, pixelHeight = 0;
    GetPageSizeMM(&mmWidth, &mmHeight);
    GetPageSizePixels(&pixelWidth, &pixelHeight);
    if (mmWidth > 0 && mmHeight > 0 && printerX > 0 && printerY > 0)
    {
        pageWidth = mmWidth / 25.4 * printerX;
        pageHeight = mmHeight / 25.4 * printerY;
    }
    else if (pixelWidth > 0 && pixelHeight > 0)
    {
        pageWidth = pixelWidth;
        pageHeight = pixelHeight;
    }
    else
    {
        pageWidth = dcWidth;
        pageHeight = dcHeight;
    }
    // The page in the screen's units, its width less the margin at the printer's resolution.
    // The context shows the whole page (on paper the two are one; in a preview the context is
    // the page drawn at the preview's zoom), so a preview lays out and shows the very pages that
    // printing gives: a margin taken from the preview's own pixels made its pages longer.
    double pageScale = pageWidth > kMargin ? (pageWidth - kMargin) / pageWidth * ratio : ratio;
    if (!(pageScale > 0))
        pageScale = 1.0;
    const double unitsWide = pageWidth / pageScale;
    m_scale = unitsWide > 0 && dcWidth > 0 ? dcWidth / unitsWide : pageScale;
    if (!(m_scale > 0))
        m_scale = 1.0;
    if (m_measured || !m_editor)
        return;
    // Where the text goes, in the page's units within the margin on every side.
    m_page = wxRect(kMargin, kMargin, std::max(1, int(unitsWide) - 2 * kMargin),
                    std::max(1, int(pageHeight / pageScale) - 2 * kMargin));
    // The pages are laid out over the whole text: with printing's line wrap a line can take
    // several lines of the page, so a fixed count of lines per page would lose what a page with
    // wrapped lines cannot hold. Each page begins where laying out the one before it stopped.
    const int length = m_editor->GetLength();
    dc->SetUserScale(m_scale, m_scale);
    m_pageStarts = PageStarts(
        length,
        [&](int from)
        { return m_editor->FormatRange(false, from, length, dc, dc, m_page, m_page); },
        [&](int at)
        {
            const int line = m_editor->LineFromPosition(at);
            return LineSpan{m_editor->PositionFromLine(line),
                            line + 1 < m_editor->GetLineCount()
                                ? m_editor->PositionFromLine(line + 1)
                                : length};
        });
    dc->SetUserScale(1.0, 1.0);
    m_measured = true;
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
    if (!m_editor || page < 1 || page > int(m_pageStarts.size()))
        return;
    // The text may have changed under a preview since its pages were laid out.
    const int length = m_editor->GetLength();
    const int start = std::min(m_pageStarts[size_t(page - 1)], length);
    int stop =
        page < int(m_pageStarts.size()) ? std::min(m_pageStarts[size_t(page)], length) : length;
    if (stop <= start)
        return;
    // The control draws whole lines up to the one holding the end position: ending before the
    // next page's first position keeps a line that begins the next page off this one.
    if (stop < length)
        --stop;
    // The rectangle the pages were laid out in, so that a preview at another zoom draws the
    // same lines on each page.
    m_editor->FormatRange(true, start, stop, dc, dc, m_page, m_page);
}

} // namespace yrk
