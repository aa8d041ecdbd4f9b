#include "controller/scripteditor/core/printlayout.h"

#include <algorithm>

namespace yrk
{

int PageCount(int lineCount, int linesPerPage)
{
    linesPerPage = std::max(1, linesPerPage);
    const int pages = lineCount / linesPerPage + (lineCount % linesPerPage ? 1 : 0);
    return std::max(1, pages);
}

std::vector<int> PageStarts(int length, const std::function<int(int from)>& fill,
                            const std::function<int(int from)>& lineAfter)
{
    std::vector<int> starts{0};
    if (length <= 0)
        return starts;
    for (int from = 0;;)
    {
        int next = fill(from);
        if (next <= from)
            next = lineAfter(from);
        // Every page moves on by at least one position, so there are at most length pages.
        next = std::max(next, from + 1);
        if (next >= length)
            return starts;
        starts.push_back(next);
        from = next;
    }
}

} // namespace yrk
