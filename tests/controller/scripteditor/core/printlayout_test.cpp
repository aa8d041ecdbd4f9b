// Page arithmetic of script printing: nothing divides by zero, every page count matches the
// lines per page it was counted with.
#include <gtest/gtest.h>

#include "controller/scripteditor/core/printlayout.h"

using namespace yrk;

TEST(PrintLayout, LineHeightAndLinesPerPageAreAtLeastOne)
{
    EXPECT_EQ(ScreenLineHeight(400, 20, 18), 19);
    EXPECT_EQ(ScreenLineHeight(10, 0, 18), 18) << "an editor shorter than a line";
    EXPECT_EQ(ScreenLineHeight(10, 0, 0), 1);
    EXPECT_EQ(ScreenLineHeight(20, 20, 18), 1) << "one pixel per line less one is at least 1";
    EXPECT_EQ(LinesPerPage(7016, 19, 6.19), 59);
    EXPECT_EQ(LinesPerPage(10, 19, 1.0), 1) << "a page lower than a line still holds one";
    EXPECT_EQ(LinesPerPage(1000, 0, 1.0), 1000);
    EXPECT_EQ(LinesPerPage(1000, 10, 0.0), 100);
    EXPECT_EQ(LinesPerPage(1000, 10, -3.0), 100);
}

TEST(PrintLayout, PagesHoldEveryLineOnce)
{
    EXPECT_EQ(PageCount(120, 50), 3);
    EXPECT_EQ(PageCount(100, 50), 2);
    EXPECT_EQ(PageCount(0, 50), 1) << "an empty text has one page";
    EXPECT_EQ(PageCount(5, 0), 5);
    for (int lines : {1, 49, 50, 51, 120, 999})
        for (int perPage : {1, 7, 50, 63})
        {
            const int pages = PageCount(lines, perPage);
            int next = 0;
            for (int page = 1; page <= pages; ++page)
            {
                int first = 0, end = 0;
                PageLines(page, perPage, lines, first, end);
                EXPECT_EQ(first, next);
                EXPECT_GT(end, first) << "no blank page";
                next = end;
            }
            EXPECT_EQ(next, lines) << "no line lost";
        }
}
