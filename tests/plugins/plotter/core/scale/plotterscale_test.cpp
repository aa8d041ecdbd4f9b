// The plot model's vertical scale: values to pixels and back, ranges, zoom, refused numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/plugins/plotter/core/plottertest_support.h"

using namespace plottertest;

// Checks the arithmetic of the vertical scale on its own and inside a model that has no window.
// Tables of inputs run through fresh objects, so one case cannot affect the next. Refused numbers
// must leave scale and origin as they were, and extreme numbers must leave a valid scale and
// readable labels. The last tests cover the zoom rectangle and the scroll bar state, which depend
// on the points per pixel as well.
TEST(PlotterScale, ValuesAndPixelsBothWays)
{
    struct Case
    {
        int type;
        double scale;
        double value;
        // Height above the origin, not a row: the value 2.5 at one pixel per unit rounds to 3.
        int64_t pixels;
    } cases[] = {
        {1, 1.0, 2.4, 2},
        {1, 1.0, 2.5, 3},
        {1, 40.0, -0.5, -20},
        {1, 40.0, 1e9, 40000000000LL},
        {1, 40.0, 1e300, wxPlotterScale::FarPixels},
        {1, 40.0, -HUGE_VAL, -wxPlotterScale::FarPixels},
        {2, 50.0, 100.0, 100},
        {2, 50.0, 1e-6, -300},
        {2, 50.0, 0.0, -wxPlotterScale::FarPixels},
        {2, 50.0, -5.0, -wxPlotterScale::FarPixels},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        wxPlotterScale s;
        s.SetType(c.type);
        ASSERT_TRUE(s.SetScale(c.scale));
        // The origin must not change ValueToPixels, while PixelToValue takes a row, hence 200 -
        // pixels below.
        s.SetOrigin(200);
        EXPECT_EQ(s.ValueToPixels(c.value), c.pixels);
        // Values held at FarPixels have lost their size, so there is no way back to check.
        if (std::llabs(c.pixels) < wxPlotterScale::FarPixels)
        {
            // Rounding to a whole pixel costs up to half a pixel, which is 0.5 / scale in linear
            // units. The logarithmic cases land on whole pixels, 50 * log10(100) = 100, and need
            // only the relative tolerance.
            EXPECT_NEAR(s.PixelToValue(double(200 - c.pixels)), c.value,
                        std::fabs(c.value) * 1e-12 + (c.type == 1 ? 0.5 / c.scale : 0.0));
        }
    }
}

TEST(PlotterScale, RangesThatCannotBeShownAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    wxPlotterModel model;
    LayOut(model, 100, 200);
    // 20 units on 200 pixels give 10 pixels per unit, and the top value 10 puts the origin at row
    // 100.
    ASSERT_TRUE(model.SetYRange(10.0, -10.0));
    EXPECT_EQ(model.GetYScale(), 10.0);
    EXPECT_EQ(model.GetOrigin(), 100);
    struct Case
    {
        // Equal ends, NaN, reversed ends and infinity are refused. So is 1e308 to -1e308, whose
        // ends are finite but whose difference overflows.
        double top, bottom;
    } refused[] = {{5.0, 5.0},  {nan, 1.0},      {1.0, nan},
                   {-1.0, 1.0}, {HUGE_VAL, 0.0}, {1e308, -1e308}};
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.top);
        EXPECT_FALSE(model.SetYRange(c.top, c.bottom));
        // A refusal has to keep the earlier range whole, not only return false.
        EXPECT_EQ(model.GetYScale(), 10.0);
        EXPECT_EQ(model.GetOrigin(), 100);
    }
    for (double s : {0.0, nan, -1.0, HUGE_VAL})
    {
        EXPECT_FALSE(model.ApplyYScale(s));
        EXPECT_FALSE(model.SetYScale(s));
        EXPECT_EQ(model.GetYScale(), 10.0);
    }
    EXPECT_FALSE(model.ZoomY(0.0));
    // The product overflows to infinity before the call.
    EXPECT_FALSE(model.ZoomY(1e308 * 10));
    EXPECT_FALSE(model.ZoomY(1e308)); // 1e309 pixels per unit is not finite
    EXPECT_EQ(model.GetYScale(), 10.0);
    model.SetScaleType(wxPLOTTER_SCALE_LOG);
    // Zero and negative numbers have no logarithm, so a range that is fine in the linear scale is
    // refused here.
    EXPECT_FALSE(model.SetYRange(100.0, 0.0));
    EXPECT_FALSE(model.SetYRange(100.0, -1.0));
}

