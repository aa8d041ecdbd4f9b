#pragma once
// Looking into a PDF file from a test with the tools of poppler-utils and qpdf.
#include <map>
#include <string>
#include <vector>

namespace yrk::test
{

// "qpdf --check": true when the file is sound; the tool's output in `report`.
bool QpdfCheck(const std::string& path, std::string& report);
// "pdfinfo": key to value ("Title", "Author", "Page size", "Encrypted", "Pages", ...).
std::map<std::string, std::string> PdfInfo(const std::string& path);
// "pdffonts": the names of the fonts used.
std::vector<std::string> PdfFontNames(const std::string& path);
// "pdftotext -layout" (or without layout): the text of all pages.
std::string PdfText(const std::string& path, bool layout = false);

struct PdfWord
{
    int page = 0; // from 1
    double pageWidth = 0, pageHeight = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0; // points from the top left corner
    std::string text;
};
// "pdftotext -bbox": every word with its box.
std::vector<PdfWord> PdfWords(const std::string& path);

// The file in qpdf's uncompressed QDF form, for looking at content streams and annotations.
std::string PdfUncompressed(const std::string& path);

struct PdfStroke
{
    int page = 0;
    double x1, y1, x2, y2; // points, PDF coordinates (from the bottom left)
};
// The straight lines drawn as "x y m x y l S" in the pages' content streams, in page order.
std::vector<PdfStroke> PdfStrokes(const std::string& path);

} // namespace yrk::test
