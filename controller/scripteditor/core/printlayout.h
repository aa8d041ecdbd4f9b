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

// The first text position of each page of a text of length positions. fill(from) lays out one
// page from that position and gives the first position that did not fit on it; a page that
// takes nothing (lower than one line) is given the rest of its line, lineAfter(from), so that
// the pages always end. An empty text has one page, at 0.
std::vector<int> PageStarts(int length, const std::function<int(int from)>& fill,
                            const std::function<int(int from)>& lineAfter);

} // namespace yrk
