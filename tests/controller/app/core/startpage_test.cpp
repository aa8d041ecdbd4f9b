// The start page's rules without windows: the firmware a found instrument is measured against,
// the rows the message bubbles stand in, and the message at a search's end.
#include "controller/app/core/pages/jvstartpage.h"

#include <gtest/gtest.h>

using namespace yrk;

namespace
{

TEST(StartPage, FirmwareAgainstTheModelsMinimumAndRecommendation)
{
    struct Row
    {
        const char *model, *firmware;
        bool belowMinimum, belowRecommended;
    };
    const Row rows[] = {
        {"VXM12", "3.132", false, false},
        {"VXM12", "3.131", false, true},
        {"VXM12", "3.100", true, true},
        {"VXM240", "2.120", false, false},
        {"VXM240", "2.12", false, false},
        {"VXM240", "2.119", false, true},
        {"VXM240", "2.118", true, true},
        {"VXM360", "4.076", false, false},
        {"VXM360", "4.075", false, true},
        {"VXM360", "1.180", true, true},
        {"VXM360", "10.000", false, false},
        {"VXM240", "2.119beta", false, true},
        {"VXM240", "beta", true, true},
        {"VXM240", "", true, true},
        // Models are told apart by their exact word; another instrument gets no message.
        {"ACME", "0.1", false, false},
        {"vxm240", "1.0", false, false},
        {"VXM240-PC1", "1.0", false, false},
    };
    for (const Row& r : rows)
    {
        const JVFirmwareCheck check = JVCheckFirmware(r.model, r.firmware);
        EXPECT_EQ(check.BelowMinimum(), r.belowMinimum) << r.model << " " << r.firmware;
        EXPECT_EQ(check.BelowRecommended(), r.belowRecommended) << r.model << " " << r.firmware;
    }
    EXPECT_DOUBLE_EQ(JVCheckFirmware("VXM12", "3.1").minimum, 3.131);
    EXPECT_DOUBLE_EQ(JVCheckFirmware("VXM240", "3.1").recommended, 2.12);
}

TEST(StartPage, LeadingNumberInCNotation)
{
    struct Row
    {
        const char* text;
        double value;
    };
    const Row rows[] = {{"2.119", 2.119}, {"2.119abc", 2.119}, {"3", 3},  {"3.", 3},
                        {".5", 0.5},      {"-1.5x", -1.5},     {"x2", 0}, {"", 0},
                        {".", 0},         {"2,119", 2},        {" 2", 0}, {"4.076.1", 4.076}};
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(JVLeadingNumber(r.text), r.value) << "'" << r.text << "'";
}

TEST(StartPage, BubblesStandInRowsAlongTheBottomEdge)
{
    // Nine bubbles in an area 1000 wide and 700 high: three a row, rows 101 apart upwards.
    const std::vector<int> heights(9, 100);
    const std::vector<wxRect> rects = JVBubbleRects(1000, 700, heights);
    ASSERT_EQ(rects.size(), 9u);
    for (size_t i = 0; i < rects.size(); ++i)
    {
        const int column = int(i % 3), row = int(i / 3);
        EXPECT_EQ(rects[i].x, column * 301) << i;
        EXPECT_EQ(rects[i].GetBottom() + 1, 700 - row * 101) << i;
        EXPECT_EQ(rects[i].width, 300);
    }
    EXPECT_EQ(rects[2].GetRight() + 1, 902) << "the third ends at 902";
    // A bubble still opening stands on the line with its current height.
    const std::vector<wxRect> opening = JVBubbleRects(1000, 700, {100, 30});
    EXPECT_EQ(opening[1].y, 670);
    EXPECT_EQ(opening[1].height, 30);
    // An area narrower than two bubbles: one a row.
    const std::vector<wxRect> narrow = JVBubbleRects(500, 400, {100, 100});
    EXPECT_EQ(narrow[1].x, 0);
    EXPECT_EQ(narrow[1].y, 400 - 101 - 100);
}

TEST(StartPage, SearchEndMessageByCount)
{
    struct Row
    {
        int found;
        const char* text;
    };
    const Row rows[] = {{3, "Search complete.\n3 devices found"},
                        {2, "Search complete.\n2 devices found"},
                        {1, "Search complete.\nOne device found"},
                        {0, "Search complete.\nNo devices could be found"},
                        {-1, "Search complete.\nNo devices could be found"}};
    for (const Row& r : rows)
        EXPECT_EQ(JVSearchDoneMessage(r.found), r.text) << r.found;
}

// The main window within the screen's work area (a 1280 by 1024 screen with a 30-pixel panel at
// the top): grown by the search results, placed by a project, or larger than the screen.
TEST(StartPage, MainWindowStaysWithinTheWorkArea)
{
    const wxRect area(0, 30, 1280, 994);
    struct Row
    {
        const char* what;
        wxRect wanted;
        wxSize minimum;
        wxRect fitted;
    };
    const Row rows[] = {
        {"fits: stays", {191, 128, 898, 771}, {700, 771}, {191, 128, 898, 771}},
        {"grown by the search results: moves up",
         {191, 128, 898, 963},
         {700, 963},
         {191, 61, 898, 963}},
        {"smaller than the contents need: grows",
         {191, 128, 600, 500},
         {700, 771},
         {191, 128, 700, 771}},
        {"a project's place", {0, 30, 702, 375}, {700, 375}, {0, 30, 702, 375}},
        {"beyond the right and the bottom edge",
         {900, 900, 702, 375},
         {700, 375},
         {578, 649, 702, 375}},
        {"above and left of the area", {-50, 0, 702, 375}, {700, 375}, {0, 30, 702, 375}},
        {"larger than the area", {10, 10, 2000, 1500}, {700, 771}, {0, 30, 1280, 994}},
        {"contents taller than the area", {10, 100, 800, 600}, {700, 1100}, {10, 30, 800, 994}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(JVFitIntoArea(r.wanted, r.minimum, area), r.fitted) << r.what;
}

} // namespace
