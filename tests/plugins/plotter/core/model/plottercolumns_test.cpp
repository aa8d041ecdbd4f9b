// The plot model's column cache and x axis: how points fall into columns, following the newest
// points, fitting, the column under the mouse and the exceeded report.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/plugins/plotter/core/plottertest_support.h"

using namespace plottertest;

namespace
{

std::vector<double> Ramp(unsigned n)
{
    std::vector<double> v(n);
    for (unsigned i = 0; i < n; ++i)
        v[i] = double(i);
    return v;
}

struct FillCase
{
    const char* name;
    unsigned points;
    int zoom;
    bool follow;
    unsigned expectedStart;
    unsigned expectedUsed;
    unsigned pointsInFirstColumn;
};

} // namespace

TEST(PlotterColumns, PointsFallIntoColumnsByZoomAndFollow)
{
    const FillCase cases[] = {
        {"zoom 1 follow shows the last 500", 10000, 1, true, 9500, 500, 1},
        {"zoom 20 follow shows all from 0", 10000, 20, true, 0, 500, 20},
        {"zoom -4 fills 126 columns of one point", 1000, -4, false, 0, 126, 1},
        {"zoom -4 follow keeps 125 points in view", 1000, -4, true, 875, 125, 1},
        {"zoom -1 acts like 1", 800, -1, true, 300, 500, 1},
        {"fewer points than columns", 120, 1, true, 0, 120, 1},
        {"zoom 3 last column is partial", 1000, 3, false, 0, 334, 3},
    };
    for (const FillCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        VectorSource source(Ramp(c.points));
        wxPlotterModel model;
        model.SetSource(&source);
        LayOut(model, 500, 200);
        model.SetXZoom(c.zoom);
        if (c.follow)
            model.SetFlags(wxPLOTTER_FOLLOW);
        model.UpdateColumns(true);
        EXPECT_EQ(model.GetStartIndex(), c.expectedStart);
        ASSERT_EQ(model.GetUsedColumns(), c.expectedUsed);
        const wxPlotterColumn& first = model.GetColumns()[0];
        EXPECT_EQ(first.m_firstLabel, std::to_string(c.expectedStart));
        EXPECT_EQ(first.m_lastLabel, std::to_string(c.expectedStart + c.pointsInFirstColumn - 1));
        EXPECT_EQ(first.m_min, double(c.expectedStart));
        EXPECT_EQ(first.m_max, double(c.expectedStart + c.pointsInFirstColumn - 1));
    }
}

TEST(PlotterColumns, NanColumnsAreEmptyAndOnlyNanKeepsThePreviousExtremes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    VectorSource source({1.0, nan, nan, 5.0, nan, nan});
    wxPlotterModel model;
    model.SetSource(&source);
    LayOut(model, 3, 100);
    model.SetXZoom(2);
    model.UpdateColumns(true);
    ASSERT_EQ(model.GetUsedColumns(), 3u);
    EXPECT_FALSE(model.GetColumns()[0].m_empty);
    EXPECT_FALSE(model.GetColumns()[1].m_empty);
    EXPECT_TRUE(model.GetColumns()[2].m_empty);
    EXPECT_EQ(model.GetMaximum(), 5.0);
    EXPECT_EQ(model.GetMinimum(), 1.0);

    source.Values() = {nan, nan, nan};
    source.SetCount(3);
    source.Changed();
    model.UpdateColumns(true);
    EXPECT_TRUE(model.GetColumns()[0].m_empty);
    EXPECT_EQ(model.GetMaximum(), 5.0);
    EXPECT_EQ(model.GetMinimum(), 1.0);
}

TEST(PlotterColumns, TheLogarithmicScaleLeavesValuesOfZeroAndBelowOut)
{
    VectorSource source({-3.0, 0.0, 0.5, 0.0, -1.0, 100.0});
    wxPlotterModel model;
    model.SetSource(&source);
    LayOut(model, 3, 100);
    model.SetScaleType(wxPLOTTER_SCALE_LOG);
    model.SetXZoom(2);
    model.UpdateColumns(true);
    ASSERT_EQ(model.GetUsedColumns(), 3u);
    EXPECT_TRUE(model.GetColumns()[0].m_empty);
    EXPECT_EQ(model.GetColumns()[1].m_min, 0.5);
    EXPECT_EQ(model.GetColumns()[2].m_max, 100.0);
    EXPECT_EQ(model.GetColumns()[2].m_min, 100.0);
}

TEST(PlotterColumns, FitToWidthTable)
{
    struct Case
    {
        unsigned points;
        int zoom;
    } cases[] = {{250, -2}, {1200, 3}, {500, 1}, {0, 1}, {1, -500}, {350, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.points);
        VectorSource source(Ramp(c.points));
        wxPlotterModel model;
        model.SetSource(&source);
        LayOut(model, 500, 100);
        model.SetXZoom(7);
        model.SetStartIndex(c.points / 2);
        model.SetFlags(wxPLOTTER_FOLLOW);
        model.FitToWidth();
        EXPECT_EQ(model.GetXZoom(), c.zoom);
        EXPECT_EQ(model.GetStartIndex(), 0u);
        EXPECT_FALSE(model.GetFlags() & wxPLOTTER_FOLLOW);
    }
}

