// What the painters draw, as geometry in client rows: lines, bars, the spline, clipping of
// heights far outside the plot, and the rulers' marks.
#include <gtest/gtest.h>

#include <limits>

#include "plugins/plotter/core/model/wxplottergeometry.h"
#include "plugins/plotter/core/model/wxplotterzoom.h"
#include "tests/plugins/plotter/core/plottertest_support.h"

using namespace plottertest;

namespace
{

wxPlotterColumn Column(int64_t top, int64_t bottom)
{
    wxPlotterColumn c;
    c.m_top = top;
    c.m_bottom = bottom;
    c.m_empty = false;
    return c;
}

wxPlotterColumn Empty()
{
    return wxPlotterColumn();
}

wxPlotterPaintFrame Frame(int left, int pixels, int64_t origin, int height)
{
    wxPlotterPaintFrame f;
    f.m_left = left;
    f.m_pixelsPerColumn = pixels;
    f.m_origin = origin;
    f.m_plotHeight = height;
    return f;
}

using Line = std::vector<wxPlotterPoint>;

} // namespace

TEST(PlotterGeometry, LinesJoinColumnsAndGapsBreakThem)
{
    const std::vector<wxPlotterColumn> columns = {Column(10, 0), Column(20, 20), Empty(),
                                                  Column(5, 5),  Empty(),        Column(7, 3)};
    wxPlotterGeometry g;
    wxPlotterLinesGeometry(columns, 6, Frame(30, 1, 100, 200), g);
    // Column 0 from its maximum down to its minimum, then up to column 1's single value.
    ASSERT_EQ(g.m_polylines.size(), 2u);
    EXPECT_EQ(g.m_polylines[0], (Line{{30, 90}, {30, 100}, {31, 80}}));
    EXPECT_EQ(g.m_polylines[1], (Line{{35, 93}, {35, 97}}));
    // A lone column whose values are all equal is a single point.
    EXPECT_EQ(g.m_points, (std::vector<wxPlotterPoint>{{33, 95}}));
}

TEST(PlotterGeometry, OnePixelPerColumnLinesComeAsOneRunPerColumn)
{
    const std::vector<wxPlotterColumn> columns = {
        Column(10, 0), Column(20, 20), Empty(),
        Column(5, 5),  Column(7, 3),   Column(40000000000LL, -40000000000LL)};
    wxPlotterGeometry g;
    wxPlotterLinesGeometry(columns, 6, Frame(30, 1, 100, 200), g, true);
    EXPECT_TRUE(g.m_polylines.empty());
    EXPECT_TRUE(g.m_points.empty());
    // Each column's stroke with half of the line from and to its neighbours; far values are
    // cut at the band around the plot.
    const wxPlotterRect want[] = {
        {30, 90, 1, 11}, {31, 80, 1, 11}, {33, 94, 1, 2}, {34, -2, 1, 100}, {35, -2, 1, 205}};
    ASSERT_EQ(g.m_spans.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(g.m_spans[i].x, want[i].x);
        EXPECT_EQ(g.m_spans[i].y, want[i].y);
        EXPECT_EQ(g.m_spans[i].width, 1);
        EXPECT_EQ(g.m_spans[i].height, want[i].height);
    }
    // Zoomed in, lines again.
    g.Clear();
    wxPlotterLinesGeometry(columns, 6, Frame(30, 4, 100, 200), g, true);
    EXPECT_TRUE(g.m_spans.empty());
    EXPECT_FALSE(g.m_polylines.empty());
}

TEST(PlotterGeometry, LinesFarOutsideThePlotAreClippedWithTheirSlope)
{
    // 1e9 at 40 pixels per unit: a height of 4e10 pixels.
    const std::vector<wxPlotterColumn> columns = {Column(0, 0), Column(40000000000LL, 0),
                                                  Column(0, 0)};
    wxPlotterGeometry g;
    wxPlotterLinesGeometry(columns, 3, Frame(0, 10, 100, 200), g);
    for (const Line& line : g.m_polylines)
        for (const wxPlotterPoint& p : line)
        {
            EXPECT_GE(p.y, -wxPlotterPaintFrame::Margin);
            EXPECT_LE(p.y, 200 + wxPlotterPaintFrame::Margin);
        }
    // The line up from column 0 leaves the plot almost at column 0's x.
    ASSERT_FALSE(g.m_polylines.empty());
    EXPECT_EQ(g.m_polylines[0].front(), (wxPlotterPoint{0, 100}));
    EXPECT_EQ(g.m_polylines[0].back(), (wxPlotterPoint{0, -2}));
}

