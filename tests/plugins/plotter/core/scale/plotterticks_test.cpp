// The vertical ruler's ticks: the step search, linear ticks from whole indexes, the decades of
// the logarithmic scale, and bounded lists for any numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/plugins/plotter/core/plottertest_support.h"

using namespace plottertest;

namespace
{

// Checks the functions that turn a scale and a range into ruler ticks, then the same ticks as a
// model builds them. The tests go from choosing a step, through linear ticks and logarithmic
// decades, to the model's ruler with its spacing and width. Most compare labels, which this helper
// takes from the major ticks only, in list order. Every list has a largest size, because extreme
// ranges would otherwise ask for endless ticks.
std::vector<std::string> Labels(const std::vector<wxPlotterTick>& ticks)
{
    std::vector<std::string> labels;
    for (const wxPlotterTick& t : ticks)
        if (t.m_major)
            labels.push_back(t.m_label);
    return labels;
}

wxPlotterScale Linear(double scale)
{
    wxPlotterScale s;
    s.SetScale(scale);
    return s;
}

} // namespace

TEST(PlotterTicks, StepIsTheSmallestOneTwoFiveAtLeastTheDistance)
{
    struct Case
    {
        double scale;
        int distance;
        // The step times the scale must reach the distance: at 4e8 pixels per unit, 25 pixels are
        // 6.25e-8 units, so the next step is 1e-7.
        double step;
    } cases[] = {
        {200.0, 25, 0.2},   // 0.1 would be 20 pixels
        {1.0, 25, 50.0},    // walking up
        {25.0, 25, 1.0},    // exactly one unit
        {24.9, 25, 1.0},    // 24.9 rounds to 25
        {1000.0, 25, 0.05}, // walking down
        {1e-6, 25, 5e7},    {1e12, 10, 1e-11}, {4e8, 25, 1e-7}, {1.0, 1, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        EXPECT_DOUBLE_EQ(wxPlotterTickStep(Linear(c.scale), c.distance), c.step);
    }
}

TEST(PlotterTicks, LinearTicksComeFromWholeIndexes)
{
    struct Case
    {
        const char* name;
        double top, bottom, step;
        // The first index is the quotient cut towards zero: -0.37 / 0.1 starts at -3, and 0.37 /
        // 0.1 at 3, one tick below the range. Multiplying an index by the step keeps zero exact,
        // where repeated adding would leave a tiny remainder.
        std::vector<std::string> labels;
    } cases[] = {
        {"0 to 1 by 0.2", 1.0, 0.0, 0.2, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
        {"from -0.37 on", 0.05, -0.37, 0.1, {"-0.3", "-0.2", "-0.1", "0"}},
        {"from 0.37 just below", 0.6, 0.37, 0.1, {"0.3", "0.4", "0.5", "0.6"}},
        {"zero is 0, not 5.55112e-17", 0.0, -0.3, 0.1, {"-0.3", "-0.2", "-0.1", "0"}},
        {"never -0", 0.3, -0.05, 0.1, {"0", "0.1", "0.2", "0.3"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Labels(wxPlotterLinearTicks(Linear(100.0), c.top, c.bottom, c.step, 100)),
                  c.labels);
    }
}

TEST(PlotterTicks, AStepBelowTheSpacingOfDoublesEndsAtTheBound)
{
    // Near 1e9 doubles lie 1.2e-7 apart: adding 1e-9 never arrives at the top.
    const auto ticks = wxPlotterLinearTicks(Linear(1e10), 1e9 + 1e-6, 1e9, 1e-9, 18);
    // The last argument is the largest number of ticks, and it is what ends the list here.
    EXPECT_LE(ticks.size(), 18u);
    EXPECT_FALSE(ticks.empty());
    for (const auto& t : ticks)
        EXPECT_EQ(t.m_label, "1e+09");
    // The width of this range overflows to infinity, so no tick count can be derived from it.
    EXPECT_TRUE(wxPlotterLinearTicks(Linear(1.0), 1e308, -1e308, 1e-300, 50).size() <= 50u);
}

TEST(PlotterTicks, DecadesOfTheLogarithmicScale)
{
    wxPlotterScale s;
    s.SetType(wxPLOTTER_SCALE_LOG);
    s.SetScale(50.0);
    s.SetOrigin(100);
    const auto ticks = wxPlotterLogTicks(s, 100.0, 1e-6, true, 1000);
    EXPECT_EQ(Labels(ticks),
              (std::vector<std::string>{"1.00E-7", "1.00E-6", "1.00E-5", "1.00E-4", "1.00E-3",
                                        "1.00E-2", "1.00E-1", "1.00E0", "1.00E1", "1.00E2"}));
    // The list starts one decade below the bottom, at 1e-7: 50 * -7 = -350, measured from the
    // value 1 and not from the origin.
    EXPECT_EQ(ticks.front().m_height, -350);
    // 50 pixels per decade: 2 to 9 lie 15, 9, 6, 5, 4, 3, 3, 2 pixels above each other; all
    // are more than 1 apart.
    int64_t previous = ticks.front().m_height;
    size_t minors = 0;
    for (size_t i = 1; i < ticks.size(); ++i)
    {
        EXPECT_GT(ticks[i].m_height - previous, 1);
        previous = ticks[i].m_height;
        minors += !ticks[i].m_major;
        if (!ticks[i].m_major)
        {
            EXPECT_TRUE(ticks[i].m_label.empty());
        }
    }
    // Each of the ten decades has the minor ticks 2 to 9, the topmost one too.
    EXPECT_EQ(minors, 10u * 8u);
    // At 10 pixels per decade the upper minor ticks crowd and are left out.
    s.SetScale(10.0);
    const auto tight = wxPlotterLogTicks(s, 100.0, 1e-6, true, 1000);
    // With nothing left out there would be 10 * 9 = 90 ticks.
    EXPECT_LT(tight.size(), 90u);
    int64_t last = tight.front().m_height;
    for (size_t i = 1; i < tight.size(); ++i)
    {
        // Only minor ticks give way; a decade stays even when it is right above a minor tick.
        if (!tight[i].m_major)
        {
            EXPECT_GT(tight[i].m_height - last, 1);
        }
        last = tight[i].m_height;
    }
    // Without minor ticks the ten decades are still complete.
    EXPECT_EQ(Labels(wxPlotterLogTicks(s, 100.0, 1e-6, false, 1000)).size(), 10u);
}

TEST(PlotterTicks, LogarithmicTicksForNumbersAtTheEdges)
{
    wxPlotterScale s;
    s.SetType(wxPLOTTER_SCALE_LOG);
    s.SetScale(1.0);
    struct Case
    {
        double top, bottom;
        // Decades start no lower than 1e-299, also for a bottom of zero or less. From there to 1
        // are 300 decades, and 600 end at 1e300. A range wholly below 1e-299 gets none.
        size_t most;
        const char* first;
    } cases[] = {
        {1e308, 1e-320, 600, "1.00E-299"},
        {HUGE_VAL, 0.0, 600, "1.00E-299"},
        {1e-305, 1e-310, 0, nullptr},
        {1.0, -5.0, 300, "1.00E-299"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bottom);
        const auto labels = Labels(wxPlotterLogTicks(s, c.top, c.bottom, false, 1000));
        EXPECT_LE(labels.size(), c.most);
        if (c.first)
        {
            ASSERT_FALSE(labels.empty());
            EXPECT_EQ(labels.front(), c.first);
        }
    }
    // The range has hundreds of decades, so the limit of 7 decides.
    EXPECT_EQ(Labels(wxPlotterLogTicks(s, 1e308, 1e-300, false, 7)).size(), 7u);
}

TEST(PlotterTicks, TheRulerOfAModelIsBoundedByItsHeight)
{
    wxPlotterModel model;
    model.AttachYRuler();
    LayOut(model, 300, 200);
    ASSERT_TRUE(model.SetValueRange(1.0, 0.0));
    // 200 pixels for one unit: step 0.2.
    EXPECT_DOUBLE_EQ(model.GetYAxis().m_step, 0.2);
    model.SetMinDeltaY(1);
    // At a distance of one pixel the step is 0.005, which makes 201 ticks from 0 to 1.
    EXPECT_LE(model.GetYAxis().m_ticks.size(), 202u);
    model.SetMinDeltaY(0); // taken as 1
    EXPECT_EQ(model.GetMinDeltaY(), 1);
    EXPECT_EQ(model.GetYAxis().m_step, 0.005);
    // Labels and their measured width.
    model.SetMinDeltaY(25);
    // Ten pixels per character make the width predictable without a font.
    model.SetTextWidth([](const std::string& t) { return int(t.size()) * 10; });
    // Measures the labels again, now with the function just set.
    model.UpdateYRuler(2);
    EXPECT_EQ(model.GetYRulerWidth(), 3 * 10 + 5); // "0.2"
}