TEST(PlotterScale, TheLogarithmicScaleStartsAtTenPixelsPerDecade)
{
    wxPlotterModel model;
    LayOut(model, 100, 200);
    model.SetScaleType(wxPLOTTER_SCALE_LOG);
    EXPECT_EQ(model.GetYScale(), 10.0);
    model.SetScaleType(wxPLOTTER_SCALE_LINEAR);
    // Once 25 has been applied, changing the type must keep it and not bring back the 10.
    model.ApplyYScale(25.0);
    model.SetScaleType(wxPLOTTER_SCALE_LOG);
    EXPECT_EQ(model.GetYScale(), 25.0);
}

TEST(PlotterScale, ARangeSetInTheLogarithmicScaleIsMetAtBothEdges)
{
    wxPlotterModel model;
    LayOut(model, 100, 400);
    model.SetScaleType(wxPLOTTER_SCALE_LOG);
    // From 1e-6 to 100 are 8 decades; 400 pixels divided by 8 give the 50 pixels per decade
    // expected below.
    ASSERT_TRUE(model.SetValueRange(100.0, 1e-6));
    double top = 0, bottom = 0;
    model.GetYRange(top, bottom);
    EXPECT_DOUBLE_EQ(top, 100.0);
    EXPECT_NEAR(bottom, 1e-6, 1e-18);
    EXPECT_EQ(model.GetYScale(), 50.0);
}

TEST(PlotterScale, HostileNumbersReturnAtOnceWithFiniteLabels)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<double> values;
        int type;
    } cases[] = {
        {"1e300", {1e300, -1e300, 1e300}, 1},
        {"1e9 with range 1e-6", {1e9, 1e9 + 1e-6, 1e9 + 2e-6}, 1},
        {"only NaN", {nan, nan, nan, nan}, 1},
        {"log of 1e300 and 1e-300", {1e300, 1e-300, 5e-324}, 2},
        {"denormals", {5e-324, -5e-324, 0.0}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VectorSource source(c.values);
        wxPlotterModel model;
        model.SetSource(&source);
        model.AttachYRuler();
        model.AttachXRuler();
        model.SetScaleType(c.type);
        LayOut(model, 400, 300);
        for (unsigned flags : {unsigned(wxPLOTTER_AUTOSCALE), unsigned(wxPLOTTER_AUTORANGE), 0u})
        {
            // Takes away the flag of the previous round, so that each mode is tested alone.
            model.ClearFlags(wxPLOTTER_AUTOSCALE | wxPLOTTER_AUTORANGE);
            model.SetFlags(flags | wxPLOTTER_FOLLOW);
            model.UpdateColumns(false);
            model.AutoScale();
            model.FitToWidth();
            model.UpdateColumns(false);
            // Two huge steps in opposite directions; whether a step is taken or refused, the scale
            // must remain valid at the end.
            model.ZoomY(1e200);
            model.ZoomY(1e-200);
            // Zero distances could make a tick or label loop run without end if they were used as
            // they are.
            model.SetMinDeltaY(0);
            model.SetLabelSpacing(0);
            for (double s : {0.0, nan, -1.0})
                model.SetYScale(s);
            model.UpdateYRuler(3);
            for (const wxPlotterTick& tick : model.GetYAxis().m_ticks)
            {
                // A label with inf or nan would show that a number that is not finite got as far
                // as the text.
                EXPECT_EQ(tick.m_label.find("inf"), std::string::npos) << tick.m_label;
                EXPECT_EQ(tick.m_label.find("nan"), std::string::npos) << tick.m_label;
            }
            EXPECT_LE(model.GetYAxis().m_ticks.size(), 9u * 302u);
            EXPECT_TRUE(wxPlotterScale::IsValidScale(model.GetYScale()));
        }
    }
}