TEST(PlotterGeometry, BarsTable)
{
    struct Case
    {
        const char* name;
        int pixels;
        unsigned gap;
        wxPlotterColumn column;
        int64_t base;
        wxPlotterRect rect;
    } cases[] = {
        {"1 pixel whatever the gap", 1, 5, Column(30, 30), 0, {10, 70, 1, 30}},
        {"4 pixels and gap 2", 4, 2, Column(30, 30), 0, {10, 70, 2, 30}},
        {"negative goes down from the zero row", 3, 0, Column(-20, -20), 0, {10, 100, 3, 20}},
        {"middle of the extremes", 2, 0, Column(31, 10), 0, {10, 80, 2, 20}},
        {"base 1e-6 on the log scale", 2, 1, Column(100, 100), -300, {10, 0, 1, 202}},
        {"far above is clamped", 2, 0, Column(int64_t(1) << 55, 0), 0, {10, -2, 2, 102}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxPlotterGeometry g;
        wxPlotterBarsGeometry({c.column}, 1, Frame(10, c.pixels, 100, 200), c.base, c.gap, g);
        ASSERT_EQ(g.m_rects.size(), 1u);
        EXPECT_EQ(g.m_rects[0].x, c.rect.x);
        EXPECT_EQ(g.m_rects[0].y, c.rect.y);
        EXPECT_EQ(g.m_rects[0].width, c.rect.width);
        EXPECT_EQ(g.m_rects[0].height, c.rect.height);
    }
}

TEST(PlotterGeometry, SplineThroughRunsOfAtLeastTwoColumns)
{
    wxPlotterSplineGeometry spline;
    wxPlotterGeometry g;
    spline.Build({Column(10, 0), Column(50, 0), Column(20, 0)}, 3, Frame(0, 5, 100, 200), g);
    ASSERT_EQ(g.m_polylines.size(), 1u);
    EXPECT_EQ(g.m_polylines[0].size(), 25u);
    EXPECT_EQ(g.m_polylines[0].front(), (wxPlotterPoint{0, 90}));
    EXPECT_EQ(g.m_polylines[0][12], (wxPlotterPoint{5, 50}));
    EXPECT_EQ(g.m_polylines[0].back(), (wxPlotterPoint{10, 80}));
    EXPECT_EQ(spline.GetCachedCount(), 3u);
    // An isolated column between empty ones draws nothing; the two runs draw one each.
    g.Clear();
    spline.Build({Column(1, 0), Column(2, 0), Empty(), Column(3, 0), Empty(), Column(4, 0),
                  Column(5, 0), Column(6, 0)},
                 8, Frame(0, 1, 100, 200), g);
    ASSERT_EQ(g.m_polylines.size(), 2u);
    EXPECT_EQ(g.m_polylines[0].size(), 13u);
    EXPECT_EQ(g.m_polylines[1].size(), 25u);
    g.Clear();
    spline.Build({Column(1, 0)}, 1, Frame(0, 1, 100, 200), g);
    EXPECT_TRUE(g.m_polylines.empty());
}

TEST(PlotterGeometry, RulerMarksAndLines)
{
    VectorSource source(std::vector<double>(1000, 0.0));
    wxPlotterModel model;
    model.SetSource(&source);
    model.AttachXRuler();
    model.AttachYRuler();
    LayOut(model, 400, 220);
    model.SetLabelSpacing(0); // taken as 1
    EXPECT_EQ(model.GetLabelSpacing(), 1);
    model.SetLabelSpacing(100);
    model.SetXZoom(-2);
    model.UpdateColumns(true);
    const auto marks = wxPlotterXRulerMarks(model);
    const int left = model.GetYRulerWidth();
    ASSERT_EQ(marks.size(), 2u); // columns 0 and 100 of the used ones
    EXPECT_EQ(marks[0].x, left);
    EXPECT_EQ(marks[1].x, left + 200);
    EXPECT_EQ(*marks[1].m_label, "100");
    // The plot is 200 rows high, the value 0 in the middle; the zero line is the one at 0.
    const auto lines = wxPlotterYRulerLines(model);
    bool zero = false;
    for (const auto& l : lines)
        if (l.m_kind == wxPlotterYLine::Zero)
        {
            zero = true;
            EXPECT_EQ(l.m_row, 110);
            EXPECT_EQ(*l.m_label, "0");
        }
    EXPECT_TRUE(zero);
}

TEST(PlotterGeometry, ZoomStepsAndTheBand)
{
    int z = 2;
    std::vector<int> down, up;
    for (int i = 0; i < 3; ++i)
        down.push_back(z = wxPlotterWheelXZoom(z, -1));
    EXPECT_EQ(down, (std::vector<int>{1, -2, -3}));
    for (int i = 0; i < 3; ++i)
        up.push_back(z = wxPlotterWheelXZoom(z, 1));
    EXPECT_EQ(up, (std::vector<int>{-2, -1, 2}));
    EXPECT_EQ(wxPlotterCommandXZoom(-2, 1), 2);
    EXPECT_EQ(wxPlotterCommandXZoom(-1, 1), 2);
    EXPECT_EQ(wxPlotterCommandXZoom(1, -1), -2);
    EXPECT_EQ(wxPlotterCommandXZoom(5, -1), 4);

    wxPlotterRect r;
    EXPECT_FALSE((wxPlotterBand{10, 10, 0, 5}).Normalised(r));
    EXPECT_FALSE((wxPlotterBand{10, 10, 5, 0}).Normalised(r));
    ASSERT_TRUE((wxPlotterBand{110, 80, -60, -30}).Normalised(r));
    wxPlotterRect l;
    ASSERT_TRUE((wxPlotterBand{50, 50, 60, 30}).Normalised(l));
    EXPECT_EQ(r.x, l.x);
    EXPECT_EQ(r.y, l.y);
    EXPECT_EQ(r.width, l.width);
    EXPECT_EQ(r.height, l.height);
}
