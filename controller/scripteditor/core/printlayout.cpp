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

int PageEnd(int from, LineSpan line, const std::function<int(int from)>& layout)
{
    const int answer = layout(from);
    const int before = from - line.start;
    if (before <= 0)
        return answer;
    // A page that went past its line's end is answered at or after the next line; one that
    // ended inside it is answered `before` beyond its end, which is inside the line.
    if (answer < line.next)
        return answer - before;
    if (answer - before >= line.next)
        return answer;
    // Either reading fits. One position further in, the page holds the same wrapped lines: an
    // answer counted from the line's start moves on with the start, one that reached the line's
    // end and was counted afresh there stays. (Should the page be under two characters wide,
    // the page is read as ending inside the line: a part printed twice rather than lost.)
    return layout(from + 1) != answer ? answer - before : answer;
}

std::vector<int> PageStarts(int length, const std::function<int(int from)>& layout,
                            const std::function<LineSpan(int at)>& lineAt)
{
    std::vector<int> starts{0};
    if (length <= 0)
        return starts;
    for (int from = 0;;)
    {
        const LineSpan line = lineAt(from);
        int next = PageEnd(from, line, layout);
        if (next <= from)
            next = line.next;
        // Every page moves on by at least one position, so there are at most length pages.
        next = std::max(next, from + 1);
        if (next >= length)
            return starts;
        starts.push_back(next);
        from = next;
    }
}

} // namespace yrk