// With several pixels per point the hint names the point nearest to the mouse, a bar the one
// whose pixels the mouse is over; with one pixel per point or fewer both are the column there.
TEST(PlotterColumns, TheColumnUnderTheMouseIsTheNearestPointOrTheBarItsPixelsBelongTo)
{
    VectorSource source(Ramp(1000));
    struct Case
    {
        int zoom;
        bool ruler;
        int x;       // from the plot area's left edge
        int nearest; // label of GetColumnAt, -1 for none
        int owner;   // label of GetColumnOfPixel, -1 for none
    } cases[] = {
        // 4 pixels per point: points at 0, 4, 8, ...; the first of 126 columns.
        {-4, false, 0, 0, 0},
        {-4, false, 1, 0, 0},
        {-4, false, 2, 1, 0}, // half-way: the point to the right
        {-4, false, 3, 1, 0},
        {-4, false, 4, 1, 1},
        {-4, false, 5, 1, 1},
        {-4, false, 7, 2, 1},
        {-4, false, 501, 125, 125},
        {-4, false, 502, -1, 125}, // nearer to a point that is not shown
        {-4, false, 504, -1, -1},
        {-4, false, -1, -1, -1},
        // Left of the plot area the Y ruler is; a point's pixels start at the ruler's edge.
        {-4, true, -1, -1, -1},
        {-4, true, 0, 0, 0},
        {-4, true, 3, 1, 0},
        {-3, true, 1, 0, 0},
        {-3, true, 2, 1, 0},
        {-2, true, 1, 1, 0},
        {-2, true, 2, 1, 1},
        // A column per pixel or more points per column: the column there.
        {1, true, 7, 7, 7},
        {2, true, 7, 15, 15},
        {-1, true, 7, 7, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "zoom " << c.zoom << (c.ruler ? " ruler" : "") << " x " << c.x);
        wxPlotterModel model;
        model.SetSource(&source);
        if (c.ruler)
            model.AttachYRuler();
        LayOut(model, 500, 200);
        model.SetXZoom(c.zoom);
        model.UpdateColumns(true);
        const int left = model.GetYRulerWidth();
        ASSERT_EQ(left > 0, c.ruler);
        const int pixels = model.GetPixelsPerColumn();
        for (const bool nearest : {true, false})
        {
            SCOPED_TRACE(nearest ? "nearest point" : "pixel's bar");
            const int label = nearest ? c.nearest : c.owner;
            const wxPlotterColumn* column = nullptr;
            int px = 0, py = 0;
            const bool found = nearest ? model.GetColumnAt(left + c.x, &column, px, py)
                                       : model.GetColumnOfPixel(left + c.x, &column, px, py);
            ASSERT_EQ(found, label >= 0);
            if (!found)
                continue;
            ASSERT_NE(column, nullptr);
            const unsigned points = c.zoom > 0 ? unsigned(c.zoom) : 1u;
            EXPECT_EQ(column->m_lastLabel, std::to_string(unsigned(label)));
            // The point: its column's left pixel, at the middle of its extremes.
            const unsigned index = (unsigned(label) + 1) / points - 1;
            EXPECT_EQ(px, left + int(index) * pixels);
            EXPECT_EQ(py, int(model.GetOrigin() - (column->m_top + column->m_bottom) / 2));
        }
    }
}

// Right of the newest point there is no nearer one: every pixel of its span names it, up to
// the plot's right edge when the plot follows the newest points; past the span of a short
// series nothing is named. Widths that leave the newest point's span whole, cut or a pixel
// wide at the right edge.
TEST(PlotterColumns, EveryPixelRightOfTheNewestPointNamesIt)
{
    struct Case
    {
        unsigned points;
        int zoom;
        int width; // of the window
        bool ruler;
        bool follow;
    } cases[] = {
        {1000, -4, 500, false, true}, {1000, -4, 498, false, true}, {1000, -4, 501, false, true},
        {1000, -2, 500, true, true},  {1000, -3, 500, true, true},  {1000, -7, 503, true, true},
        {1000, -8, 640, false, true}, {10, -4, 500, false, false},  {10, -9, 500, true, false},
        {1, -6, 500, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.points << " points, zoom " << c.zoom << ", width " << c.width
                     << (c.ruler ? ", ruler" : "") << (c.follow ? ", follow" : ""));
        VectorSource source(Ramp(c.points));
        wxPlotterModel model;
        model.SetSource(&source);
        if (c.ruler)
            model.AttachYRuler();
        LayOut(model, c.width, 200);
        model.SetXZoom(c.zoom);
        if (c.follow)
            model.SetFlags(wxPLOTTER_FOLLOW);
        model.UpdateColumns(true);
        const int left = model.GetYRulerWidth();
        const int pixels = -c.zoom;
        const wxPlotterRect plot = model.GetPlotRect();
        ASSERT_GT(model.GetUsedColumns(), 0u);
        const std::string newest = std::to_string(c.points - 1);
        const int at = left + int(model.GetUsedColumns() - 1) * pixels;
        const int end = c.follow ? plot.x + plot.width : at + pixels;
        ASSERT_LE(at, plot.x + plot.width - 1) << "the newest point lies in the plot";
        for (int x = at; x < end; ++x)
        {
            SCOPED_TRACE(::testing::Message() << "x " << x - at << " right of the point");
            const wxPlotterColumn* column = nullptr;
            int px = 0, py = 0;
            ASSERT_TRUE(model.GetColumnAt(x, &column, px, py));
            ASSERT_NE(column, nullptr);
            EXPECT_EQ(column->m_lastLabel, newest);
            EXPECT_EQ(px, at);
        }
        if (!c.follow)
        {
            const wxPlotterColumn* column = nullptr;
            int px = 0, py = 0;
            EXPECT_FALSE(model.GetColumnAt(end, &column, px, py)) << "past the newest span";
        }
    }
}

