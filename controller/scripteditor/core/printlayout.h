// How many script lines go on one printed page, and how many pages a script needs. Both are
// counted from one computation, so the page count and the pages drawn always agree, and every
// quantity that divides is at least 1.
#pragma once

namespace yrk
{

// The height of one line on screen: the editor's client height shared among the lines it
// shows, less one pixel; an editor that shows no whole line uses the font's line height.
// At least 1.
int ScreenLineHeight(int clientHeight, int linesOnScreen, int fontLineHeight);

// Lines of a page of pageHeight pixels drawn at the scale; at least 1.
int LinesPerPage(int pageHeight, int lineHeight, double scale);

// Pages for lineCount lines; an empty text has one page.
int PageCount(int lineCount, int linesPerPage);

// The lines of a page, [first, end): page counts from 1, end limited to the line count.
void PageLines(int page, int linesPerPage, int lineCount, int& first, int& end);

} // namespace yrk
