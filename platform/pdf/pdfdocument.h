// A small PDF document over libharu: A4 portrait pages measured in millimetres from the top
// left corner, the Times core fonts, and the operations a report needs: cells on a line, line
// breaks, justified multi-line cells, lines, flowing text and links. Texts are UTF-8 and turned
// into WinAnsi here. The document is never encrypted.
#pragma once

#include <memory>
#include <string>

namespace yrk
{

class PdfDocument
{
public:
    enum class Align
    {
        Left,
        Center,
        Right,
        Justify, // multi-line cells only; a cell takes it as Left
    };

    // The page geometry, in mm.
    static constexpr double kPageWidth = 210.0;
    static constexpr double kPageHeight = 297.0;
    static constexpr double kMargin = 10.0;      // left, top and right
    static constexpr double kCellInset = 1.0;    // text inside a cell starts this far in
    static constexpr double kBreakMargin = 20.0; // nothing is written closer to the bottom

    PdfDocument();
    virtual ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    void SetTitle(const std::string& title);
    void SetAuthor(const std::string& author);

    // Starts a new page with the position at the top left margin; the current font carries
    // over. Writing before the first AddPage starts the first page.
    void AddPage();
    int GetPageCount() const;

    // family "Times"; style a combination of "B" (bold), "I" (italic) and "U" (a line under
    // the text), in either case; size in points. False, and nothing changes, for another
    // family or style letter or a size that is not positive.
    bool SetFont(const std::string& family, const std::string& style, double size);
    double GetFontSize() const;
    // The width of the text in the current font, in mm.
    double GetStringWidth(const std::string& text) const;

    // A box of width w and height h at the current position, holding the text on one line
    // (not clipped: a longer text runs past the box). A non-empty uri makes the box a link.
    // The position moves to the right of the box. When the box would reach into the bottom
    // margin, a new page comes first (at the same x).
    void Cell(double w, double h, const std::string& text, Align align = Align::Left,
              const std::string& uri = std::string());
    // To the left margin and down by h, or by the height of the last cell when h < 0.
    void Ln(double h = -1.0);
    // The text broken into lines of width w (0: up to the right margin) at blanks and at
    // "\n", each line a cell of height h; justified lines spread their words to the full
    // width except the last line of a paragraph. Ends at the left margin below the last line.
    void MultiCell(double w, double h, const std::string& text, Align align = Align::Justify);
    // A straight line. A line that would reach into the bottom margin moves to the next page
    // with the current position, keeping its place relative to it.
    void Line(double x1, double y1, double x2, double y2);
    // Text flowing from the current position up to the right margin and on at the left
    // margin, lines h apart; "\n" starts a new line. Ends after the last character.
    void Write(double h, const std::string& text);

    double GetX() const;
    double GetY() const;
    void SetX(double x);
    void SetY(double y); // also moves x to the left margin
    void SetXY(double x, double y);
    double GetPageWidth() const { return kPageWidth; }
    double GetPageHeight() const { return kPageHeight; }
    double GetLeftMargin() const { return kMargin; }
    double GetRightMargin() const { return kMargin; }
    // The lowest y a cell may reach before the page breaks.
    double GetBreakLimit() const { return kPageHeight - kBreakMargin; }

    // Ends the last page; nothing can be written afterwards.
    void Close();
    bool IsClosed() const;

    // Writes the document into the file. A failure (folder not writable, disk full) leaves no
    // file behind and an earlier file of that name as it was; false, with the reason in
    // `error` when given.
    bool SaveAsFile(const std::string& path, std::string* error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace yrk
