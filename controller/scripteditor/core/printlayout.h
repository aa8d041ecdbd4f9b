// Where the printed pages of a script begin, and how many pages it needs. The pages are laid out
// once over the whole text, each starting where the one before it ended, so the page count and
// the pages drawn always agree and every character of the text is on exactly one page.
#pragma once

#include <functional>
#include <vector>

namespace yrk
{

// Pages for lineCount lines at linesPerPage lines each (a printout that has not yet seen its
// page); an empty text has one page.
int PageCount(int lineCount, int linesPerPage);

// A line of the text: its first position, and the first position of the line after it (the
// text's length for the last line).
struct LineSpan
{
    int start = 0;
    int next = 0;
};

// Where the page laid out from `from`, inside `line`, ends: the first position that did not fit
// on it. layout(from) is the styled text control's own answer for that page, which counts a
// page that begins inside a line from the line's start: the part of the line before the page
// is counted again, so when the page also ends inside that line the answer is beyond the page
// by that part. A page that reaches the line's end is answered right, as the count starts
// afresh at each line.
int PageEnd(int from, LineSpan line, const std::function<int(int from)>& layout);

// The first text position of each page of a text of length positions. layout(from) is the
// control's answer for a page laid out from that position (read through PageEnd), lineAt(at)
// the line holding a position; a page that takes nothing (lower than one line) is given the rest
// of its line, so that the pages always end. An empty text has one page, at 0.
std::vector<int> PageStarts(int length, const std::function<int(int from)>& layout,
                            const std::function<LineSpan(int at)>& lineAt);

} // namespace yrk
