// The time plot's frame arithmetic without a window: the zoom commands keep the middle value
// and point in place and step the x zoom as the commands do; a pan step; the screenshot's
// format by the chosen name.
#include <gtest/gtest.h>

#include <cmath>

#include "plugins/addon_chart/core/jvplotlogic.h"
#include "plugins/plotter/core/model/wxplottermodel.h"
#include "tests/plugins/plotter/core/plottertest_support.h"

using namespace yrk;
using plottertest::VectorSource;

namespace
{

// A model of 400 x 300 pixels over n points rising by 1 per point.
struct Plot
{
    // The points are appended before the model gets the source and the size is set before
    // UpdateColumns, so the model is ready to be asked for values and positions once the
    // constructor ends.
    explicit Plot(unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            source.Append(double(i));
        model.SetSource(&source);
        model.SetClientSize(400, 300);
        model.OnSizeChanged();
        model.UpdateColumns(false);
    }
    // Declared before the model, so it is built first and destroyed last: the model is handed a
    // pointer to it.
    VectorSource source;
    wxPlotterModel model;
};

// Taken from the height of the plot rectangle, not from the 300 pixels of the client area.
double MiddleValue(const wxPlotterModel& m)
{
    return m.PixelToValue(m.GetPlotRect().height / 2.0);
}

// The first point shown plus half the width in points: from start 20000 with 1 point per column
// and a width of 200, it is 20100.
double MiddlePoint(const wxPlotterModel& m)
{
    return m.GetStartIndex() + m.GetPointsPerColumn() * m.GetPlotRect().width * 0.5;
}

} // namespace

// Start 20000 of 100000 points leaves room on both sides, so no step runs into the stop at the
// first point that the next test covers.
TEST(PlotZoomBoth, StepsTheXZoomAsTheCommandsDoAndKeepsTheMiddleInPlace)
{
    Plot p(100000);
    p.model.SetXZoom(8);
    p.model.SetStartIndex(20000);
    p.model.SetFlags(wxPLOTTER_FOLLOW | wxPLOTTER_AUTOSCALE);
    // Taken once before the first step, so the drift of all steps together has to stay within the
    // tolerances below, not just that of a single step.
    const double value = MiddleValue(p.model);
    const double point = MiddlePoint(p.model);
    const double scale = p.model.GetYScale();
    // In: 8 7 ... 2 1 -2 -3; out again: -2 2 3.
    const int expected[] = {7, 6, 5, 4, 3, 2, 1, -2, -3};
    for (int zoom : expected)
    {
        JVPlotZoomBoth(p.model, -1);
        ASSERT_EQ(p.model.GetXZoom(), zoom);
        // One pixel of tolerance, which narrows in units of value as the scale grows.
        EXPECT_NEAR(MiddleValue(p.model), value, 1.0 / p.model.GetYScale());
        // The start is a whole point, so the middle may be off by one point and one column.
        EXPECT_NEAR(MiddlePoint(p.model), point, 1.0 + p.model.GetPointsPerColumn());
    }
    // Nine steps in, each by the factor 1.33, make the scale about 13.02 times the first one.
    EXPECT_NEAR(p.model.GetYScale(), scale * std::pow(1.33, 9), scale * 1e-9);
    EXPECT_EQ(p.model.GetFlags() & (wxPLOTTER_FOLLOW | wxPLOTTER_AUTOSCALE | wxPLOTTER_AUTORANGE),
              0u);
    // The way out is no mirror of the way in: from -2 it goes straight to 2 and leaves out 1.
    for (int zoom : {-2, 2, 3})
    {
        JVPlotZoomBoth(p.model, +1);
        ASSERT_EQ(p.model.GetXZoom(), zoom);
        EXPECT_NEAR(MiddleValue(p.model), value, 1.0 / p.model.GetYScale());
        EXPECT_NEAR(MiddlePoint(p.model), point, 1.0 + p.model.GetPointsPerColumn());
    }
    // Out from -1 also gives 2.
    p.model.SetXZoom(-1);
    JVPlotZoomBoth(p.model, +1);
    EXPECT_EQ(p.model.GetXZoom(), 2);
}

// Zooming out around the middle widens the range on both sides, which from start 0 would need
// points before the first one. The start has to stay at 0 and the middle gives way.
TEST(PlotZoomBoth, NearTheStartTheStartStaysAtTheFirstPoint)
{
    Plot p(1000);
    p.model.SetXZoom(1);
    p.model.SetStartIndex(0);
    JVPlotZoomBoth(p.model, +1);
    EXPECT_EQ(p.model.GetXZoom(), 2);
    EXPECT_EQ(p.model.GetStartIndex(), 0u);
}

