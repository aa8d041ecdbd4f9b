// Page arithmetic of script printing: a printout that has not seen its page counts pages from
// the lines, and the pages laid out over the text hold every position once, in order, and end
// even where a page takes nothing, also when a line is longer than a page.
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

namespace
{

// A text laid out for printing as the styled text control lays it out: lines of the given
// lengths (their line ends included), each wrapped into parts of `width` positions, on pages of
// `room` printed lines. Its answer for a page counts as the control's does: the page's first
// line is laid out whole, its parts before `from` are passed over but counted, and the count is
// set to the next line's start when a line's last part has been printed.
struct WrappedText
{
    std::vector<int> lengths;
    int width;
    int room;

    int Length() const
    {
        int length = 0;
        for (int l : lengths)
            length += l;
        return length;
    }
    LineSpan LineAt(int at) const
    {
        LineSpan span;
        for (int l : lengths)
        {
            span.next = span.start + l;
            if (at < span.next)
                break;
            span.start = span.next;
        }
        return span;
    }
    int Layout(int from) const
    {
        LineSpan line = LineAt(from);
        int answer = from;
        int left = room;
        int part = (from - line.start) / width;
        if (left > 0)
            answer += part * width;
        while (left > 0 && line.start < Length())
        {
            const int parts = std::max(1, (line.next - line.start + width - 1) / width);
            for (; part < parts && left > 0; ++part, --left)
                answer = part + 1 == parts ? line.next : answer + width;
            line = LineAt(line.next);
            part = 0;
        }
        return answer;
    }
};

} // namespace

TEST(PrintLayout, EachPageBeginsWhereTheOneBeforeItStopped)
{
    struct Case
    {
        const char* name;
        WrappedText text;
        std::vector<int> starts;
    };
    const std::vector<Case> cases{
        {"short lines", {std::vector<int>(12, 10), 10, 5}, {0, 50, 100}},
        {"exactly full pages", {std::vector<int>(10, 10), 10, 5}, {0, 50}},
        {"a wrapped line on page two",
         {{10, 10, 10, 10, 10, 10, 20, 10, 10, 10, 10, 10}, 10, 5},
         {0, 50, 100}},
        {"a wrapped line split between pages", {{10, 10, 10, 50, 10, 10}, 10, 5}, {0, 50}},
        // A page that begins and ends inside one line: the answer counts the line's part before
        // the page again.
        {"a line longer than a page between short ones",
         {{5, 200, 5}, 10, 5},
         {0, 45, 95, 145, 195}},
        // Past the second page the answer is beyond the line's end while the page ends inside
        // the line: read one position further in.
        {"a line of ten pages' lines", {{100, 5}, 10, 3}, {0, 30, 60, 90}},
        {"a long line ending where its page ends", {{5, 45, 5}, 10, 5}, {0, 45}},
        {"no room at all", {std::vector<int>(3, 10), 10, 0}, {0, 10, 20}},
        {"empty", {{}, 10, 5}, {0}},
    };
    for (const Case& c : cases)
    {
        const WrappedText& text = c.text;
        EXPECT_EQ(PageStarts(
                      text.Length(), [&](int from) { return text.Layout(from); },
                      [&](int at) { return text.LineAt(at); }),
                  c.starts)
            << c.name;
    }
}

TEST(PrintLayout, ALayoutThatGoesBackOrBeyondStillEnds)
{
    std::vector<int> each(30);
    for (int i = 0; i < 30; ++i)
        each[size_t(i)] = i;
    const auto lineOfOne = [](int at) { return LineSpan{at, at + 1}; };
    EXPECT_EQ(PageStarts(
                  30, [](int from) { return from - 5; }, lineOfOne),
              each)
        << "one position a page at least";
    EXPECT_EQ(PageStarts(
                  30, [](int) { return 1000; }, lineOfOne),
              std::vector<int>{0});
}
