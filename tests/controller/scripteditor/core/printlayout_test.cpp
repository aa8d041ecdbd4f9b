// Page arithmetic of script printing: a printout that has not seen its page counts pages from
// the lines, and the pages laid out over the text hold every position once, in order, and end
// even where a page takes nothing.
#include <gtest/gtest.h>

#include "controller/scripteditor/core/printlayout.h"

#include <algorithm>
#include <functional>
#include <vector>

using namespace yrk;

TEST(PrintLayout, PagesOfANewPrintoutComeFromTheLineCount)
{
    EXPECT_EQ(PageCount(120, 50), 3);
    EXPECT_EQ(PageCount(100, 50), 2);
    EXPECT_EQ(PageCount(0, 50), 1) << "an empty text has one page";
    EXPECT_EQ(PageCount(5, 0), 5);
}

TEST(PrintLayout, EachPageBeginsWhereTheOneBeforeItStopped)
{
    // A text of 10-position lines; a line takes `height(line)` lines of the page (a long line
    // wraps), and a page holds `room` of them. What a page cannot hold of a wrapped line goes
    // on the next page.
    struct Case
    {
        const char* name;
        int lines;
        int room;
        std::function<int(int line)> height;
        std::vector<int> starts;
    };
    const std::vector<Case> cases{
        {"short lines", 12, 5, [](int) { return 1; }, {0, 50, 100}},
        {"exactly full pages", 10, 5, [](int) { return 1; }, {0, 50}},
        {"a wrapped line on page two",
         12,
         5,
         [](int line) { return line == 6 ? 2 : 1; },
         {0, 50, 90}},
        {"a wrapped line split between pages",
         6,
         5,
         [](int line) { return line == 3 ? 5 : 1; },
         {0, 34}},
        {"no room at all", 3, 0, [](int) { return 1; }, {0, 10, 20}},
        {"empty", 0, 5, [](int) { return 1; }, {0}},
    };
    for (const Case& c : cases)
    {
        const int length = c.lines * 10;
        // Where each line of the page begins, as the control wraps the text.
        std::vector<int> pageLines;
        for (int line = 0; line < c.lines; ++line)
            for (int part = 0; part < c.height(line); ++part)
                pageLines.push_back(line * 10 + part * 10 / c.height(line));
        const auto fill = [&](int from)
        {
            const auto first =
                std::upper_bound(pageLines.begin(), pageLines.end(), from) - pageLines.begin() - 1;
            const size_t next = size_t(first + c.room);
            return next < pageLines.size() ? pageLines[next] : length;
        };
        const auto lineAfter = [&](int from) { return std::min(length, (from / 10 + 1) * 10); };
        EXPECT_EQ(PageStarts(length, fill, lineAfter), c.starts) << c.name;
    }
}

TEST(PrintLayout, AFillThatGoesBackOrBeyondStillEnds)
{
    std::vector<int> each(30);
    for (int i = 0; i < 30; ++i)
        each[size_t(i)] = i;
    EXPECT_EQ(PageStarts(
                  30, [](int from) { return from - 5; }, [](int from) { return from; }),
              each)
        << "one position a page at least";
    EXPECT_EQ(PageStarts(
                  30, [](int) { return 1000; }, [](int from) { return from; }),
              std::vector<int>{0});
}