TEST(PlotPan, TheCurveFollowsTheMouseBothWaysAndStopsAtTheFirstPoint)
{
    Plot p(1000);
    p.model.SetStartIndex(10);
    p.model.SetFlags(wxPLOTTER_FOLLOW | wxPLOTTER_AUTORANGE);
    // The origin counts in pixels, so a vertical drag is checked as a plain sum.
    const int64_t origin = p.model.GetOrigin();
    // Dragged 5 pixels right and 7 down: five points back, the curve 7 rows lower.
    EXPECT_TRUE(JVPlotPanStep(p.model, 100, 100, 105, 107));
    EXPECT_EQ(p.model.GetStartIndex(), 5u);
    EXPECT_EQ(p.model.GetOrigin(), origin + 7);
    EXPECT_EQ(p.model.GetFlags(), 0u);
    EXPECT_TRUE(JVPlotPanStep(p.model, 105, 107, 95, 107));
    // Ten pixels to the left move the start forward from 5 to 15, one point per pixel.
    EXPECT_EQ(p.model.GetStartIndex(), 15u);
    // Past the first point: it stops there, and a further drag moves nothing.
    EXPECT_TRUE(JVPlotPanStep(p.model, 95, 107, 200, 107));
    // 105 pixels to the right from start 15 would give -90, so the step is cut at 0. It still
    // returns true because something moved.
    EXPECT_EQ(p.model.GetStartIndex(), 0u);
    EXPECT_FALSE(JVPlotPanStep(p.model, 200, 107, 210, 107));
    EXPECT_EQ(p.model.GetStartIndex(), 0u);
    // Past the last point nothing moves.
    EXPECT_FALSE(JVPlotPanStep(p.model, 0, 0, -5000, 0));
    // Unlike at the front, a step beyond the end is refused as a whole: the start does not go to
    // the last point.
    EXPECT_EQ(p.model.GetStartIndex(), 0u);
}

TEST(PlotPan, EveryDragStepEndsAutorangeAndAutoscaleASidewaysOneToo)
{
    struct Case
    {
        const char* what;
        // The mouse movement in pixels, right and down positive.
        int dx, dy;
        unsigned flags;
    };
    const Case cases[] = {
        {"sideways, autoscale", 5, 0, wxPLOTTER_AUTOSCALE},
        {"sideways, autorange", -5, 0, wxPLOTTER_AUTORANGE},
        {"up and down only", 0, 3, wxPLOTTER_AUTOSCALE},
        {"past the first point", 500, 0, wxPLOTTER_AUTOSCALE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Plot p(1000);
        p.model.SetStartIndex(10);
        p.model.SetFlags(c.flags);
        const int64_t origin = p.model.GetOrigin();
        // The result is not looked at here: this test is about the flags and the origin.
        JVPlotPanStep(p.model, 100, 100, 100 + c.dx, 100 + c.dy);
        EXPECT_EQ(p.model.GetFlags() & (wxPLOTTER_AUTORANGE | wxPLOTTER_AUTOSCALE), 0u);
        // A sideways step has a dy of 0, so the origin must stay exactly where it was although the
        // flags go.
        EXPECT_EQ(p.model.GetOrigin(), origin + c.dy);
    }
}

// The table pins down that case does not matter, that only the last extension counts, that a dot
// in a folder's name is none, and that a name made of the extension alone still picks the format.
TEST(PlotScreenshotName, TheExtensionPicksTheFormatAndAnyOtherNameIsABitmap)
{
    struct Case
    {
        const char* chosen;
        JVImageKind kind;
    };
    const Case cases[] = {
        {"/tmp/a.bmp", JVImageKind::Bmp},     {"/tmp/a.BMP", JVImageKind::Bmp},
        {"/tmp/a.png", JVImageKind::Png},     {"/tmp/a.Png", JVImageKind::Png},
        {"/tmp/a.jpg", JVImageKind::Jpeg},    {"/tmp/a.JPEG", JVImageKind::Jpeg},
        {"/tmp/a.gif", JVImageKind::Bmp},     {"/tmp/a", JVImageKind::Bmp},
        {"/tmp/dir.png/a", JVImageKind::Bmp}, {"/tmp/a.", JVImageKind::Bmp},
        {"/tmp/.png", JVImageKind::Png},      {"/tmp/a.png.gif", JVImageKind::Bmp},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        // Compared as int so that a failure prints plain numbers.
        EXPECT_EQ(int(JVScreenshotKind(c.chosen)), int(c.kind));
    }
}
