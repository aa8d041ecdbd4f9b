#include "controller/scripteditor/core/printlayout.h"

#include <algorithm>

namespace yrk
{

int ScreenLineHeight(int clientHeight, int linesOnScreen, int fontLineHeight)
{
    const int height = linesOnScreen > 0 ? clientHeight / linesOnScreen - 1 : fontLineHeight;
    return std::max(1, height);
}

int LinesPerPage(int pageHeight, int lineHeight, double scale)
{
    if (lineHeight < 1)
        lineHeight = 1;
    if (!(scale > 0))
        scale = 1.0;
    const double lines = (pageHeight / lineHeight) / scale;
    return lines >= 1 ? int(std::min(lines, 1e6)) : 1;
}

int PageCount(int lineCount, int linesPerPage)
{
    linesPerPage = std::max(1, linesPerPage);
    const int pages = lineCount / linesPerPage + (lineCount % linesPerPage ? 1 : 0);
    return std::max(1, pages);
}

void PageLines(int page, int linesPerPage, int lineCount, int& first, int& end)
{
    linesPerPage = std::max(1, linesPerPage);
    first = (page - 1) * linesPerPage;
    end = std::min(first + linesPerPage, lineCount);
}

} // namespace yrk