TEST(PlotterColumns, NewDataAboveTheRangeIsReportedOncePerNewPixel)
{
    VectorSource source({0.0, 1.0});
    wxPlotterModel model;
    model.SetSource(&source);
    LayOut(model, 100, 100); // origin at row 50, one pixel per unit
    model.UpdateColumns(false);
    int64_t top = 0, bottom = 0;
    EXPECT_FALSE(model.TakeExceeded(top, bottom));
    source.Append(80.0);
    model.UpdateColumns(false);
    ASSERT_TRUE(model.TakeExceeded(top, bottom));
    EXPECT_EQ(top, 80);
    EXPECT_EQ(bottom, 0);
    source.Append(3.0);
    model.UpdateColumns(false);
    EXPECT_FALSE(model.TakeExceeded(top, bottom));
    source.Append(-70.0);
    model.UpdateColumns(false);
    EXPECT_TRUE(model.TakeExceeded(top, bottom));
    // Autorange or autoscale take care of it themselves.
    model.SetFlags(wxPLOTTER_AUTOSCALE);
    source.Append(500.0);
    model.UpdateColumns(false);
    EXPECT_FALSE(model.TakeExceeded(top, bottom));
}

TEST(PlotterColumns, AutorangeShiftsWhenTheDataFitsAndRescalesWhenItIsTaller)
{
    VectorSource source({0.0, 60.0});
    wxPlotterModel model;
    model.SetSource(&source);
    LayOut(model, 100, 100);
    model.SetFlags(wxPLOTTER_AUTORANGE);
    model.UpdateColumns(false); // the maximum 10 pixels above the top edge
    EXPECT_EQ(model.GetOrigin(), 60);
    EXPECT_EQ(model.GetYScale(), 1.0);
    source.Append(-100.0);
    model.UpdateColumns(false); // 160 units on 100 pixels
    EXPECT_DOUBLE_EQ(model.GetYScale(), 100.0 / 160.0);
    EXPECT_EQ(model.GetOrigin(), model.GetTopPixel());
    // The cached heights follow the new scale.
    EXPECT_EQ(model.GetColumns()[1].m_top, std::llround(60.0 * 100.0 / 160.0));
}

TEST(PlotterColumns, AutoscaleAndAutorangeExcludeEachOther)
{
    wxPlotterModel model;
    model.SetFlags(wxPLOTTER_AUTORANGE);
    model.SetFlags(wxPLOTTER_AUTOSCALE);
    EXPECT_EQ(model.GetFlags(), unsigned(wxPLOTTER_AUTOSCALE));
    model.SetFlags(wxPLOTTER_AUTORANGE | wxPLOTTER_FOLLOW);
    EXPECT_EQ(model.GetFlags(), unsigned(wxPLOTTER_AUTORANGE | wxPLOTTER_FOLLOW));
}

TEST(PlotterColumns, AHiddenYRulerGivesItsWidthBackToTheColumns)
{
    VectorSource source(Ramp(10));
    wxPlotterModel model;
    model.SetSource(&source);
    model.AttachYRuler();
    LayOut(model, 300, 200);
    const int ruler = model.GetYRulerWidth();
    ASSERT_GT(ruler, 0);
    EXPECT_EQ(model.GetColumnCapacity(), unsigned(300 - ruler));
    model.ShowYRuler(false);
    EXPECT_EQ(model.GetYRulerWidth(), 0);
    EXPECT_EQ(model.GetColumnCapacity(), 300u);
    model.ShowYRuler(true);
    EXPECT_EQ(model.GetColumnCapacity(), unsigned(300 - model.GetYRulerWidth()));
}

TEST(PlotterColumns, TheCacheFollowsARulerThatGrewWithItsLabels)
{
    VectorSource source(Ramp(1000));
    wxPlotterModel model;
    model.SetSource(&source);
    model.AttachYRuler();
    LayOut(model, 300, 200);
    const unsigned before = model.GetColumnCapacity();
    ASSERT_TRUE(model.SetValueRange(1000000.0, 0.0)); // longer labels
    ASSERT_GT(model.GetYRulerWidth(), int(300 - before));
    model.UpdateColumns(true);
    EXPECT_EQ(model.GetColumnCapacity(), unsigned(300 - model.GetYRulerWidth()));
}
