/*
 * Lays out text in millimetres from the top left of the page and draws it through libharu, which
 * counts in points from the bottom left. Impl holds the cursor, the font and the current page;
 * Cell, MultiCell and Write draw through its BoxText and have it open a new page when a box would
 * not fit. Text is converted to WinAnsi first, so widths, line breaks and cuts work on single
 * bytes. After Close the drawing calls do nothing, while SaveAsFile can still write the document.
 */
#include "platform/pdf/pdfdocument.h"

#include "platform/files/replacingfile.h"

#include "platform/pdf/winansi.h"

#include <hpdf.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace yrk
{

namespace
{

// An inch is 72 points or 25.4 mm, so 10 mm make about 28.35 points.
constexpr double kPointsPerMm = 72.0 / 25.4;
// Lines are drawn 0.2 mm wide.
constexpr double kLineWidthMm = 0.2;
// The line under underlined text, relative to the font size: its distance below the baseline
// and its thickness (the usual values of the Times face).
constexpr double kUnderlineDrop = 0.10;
// At 12 points the line is 0.6 points thick and lies 1.2 points below the baseline.
constexpr double kUnderlineThickness = 0.05;

double Pt(double mm)
{
    return mm * kPointsPerMm;
}

const char* CoreFontName(bool bold, bool italic)
{
    if (bold && italic)
        return "Times-BoldItalic";
    if (bold)
        return "Times-Bold";
    if (italic)
        return "Times-Italic";
    return "Times-Roman";
}

// libharu reports its failures through this handler; the document keeps the last one so that
// a failed save can say what went wrong.
void HPDF_STDCALL RecordError(HPDF_STATUS error, HPDF_STATUS detail, void* user)
{
    auto* last = static_cast<HPDF_STATUS*>(user);
    *last = error;
    (void)detail;
}

std::string ErrnoText(int err)
{
    return std::strerror(err);
}

} // namespace

// Positions are in millimetres with y growing downwards; Stroke, Text and the link in Cell turn
// them over with kPageHeight - y.
struct PdfDocument::Impl
{
    // libharu holds this member's address as long as doc lives; the Impl sits on the heap, so it
    // does not move.
    HPDF_STATUS lastError = HPDF_OK;
    HPDF_Doc doc = nullptr;
    HPDF_Page page = nullptr;
    int pages = 0;
    bool closed = false;

    std::map<std::string, HPDF_Font> fonts;
    HPDF_Font font = nullptr;
    double sizePt = 12.0;
    bool underline = false;
    // What the current page's content stream was last told.
    HPDF_Font pageFont = nullptr;
    double pageSizePt = 0.0;

    double x = kMargin;
    double y = kMargin;
    // Height of the last cell or line, which Ln uses when given a negative step.
    double lastH = 0.0;

    HPDF_Font Font(bool bold, bool italic)
    {
        const std::string name = CoreFontName(bold, italic);
        auto it = fonts.find(name);
        if (it != fonts.end())
            return it->second;
        HPDF_Font f = HPDF_GetFont(doc, name.c_str(), "WinAnsiEncoding");
        // A null font is not stored, so a later request asks libharu again.
        if (f != nullptr)
            fonts[name] = f;
        return f;
    }

    double SizeMm() const { return sizePt / kPointsPerMm; }

    double WidthMm(const std::string& bytes) const
    {
        if (font == nullptr || bytes.empty())
            return 0.0;
        const HPDF_TextWidth tw = HPDF_Font_TextWidth(
            font, reinterpret_cast<const HPDF_BYTE*>(bytes.data()), HPDF_UINT(bytes.size()));
        // Glyph widths come in thousandths of the font size: a sum of 500 at 12 points is 6
        // points, or about 2.12 mm.
        return tw.width * sizePt / 1000.0 / kPointsPerMm;
    }

    // The baseline of a text centred in a box of height h whose top is at top.
    double Baseline(double top, double h) const
    {
        // The height of the capitals is what gets centred: with h 10 and capitals 2 high the
        // baseline lies 6 below the top, leaving 4 free above and below them.
        const double cap = font ? HPDF_Font_GetCapHeight(font) / 1000.0 * SizeMm() : 0.0;
        return top + (h + cap) / 2.0;
    }

    void NewPage()
    {
        page = HPDF_AddPage(doc);
        if (page != nullptr)
            HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
        ++pages;
        // A new page's content has no font set yet; forgetting the old one makes Text set it
        // before the first run.
        pageFont = nullptr;
        pageSizePt = 0.0;
        x = kMargin;
        y = kMargin;
    }

    void EnsurePage()
    {
        if (page == nullptr && !closed)
            NewPage();
    }

    // A new page when a box of height h at the current y would reach the bottom margin. A
    // box taller than a whole page stays where it is rather than breaking for ever.
    void BreakBefore(double h)
    {
        if (closed || y + h <= kPageHeight - kBreakMargin || y <= kMargin)
            return;
        // NewPage puts x back to the margin, but a cell in the middle of a row must go on in its
        // column.
        const double keepX = x;
        NewPage();
        x = keepX;
    }

    void Stroke(double x1, double y1, double x2, double y2, double widthMm)
    {
        if (page == nullptr || closed)
            return;
        HPDF_Page_SetLineWidth(page, HPDF_REAL(Pt(widthMm)));
        HPDF_Page_MoveTo(page, HPDF_REAL(Pt(x1)), HPDF_REAL(Pt(kPageHeight - y1)));
        HPDF_Page_LineTo(page, HPDF_REAL(Pt(x2)), HPDF_REAL(Pt(kPageHeight - y2)));
        HPDF_Page_Stroke(page);
    }

    // One run of WinAnsi text with its baseline at (left, baseline); wordSpacePt spreads the
    // blanks of a justified line.
    void Text(double left, double baseline, const std::string& bytes, double wordSpacePt = 0.0)
    {
        if (page == nullptr || closed || font == nullptr || bytes.empty())
            return;
        if (pageFont != font || pageSizePt != sizePt)
        {
            HPDF_Page_SetFontAndSize(page, font, HPDF_REAL(sizePt));
            pageFont = font;
            pageSizePt = sizePt;
        }
        if (wordSpacePt != 0.0)
            HPDF_Page_SetWordSpace(page, HPDF_REAL(wordSpacePt));
        HPDF_Page_BeginText(page);
        HPDF_Page_TextOut(page, HPDF_REAL(Pt(left)), HPDF_REAL(Pt(kPageHeight - baseline)),
                          bytes.c_str());
        HPDF_Page_EndText(page);
        // Word spacing stays in force after the text object ends, so without this the next run
        // would be spread too.
        if (wordSpacePt != 0.0)
            HPDF_Page_SetWordSpace(page, 0);
    }

    void Underline(double left, double baseline, double widthMm)
    {
        if (!underline || widthMm <= 0.0)
            return;
        const double drop = kUnderlineDrop * SizeMm();
        Stroke(left, baseline + drop, left + widthMm, baseline + drop,
               kUnderlineThickness * SizeMm());
    }

    // One line of a cell: the text placed by the alignment inside a box of width w.
    void BoxText(double w, double h, const std::string& bytes, Align align,
                 double wordSpacePt = 0.0, double spreadWidth = -1.0)
    {
        if (bytes.empty())
            return;
        // WidthMm knows nothing of word spacing, so a justified line passes its spread width;
        // otherwise its underline would end in the wrong place.
        const double tw = spreadWidth >= 0.0 ? spreadWidth : WidthMm(bytes);
        // With w 50, an inset of 1 and text 20 wide, the text starts at 1 for left, 29 for right
        // and 15 when centred.
        double dx = kCellInset;
        if (align == Align::Right)
            dx = w - kCellInset - tw;
        else if (align == Align::Center)
            dx = (w - tw) / 2.0;
        const double baseline = Baseline(y, h);
        Text(x + dx, baseline, bytes, wordSpacePt);
        Underline(x + dx, baseline, tw);
    }

    double RightEdge() const { return kPageWidth - kMargin; }
};

PdfDocument::PdfDocument() : m(std::make_unique<Impl>())
{
    // If this gives null, SetTitle, SetAuthor and AddPage do nothing, and SetFont and SaveAsFile
    // return false.
    m->doc = HPDF_New(RecordError, &m->lastError);
    if (m->doc != nullptr)
    {
        HPDF_SetCompressionMode(m->doc, HPDF_COMP_ALL);
        m->font = m->Font(false, false);
    }
}

PdfDocument::~PdfDocument()
{
    // This runs before m is destroyed, so lastError is still there should the handler be called.
    if (m->doc != nullptr)
        HPDF_Free(m->doc);
}

void PdfDocument::SetTitle(const std::string& title)
{
    if (m->doc != nullptr)
        HPDF_SetInfoAttr(m->doc, HPDF_INFO_TITLE, ToWinAnsi(title).c_str());
}

void PdfDocument::SetAuthor(const std::string& author)
{
    if (m->doc != nullptr)
        HPDF_SetInfoAttr(m->doc, HPDF_INFO_AUTHOR, ToWinAnsi(author).c_str());
}

void PdfDocument::AddPage()
{
    if (m->doc == nullptr || m->closed)
        return;
    m->NewPage();
}

int PdfDocument::GetPageCount() const
{
    return m->pages;
}

// Checks everything before it changes anything: on false the former font, size and underline stay.
// Style letters may come in any order and either case, an empty style is the upright face, and a
// style without U turns underlining off.
bool PdfDocument::SetFont(const std::string& family, const std::string& style, double size)
{
    // Written as a negated comparison, the size test refuses NaN as well.
    if (m->doc == nullptr || family != "Times" || !(size > 0.0))
        return false;
    bool bold = false, italic = false, underline = false;
    for (char c : style)
    {
        switch (c)
        {
        case 'B':
        case 'b':
            bold = true;
            break;
        case 'I':
        case 'i':
            italic = true;
            break;
        case 'U':
        case 'u':
            underline = true;
            break;
        default:
            return false;
        }
    }
    HPDF_Font f = m->Font(bold, italic);
    if (f == nullptr)
        return false;
    m->font = f;
    m->sizePt = size;
    m->underline = underline;
    return true;
}

double PdfDocument::GetFontSize() const
{
    return m->sizePt;
}

double PdfDocument::GetStringWidth(const std::string& text) const
{
    return m->WidthMm(ToWinAnsi(text));
}

// Draws one box at the cursor and leaves the cursor at its right edge on the same row, so calls in
// sequence build a row and Ln ends it.
void PdfDocument::Cell(double w, double h, const std::string& text, Align align,
                       const std::string& uri)
{
    m->EnsurePage();
    if (m->closed)
        return;
    m->BreakBefore(h);
    if (w <= 0.0)
        w = m->RightEdge() - m->x;
    std::string bytes = ToWinAnsi(text);
    std::replace(bytes.begin(), bytes.end(), '\n', ' ');
    // A cell is a single line with no following one to align with, so justified text is set left.
    m->BoxText(w, h, bytes, align == Align::Justify ? Align::Left : align);
    if (!uri.empty() && m->page != nullptr)
    {
        // The link covers the whole box, not only the text. BreakBefore has already run, so y is
        // final, and top is the larger value because PDF counts upwards.
        HPDF_Rect rect;
        rect.left = HPDF_REAL(Pt(m->x));
        rect.right = HPDF_REAL(Pt(m->x + w));
        rect.top = HPDF_REAL(Pt(kPageHeight - m->y));
        rect.bottom = HPDF_REAL(Pt(kPageHeight - m->y - h));
        HPDF_Annotation link = HPDF_Page_CreateURILinkAnnot(m->page, rect, uri.c_str());
        if (link != nullptr)
            HPDF_LinkAnnot_SetBorderStyle(link, 0, 0, 0);
    }
    m->lastH = h;
    m->x += w;
}

void PdfDocument::Ln(double h)
{
    m->x = kMargin;
    // Only the cursor moves; the next box drawn decides whether a new page is needed.
    m->y += h < 0.0 ? m->lastH : h;
}

// Sets text in lines of height h, broken at newlines and between words, and leaves the cursor at
// the left margin below the last line. Each line goes through emit, which checks for a page break
// itself, so a block can run over several pages.
void PdfDocument::MultiCell(double w, double h, const std::string& text, Align align)
{
    m->EnsurePage();
    if (m->closed)
        return;
    if (w <= 0.0)
        w = m->RightEdge() - m->x;
    const double left = m->x;
    // A box narrower than its two insets gives 0; the cutting loop below still places at least one
    // character a line.
    const double avail = std::max(0.0, w - 2.0 * kCellInset);
    const std::string bytes = ToWinAnsi(text);

    auto emit = [&](const std::string& line, bool lastOfParagraph)
    {
        m->BreakBefore(h);
        m->x = left;
        const size_t blanks = std::count(line.begin(), line.end(), ' ');
        if (align == Align::Justify && !lastOfParagraph && blanks > 0)
        {
            const double spread = (avail - m->WidthMm(line)) / double(blanks);
            m->BoxText(w, h, line, Align::Left, Pt(spread), avail);
        }
        else
            m->BoxText(w, h, line, align == Align::Justify ? Align::Left : align);
        m->y += h;
    };

    size_t start = 0;
    while (true)
    {
        const size_t end = bytes.find('\n', start);
        const std::string paragraph =
            bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Greedy filling: words up to the width, a word wider than a line cut by characters.
        std::string line;
        size_t i = 0;
        while (i < paragraph.size())
        {
            size_t next = paragraph.find(' ', i);
            if (next == std::string::npos)
                next = paragraph.size();
            // Two blanks in a row give an empty word: within a line it adds its blank, at the
            // start of a line it vanishes.
            const std::string word = paragraph.substr(i, next - i);
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (m->WidthMm(candidate) <= avail)
                line = candidate;
            else if (!line.empty())
            {
                emit(line, false);
                line.clear();
                continue; // the word starts the next line
            }
            else
            {
                // A word alone too wide: as many characters as fit, at least one.
                size_t take = 1;
                while (take < word.size() && m->WidthMm(word.substr(0, take + 1)) <= avail)
                    ++take;
                emit(word.substr(0, take), false);
                // Only the part drawn is skipped; the rest is tried again as a word of its own and
                // can share its line with the words after it.
                i += take;
                continue;
            }
            i = next + 1;
        }
        // This runs for an empty paragraph too, so empty text takes one line and a blank line in
        // the text keeps its height.
        emit(line, true);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    m->lastH = h;
    m->x = kMargin;
}

void PdfDocument::Line(double x1, double y1, double x2, double y2)
{
    m->EnsurePage();
    if (m->closed)
        return;
    // The lower end decides about the break. Both ends then move by as much as the cursor did: if
    // it goes from 250 to 20, a line at 252 lands at 22.
    if (std::max(y1, y2) > GetBreakLimit() && m->y > kMargin)
    {
        const double before = m->y;
        const double keepX = m->x;
        m->NewPage();
        m->x = keepX;
        y1 += m->y - before;
        y2 += m->y - before;
    }
    m->Stroke(x1, y1, x2, y2, kLineWidthMm);
}

// Sets running text from the cursor on and leaves the cursor after the last piece, so another
// call, perhaps in another font, continues the line. Words gather in piece while they fit, and
// flush draws them as one box. Lines after the first start at the left margin.
void PdfDocument::Write(double h, const std::string& text)
{
    m->EnsurePage();
    if (m->closed)
        return;
    const std::string bytes = ToWinAnsi(text);
    std::string piece;

    auto flush = [&]()
    {
        if (piece.empty())
            return;
        m->BreakBefore(h);
        // The box takes the text and both insets, the same allowance that room takes off below, so
        // a piece that fits ends within the right margin.
        const double w = m->WidthMm(piece) + 2.0 * kCellInset;
        m->BoxText(w, h, piece, Align::Left);
        m->x += w;
        m->lastH = h;
        piece.clear();
    };
    auto newLine = [&]()
    {
        m->x = kMargin;
        // There is no page check here, as flush makes one before it draws.
        m->y += h;
    };

    size_t i = 0;
    while (i < bytes.size())
    {
        if (bytes[i] == '\n')
        {
            flush();
            newLine();
            ++i;
            continue;
        }
        size_t next = bytes.find_first_of(" \n", i);
        if (next == std::string::npos)
            next = bytes.size();
        // A word keeps the blank after it on its line.
        const size_t wordEnd = next < bytes.size() && bytes[next] == ' ' ? next + 1 : next;
        const std::string word = bytes.substr(i, wordEnd - i);
        // piece is not drawn yet and x still stands at its start, so room is compared with piece
        // and word together.
        const double room = m->RightEdge() - m->x - 2.0 * kCellInset;
        if (m->WidthMm(piece + word) <= room)
        {
            piece += word;
            i = wordEnd;
            continue;
        }
        // i does not move here, so the same word is tried again on the fresh line, where it is
        // either taken or cut. The small tolerance absorbs rounding in x.
        if (!piece.empty() || m->x > kMargin + 1e-9)
        {
            flush();
            newLine();
            continue;
        }
        // A word wider than a whole line: cut by characters.
        size_t take = 1;
        // take starts at 1, so i advances even when not one character fits, and the loop ends.
        while (take < word.size() && m->WidthMm(word.substr(0, take + 1)) <= room)
            ++take;
        piece = word.substr(0, take);
        flush();
        newLine();
        i += take;
    }
    flush();
}

double PdfDocument::GetX() const
{
    return m->x;
}

double PdfDocument::GetY() const
{
    return m->y;
}

void PdfDocument::SetX(double x)
{
    m->x = x;
}

void PdfDocument::SetY(double y)
{
    // A new height starts a row at the margin; SetXY is the call that places both.
    m->x = kMargin;
    m->y = y;
}

void PdfDocument::SetXY(double x, double y)
{
    m->y = y;
    m->x = x;
}

void PdfDocument::Close()
{
    if (m->closed)
        return;
    // A document always has a page.
    m->EnsurePage();
    // This comes last because EnsurePage makes no page once it is true.
    m->closed = true;
}

bool PdfDocument::IsClosed() const
{
    return m->closed;
}

// Builds the whole document in memory before the target is touched. It does not close the
// document, and on failure it puts the reason into error when one is given.
bool PdfDocument::SaveAsFile(const std::string& path, std::string* error)
{
    auto fail = [&](const std::string& why)
    {
        if (error != nullptr)
            *error = why;
        return false;
    };
    if (m->doc == nullptr)
        return fail("the PDF library could not be started");
    if (m->pages == 0)
        m->NewPage();
    // libharu keeps an earlier error until it is reset; clearing lastError too makes the message
    // below name this save's own code.
    HPDF_ResetError(m->doc);
    m->lastError = HPDF_OK;
    if (HPDF_SaveToStream(m->doc) != HPDF_OK)
        return fail("the PDF library failed (error " + std::to_string(m->lastError) + ")");
    const HPDF_UINT32 size = HPDF_GetStreamSize(m->doc);
    std::string bytes(size, '\0');
    HPDF_UINT32 done = 0;
    while (done < size)
    {
        // len goes in as the room left and comes back as the bytes read. It is counted before the
        // status is looked at, so a final read that brings bytes along with another status still
        // counts, and a read of nothing ends the loop.
        HPDF_UINT32 len = size - done;
        const HPDF_STATUS st =
            HPDF_ReadFromStream(m->doc, reinterpret_cast<HPDF_BYTE*>(&bytes[done]), &len);
        done += len;
        if (st != HPDF_OK || len == 0)
            break;
    }
    if (done != size || size == 0)
        return fail("the PDF library gave an incomplete document");

    // Written beside the target and put in its place only when whole, so that a failed write
    // neither leaves a broken file nor destroys an earlier one.
    int err = 0;
    if (!ReplaceFileContents(path, bytes, &err))
        return fail(ErrnoText(err));
    return true;
}

} // namespace yrk
