// A double-click on a link is one gesture: its second click is told by the moments the display
// gave the clicks, whenever they are handled.
#include "controller/devicegui/view/jvhtmlwindow.h"

#include <gtest/gtest.h>

using namespace yrk;

TEST(LinkClicks, TheSecondClickOfADoubleClickIsToldFromAClickOfItsOwn)
{
    struct Click
    {
        const char* href;
        long atMs;
        bool second;
    };
    const struct
    {
        const char* name;
        std::vector<Click> clicks;
    } cases[] = {
        {"a double-click", {{"a", 1000, false}, {"a", 1080, true}}},
        {"at the interval's very end", {{"a", 1000, false}, {"a", 1400, true}}},
        {"two clicks farther apart", {{"a", 1000, false}, {"a", 1401, false}}},
        {"two links", {{"a", 1000, false}, {"b", 1080, false}}},
        {"a triple click: the third begins the next gesture",
         {{"a", 1000, false}, {"a", 1080, true}, {"a", 1160, false}}},
        {"two double-clicks",
         {{"a", 1000, false}, {"a", 1080, true}, {"a", 3000, false}, {"a", 3080, true}}},
        // The display's clock went back (it wraps after 49 days): a click of its own.
        {"a moment before the last", {{"a", 1000, false}, {"a", 900, false}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        JVLinkClicks clicks;
        for (const Click& click : c.clicks)
            EXPECT_EQ(clicks.IsSecondClick(click.href, click.atMs, 400), click.second)
                << click.href << " at " << click.atMs;
    }
}