TEST(PlotterScale, ZoomRectangleTable)
{
    struct Case
    {
        const char* name;
        int zoom;
        // x, y, width and height. The start moves by x in points: 40 pixels at zoom -4 are 10
        // points.
        wxPlotterRect rect;
        unsigned start;
        // The old zoom times the share of the plot width: 10 * 250 / 500 = 5. At zoom 1, 350 of
        // 500 pixels give 500 / 350 = 1.43, which becomes -2. A rectangle wider than the plot
        // changes nothing.
        int newZoom;
    } cases[] = {
        {"125 of 500 at 100", 1, {100, 10, 125, 50}, 100, -4},
        {"half at zoom 10", 10, {0, 10, 250, 50}, 0, 5},
        {"70 percent at zoom 1", 1, {0, 10, 350, 50}, 0, -2},
        {"half at zoom -4", -4, {40, 10, 250, 50}, 10, -8},
        {"wider than the plot", 3, {0, 0, 600, 50}, 0, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> values(100000, 1.0);
        VectorSource source(values);
        wxPlotterModel model;
        model.SetSource(&source);
        LayOut(model, 500, 200);
        model.SetXZoom(c.zoom);
        model.SetFlags(wxPLOTTER_FOLLOW | wxPLOTTER_AUTOSCALE);
        model.SetStartIndex(0);
        // Axis 1 is the horizontal one: it ends following but leaves automatic scaling on.
        model.ApplyZoomRect(c.rect, 1);
        EXPECT_EQ(model.GetStartIndex(), c.start);
        EXPECT_EQ(model.GetXZoom(), c.newZoom);
        EXPECT_EQ(model.GetFlags(), unsigned(wxPLOTTER_AUTOSCALE));
    }
    // The vertical part: the rectangle's rows become the range.
    wxPlotterModel model;
    LayOut(model, 500, 200); // origin 100, one pixel per unit
    model.SetFlags(wxPLOTTER_AUTORANGE);
    // Axis 2 is the vertical one. Rows 50 to 150 around origin 100 become 50 to -50, and the
    // automatic range is switched off.
    model.ApplyZoomRect({0, 50, 10, 100}, 2);
    double top = 0, bottom = 0;
    model.GetYRange(top, bottom);
    EXPECT_DOUBLE_EQ(top, 50.0);
    EXPECT_DOUBLE_EQ(bottom, -50.0);
    EXPECT_EQ(model.GetFlags(), 0u);
}

TEST(PlotterScale, TheScrollBarShowsThePointsInView)
{
    struct Case
    {
        int zoom;
        unsigned points;
        // Points in view: 500 pixels at zoom 20 are 10000, at -3 they are 166.7 and count as 167.
        // At zoom 5 they would be 2500 but stop at the 700 that exist.
        int thumb;
    } cases[] = {
        {1, 10000, 500}, {20, 100000, 10000}, {-4, 10000, 125}, {-3, 10000, 167}, {5, 700, 700}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.zoom);
        VectorSource source(std::vector<double>(c.points, 0.0));
        wxPlotterModel model;
        model.SetSource(&source);
        LayOut(model, 500, 200);
        model.SetXZoom(c.zoom);
        model.SetStartIndex(42);
        const wxPlotterScrollState s = model.GetScrollState();
        EXPECT_EQ(s.m_position, 42);
        EXPECT_EQ(s.m_range, int(c.points));
        EXPECT_EQ(s.m_thumb, c.thumb);
        EXPECT_EQ(s.m_page, c.thumb);
    }
}
