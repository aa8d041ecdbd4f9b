// The plot window on a real display: a synthetic series drawn by each painter, the rulers of
// both scales, the rubber band and its events, checked on the buffer's pixels.
#include <gtest/gtest.h>

#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cmath>

#include "plugins/plotter/wxplottercontainer.h"
#include "plugins/plotter/wxplotterpainters.h"
#include "plugins/plotter/wxplotterruler.h"
#include "plugins/plotter/wxplotterwindow.h"
#include "tests/plugins/plotter/core/plottertest_support.h"
#include "tests/plugins/plotter/plotgui_support.h"

using namespace plotgui;
using plottertest::VectorSource;

namespace
{

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// Drives real plot windows and checks what they paint. PlotFrame opens a frame with one plot and
// connects it to an in-memory source; a test fills the source, calls SetCount, sets zoom and
// range, and redraws. The picture is then read from the plot's buffer, so the tests do not depend
// on what the screen shows. Mouse input is made by hand and passed straight to the window, so its
// effects can be checked on the next line. The last test puts two plots in a container with a
// shared scroll bar.
const Rgb White{255, 255, 255};
const Rgb Black{0, 0, 0};

// A frame whose whole client area is one plot window of the given size.
class PlotFrame : public ::testing::Test
{
protected:
    // Opens the window and waits for its size. A failed assertion here leaves only this method,
    // not the test that called it.
    void Open(int width, int height)
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "plot test");
        // The zoom tests bind their handlers to this id, so the two must agree.
        m_plot = new wxPlotterWindow(m_frame, 10009);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_plot, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->SetClientSize(width, height);
        m_frame->Show();
        // The display system sets the size some time after Show. Every row and column checked
        // later relies on exactly this size.
        ASSERT_TRUE(PumpUntil([&] { return m_plot->GetClientSize() == wxSize(width, height); }))
            << m_plot->GetClientSize().x << "x" << m_plot->GetClientSize().y;
        m_plot->SetSource(&m_source);
    }
    void TearDown() override
    {
        // Stays null when a test fails before the frame is made.
        if (m_frame)
            m_frame->Destroy();
        // Destroy only schedules a top-level window for deletion, so events are handled here while
        // m_source still exists.
        Pump(20);
    }
    wxImage Buffer() const { return m_plot->GetBuffer().ConvertToImage(); }
    // The darkest row of column x between two rows.
    static int DarkRow(const wxImage& image, int x, int from, int to)
    {
        // The search runs downwards and stops at the first dark pixel, so the topmost row counts
        // where several are dark; -1 means there is none.
        for (int y = from; y <= to; ++y)
            if (Pixel(image, x, y).IsDark())
                return y;
        return -1;
    }

    wxFrame* m_frame = nullptr;
    // Belongs to the frame as its child window and is deleted with it.
    wxPlotterWindow* m_plot = nullptr;
    // The plot gets its address, so tests change this object in place instead of replacing it.
    VectorSource m_source;
};

} // namespace

TEST_F(PlotFrame, StraightLinesAtTheirRows)
{
    Open(400, 200);
    std::vector<double> v(400);
    for (int i = 0; i < 400; ++i)
        v[i] = i < 200 ? 0.5 : -0.5;
    v[300] = std::nan("");
    m_source.Values() = v;
    // Assigning the vector does not tell the source its new length; this does.
    m_source.SetCount(400);
    ASSERT_TRUE(m_plot->SetValueRange(1.0, -1.0)); // 100 pixels per unit, 0 at row 100
    m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
    const wxImage image = Buffer();
    for (int x : {10, 100, 198})
    {
        SCOPED_TRACE(x);
        // 0.5 * 100 pixels above row 100 is row 50. The check of row 51 shows that the line is one
        // pixel thick.
        EXPECT_EQ(DarkRow(image, x, 0, 199), 50);
        EXPECT_FALSE(Pixel(image, x, 51).IsDark());
    }
    for (int x : {202, 250, 298, 303, 399})
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(DarkRow(image, x, 0, 199), 150);
    }
    // The step down between columns 199 and 200 is drawn; the NaN breaks the line.
    EXPECT_EQ(DarkRow(image, 199, 60, 140) >= 0 || DarkRow(image, 200, 60, 140) >= 0, true);
    // Not one dark pixel in the whole column of the NaN, so the neighbours are not joined across
    // it.
    EXPECT_EQ(DarkRow(image, 300, 0, 199), -1);
    EXPECT_EQ(Pixel(image, 5, 5), White);
    Screenshot(m_frame, image, "lines");
}

namespace
{

// Hands the event directly to the window's handler, so it is dealt with before this returns and
// the real pointer plays no part.
void Mouse(wxWindow* w, wxEventType type, int x, int y, bool left)
{
    wxMouseEvent e(type);
    e.SetPosition(wxPoint(x, y));
    // The event type alone does not set the button state, so it is given separately; during a drag
    // it must be true.
    e.m_leftDown = left;
    e.SetEventObject(w);
    e.SetId(w->GetId());
    w->GetEventHandler()->ProcessEvent(e);
}

// Takes a range of reds, so the band's pixels need not have one exact colour.
bool IsRed(const Rgb& c)
{
    return c.r > 200 && c.g < 80 && c.b < 80;
}

// Counts the pixels that pass the test. The callers mostly compare with a generous lower limit or
// with 0, so the exact pattern of a line or a letter does not matter.
int CountIn(const wxImage& image, const wxRect& r, bool (*test)(const Rgb&))
{
    int n = 0;
    for (int y = r.y; y < r.GetBottom(); ++y)
        for (int x = r.x; x < r.GetRight(); ++x)
            n += test(Pixel(image, x, y));
    return n;
}

} // namespace

TEST_F(PlotFrame, BarsAreAsWideAsAColumnLessTheGap)
{
    Open(400, 200);
    m_source.Values() = {0.5, -0.5, 0.25, std::nan(""), 0.75};
    m_source.SetCount(5);
    m_plot->SetGraphPainter(wxPLOTTER_PAINTER_BARS);
    ASSERT_EQ(m_plot->GetGraphPainter()->GetType(), 1);
    // Four pixels per point at zoom -4 less the gap of 2 leave bars 2 pixels wide.
    static_cast<wxPlotterGraphBars*>(m_plot->GetGraphPainter())->SetGap(2);
    // Without an outline, the pixels checked show the fill alone.
    m_plot->SetPen(0, *wxTRANSPARENT_PEN);
    m_plot->SetBrush(3, wxBrush(wxColour(0, 200, 0)));
    // Point i starts at column 4 * i, so the five bars start at 0, 4, 8, 12 and 16.
    m_plot->SetXZoom(-4);
    ASSERT_TRUE(m_plot->SetValueRange(1.0, -1.0));
    m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
    const wxImage image = Buffer();
    const Rgb green{0, 200, 0};
    // Up from the zero row to the value, or down for a negative one; 2 of 4 pixels wide.
    EXPECT_EQ(Pixel(image, 0, 75), green);
    // The first bar reaches from row 100 up to row 50: 51 is inside, while 45 and 105 below are
    // outside.
    EXPECT_EQ(Pixel(image, 1, 51), green);
    // Column 2 is the first one of the gap.
    EXPECT_EQ(Pixel(image, 2, 75), White);
    EXPECT_EQ(Pixel(image, 0, 45), White);
    EXPECT_EQ(Pixel(image, 0, 105), White);
    // -0.5 hangs from row 100 down to row 150, so 125 is filled and 95 is not.
    EXPECT_EQ(Pixel(image, 4, 125), green);
    EXPECT_EQ(Pixel(image, 4, 95), White);
    // 0.25 ends at row 75, so row 80 lies just inside the bar.
    EXPECT_EQ(Pixel(image, 8, 80), green);
    EXPECT_EQ(Pixel(image, 12, 99), White); // NaN: no bar
    // 0.75 ends at row 25, so row 30 lies just inside.
    EXPECT_EQ(Pixel(image, 16, 30), green);
    Screenshot(m_frame, image, "bars");
}

TEST_F(PlotFrame, SplinePassesThroughTheMaxima)
{
    Open(400, 200);
    m_source.Values() = {0.0, 0.5, 0.0, -0.5, 0.0};
    m_source.SetCount(5);
    m_plot->SetGraphPainter(wxPLOTTER_PAINTER_SPLINE);
    // 80 pixels per point put the five points at columns 0, 80, 160, 240 and 320.
    m_plot->SetXZoom(-80);
    ASSERT_TRUE(m_plot->SetValueRange(1.0, -1.0));
    m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
    const wxImage image = Buffer();
    // 100 - 100 * value for each point.
    const int rows[] = {100, 50, 100, 150, 100};
    // The two end points are left out; only points with a neighbour on both sides are checked.
    for (int i = 1; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const int row = DarkRow(image, 80 * i, 0, 199);
        EXPECT_NEAR(row, rows[i], 1);
    }
    // Smooth between them: a quarter of the way from the first maximum down, still near it.
    const int between = DarkRow(image, 100, 0, 199);
    // Column 100 is 20 of 80 pixels past the maximum. A straight line would be at row 62 or 63
    // there, and the limits leave room for the curve on both sides of it.
    EXPECT_GT(between, 50);
    EXPECT_LT(between, 80);
    Screenshot(m_frame, image, "spline");
}

TEST_F(PlotFrame, LogarithmicRulerWithDecadesAndMinorLines)
{
    // The X ruler takes 20 of the 420 rows, which leaves 400 for 8 decades.
    Open(460, 420);
    // Constructing a ruler on the plot is enough to attach it, so the pointer is not kept.
    new wxPlotterRulerX(m_plot);
    new wxPlotterRulerY(m_plot);
    std::vector<double> v(400);
    // The exponents rise evenly from -6 to 2. Point 200 has -1.99, which at 50 pixels per decade
    // is about row 200, as checked further down.
    for (int i = 0; i < 400; ++i)
        v[i] = std::pow(10.0, -6.0 + 8.0 * i / 399.0);
    m_source.Values() = v;
    m_source.SetCount(400);
    // Set before the range, so that the range is divided into decades.
    m_plot->SetScaleType(wxPLOTTER_SCALE_LOG);
    ASSERT_TRUE(m_plot->SetValueRange(100.0, 1e-6)); // 50 pixels per decade, 1 at row 100
    m_plot->SetLabelSpacing(100);
    m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
    const wxImage image = Buffer();
    std::string labels;
    for (const wxPlotterTick& t : m_plot->GetModel().GetYAxis().m_ticks)
        if (t.m_major)
            labels += t.m_label + " ";
    EXPECT_EQ(labels, "1.00E-7 1.00E-6 1.00E-5 1.00E-4 1.00E-3 1.00E-2 1.00E-1 1.00E0 1.00E1 "
                      "1.00E2 ");
    // The width depends on the font in use, so all columns below are counted from it.
    const int ruler = m_plot->GetYRulerWidth();
    ASSERT_GT(ruler, 30);
    EXPECT_EQ(m_plot->GetPlotRect(), wxRect(ruler, 0, 460 - ruler, 400));
    const Rgb grey{192, 192, 192};
    const auto isGrey = [](const Rgb& c) { return c.r == 192 && c.g == 192 && c.b == 192; };
    // Help lines at the decades (1 at row 100, 1e-3 at row 250), dotted, across the plot; a
    // minor line at 2 (row 85).
    for (int row : {100, 250, 85})
    {
        SCOPED_TRACE(row);
        int greys = 0;
        // Starts one column inside the plot, clear of the ruler's edge.
        for (int x = ruler + 1; x < 460; ++x)
            greys += isGrey(Pixel(image, x, row));
        EXPECT_GT(greys, 50);
        // Fewer than the full width, because a solid line would be wrong here.
        EXPECT_LT(greys, 460 - ruler);
    }
    EXPECT_EQ(Pixel(image, 1, 90), grey);
    // Labels hang below their lines: text in rows 101 to 115 of the ruler, none just above.
    EXPECT_GT(
        CountIn(image, wxRect(2, 101, ruler - 4, 14), [](const Rgb& c) { return c.IsDark(); }), 5);
    // The rows above the decade at row 100 must be free of text, which shows that the label is not
    // centred on its line.
    EXPECT_EQ(CountIn(image, wxRect(2, 88, ruler - 4, 12), [](const Rgb& c) { return c.IsDark(); }),
              0);
    // The series: a straight rising line in the log scale, 1e-6 at the bottom, 100 at the top.
    EXPECT_NEAR(DarkRow(image, ruler + 200, 2, 398), 200, 3);
    // The X ruler: light grey below the plot, the label of column 100 at x = ruler + 100.
    EXPECT_EQ(Pixel(image, ruler + 50, 415), grey);
    // Only a few dark pixels are asked for, as the shape of the digits depends on the font.
    EXPECT_GT(
        CountIn(image, wxRect(ruler + 100, 405, 20, 14), [](const Rgb& c) { return c.IsDark(); }),
        3);
    Screenshot(m_frame, image, "logruler");
}

TEST_F(PlotFrame, LinearRulerWithTheZeroLine)
{
    // 20 rows go to the X ruler, so 200 remain for the range from 1 to -1.
    Open(400, 220);
    new wxPlotterRulerX(m_plot);
    new wxPlotterRulerY(m_plot);
    std::vector<double> v(500);
    for (int i = 0; i < 500; ++i)
        v[i] = std::sin(i / 40.0);
    m_source.Values() = v;
    m_source.SetCount(500);
    // Following keeps the end of the series in view, which the start index at the end of the test
    // shows.
    m_plot->SetFlags(wxPLOTTER_FOLLOW);
    ASSERT_TRUE(m_plot->SetValueRange(1.0, -1.0));
    m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
    const wxImage image = Buffer();
    std::string labels;
    for (const wxPlotterTick& t : m_plot->GetModel().GetYAxis().m_ticks)
        labels += t.m_label + " ";
    // 100 pixels per unit: 0.2 would be 20 pixels apart, below the distance of 25.
    EXPECT_EQ(labels, "-1 -0.5 0 0.5 1 ");
    // The zero line: 2 pixels of light grey at row 100 and 101, solid.
    const int ruler = m_plot->GetYRulerWidth();
    const Rgb grey{192, 192, 192};
    int solid = 0;
    // Dark pixels count as well, because the curve itself crosses the zero line and covers it
    // there.
    for (int x = ruler + 1; x < 400; ++x)
        solid += Pixel(image, x, 100) == grey || Pixel(image, x, 100).IsDark();
    // The loop looks at 399 - ruler columns, so at most one of them may miss the line.
    EXPECT_GT(solid, 400 - ruler - 3);
    // Following: the newest point is in the last column.
    EXPECT_EQ(m_plot->GetStartIndex(), 500u - unsigned(400 - ruler));
    Screenshot(m_frame, image, "linearruler");
}

TEST_F(PlotFrame, TheRubberBandZoomsBothAxes)
{
    Open(500, 200);
    m_source.Values().assign(1000, 0.0);
    m_source.SetCount(1000);
    int begins = 0, ends = 0;
    m_frame->Bind(
        wxEVT_PLOTTER_ZOOM_BEGIN,
        [&](wxPlotterZoomBeginEvent& e)
        {
            ++begins;
            // A band may start only when a handler clears this.
            e.m_vetoed = 0;
        },
        10009);
    m_frame->Bind(
        wxEVT_PLOTTER_ZOOM_END,
        [&](wxPlotterZoomEndEvent& e)
        {
            ++ends;
            // A failure here leaves only the handler, and m_axes then keeps the value it came
            // with.
            ASSERT_NE(e.m_rect, nullptr);
            EXPECT_EQ(*e.m_rect, wxRect(100, 50, 125, 100));
            // 1 for the horizontal axis and 2 for the vertical one together.
            e.m_axes = 3;
        },
        10009);
    m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
    Mouse(m_plot, wxEVT_LEFT_DOWN, 100, 50, true);
    ASSERT_TRUE(m_plot->GetZoomRect().IsActive());
    Mouse(m_plot, wxEVT_MOTION, 225, 150, true);
    const wxImage during = Buffer();
    // The band is painted into the buffer while the mouse is still down.
    EXPECT_GT(CountIn(during, wxRect(100, 50, 125, 100), IsRed), 500);
    // Outside the rectangle nothing may be red.
    EXPECT_EQ(CountIn(during, wxRect(300, 50, 100, 100), IsRed), 0);
    Screenshot(m_frame, during, "zoomband");
    Mouse(m_plot, wxEVT_LEFT_UP, 225, 150, false);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    // At zoom 1 from start 0, the left edge at column 100 is point 100.
    EXPECT_EQ(m_plot->GetStartIndex(), 100u);
    // 500 / 125 = 4 pixels per point.
    EXPECT_EQ(m_plot->GetXZoom(), -4);
    double top = 0, bottom = 0;
    m_plot->GetYRange(top, bottom);
    // No range was set, so the scale is one pixel per unit with the origin at row 100; rows 50 and
    // 150 are then 50 and -50.
    EXPECT_DOUBLE_EQ(top, 50.0);
    EXPECT_DOUBLE_EQ(bottom, -50.0);
    // The redraw after the zoom must leave no trace of the band.
    EXPECT_EQ(CountIn(Buffer(), wxRect(0, 0, 500, 200), IsRed), 0);
    // A plot that kept the capture would go on receiving all mouse input.
    EXPECT_FALSE(m_plot->HasCapture());
}

TEST_F(PlotFrame, DraggingBackwardsGivesTheSameZoomAndAPressWithoutMoveNone)
{
    Open(500, 200);
    m_source.Values().assign(1000, 0.0);
    m_source.SetCount(1000);
    m_frame->Bind(wxEVT_PLOTTER_ZOOM_BEGIN, [&](wxPlotterZoomBeginEvent& e) { e.m_vetoed = 0; });
    // Horizontal axis only, so the vertical range is not touched.
    m_frame->Bind(wxEVT_PLOTTER_ZOOM_END, [&](wxPlotterZoomEndEvent& e) { e.m_axes = 1; });
    m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
    Mouse(m_plot, wxEVT_LEFT_DOWN, 80, 80, true);
    // Released where it was pressed, the band has no extent, and neither zoom nor start may
    // change.
    Mouse(m_plot, wxEVT_LEFT_UP, 80, 80, false);
    EXPECT_EQ(m_plot->GetXZoom(), 1);
    EXPECT_EQ(m_plot->GetStartIndex(), 0u);
    Mouse(m_plot, wxEVT_LEFT_DOWN, 225, 150, true);
    Mouse(m_plot, wxEVT_MOTION, 150, 100, true);
    // The release point decides, not the last move to 150. From 225 back to 100 is again a width
    // of 125 from column 100, so the results equal those of the forward drag.
    Mouse(m_plot, wxEVT_LEFT_UP, 100, 50, false);
    EXPECT_EQ(m_plot->GetStartIndex(), 100u);
    EXPECT_EQ(m_plot->GetXZoom(), -4);
}

TEST_F(PlotFrame, WithoutAHandlerNoBandStartsAndAnUnhandledEndOnlyErases)
{
    Open(500, 200);
    m_source.Values().assign(100, 0.0);
    m_source.SetCount(100);
    new wxPlotterRulerY(m_plot);
    m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
    Mouse(m_plot, wxEVT_LEFT_DOWN, 100, 50, true);
    // No handler has cleared the veto yet, so the press alone must do nothing.
    EXPECT_FALSE(m_plot->GetZoomRect().IsActive());
    // On the ruler never, whoever allows it.
    m_frame->Bind(wxEVT_PLOTTER_ZOOM_BEGIN, [&](wxPlotterZoomBeginEvent& e) { e.m_vetoed = 0; });
    // The last column of the ruler, just left of the plot.
    Mouse(m_plot, wxEVT_LEFT_DOWN, m_plot->GetYRulerWidth() - 1, 50, true);
    EXPECT_FALSE(m_plot->GetZoomRect().IsActive());
    Mouse(m_plot, wxEVT_LEFT_DOWN, 100, 50, true);
    ASSERT_TRUE(m_plot->GetZoomRect().IsActive());
    // Dragged onto the ruler, the band stops at its edge.
    Mouse(m_plot, wxEVT_MOTION, 0, 120, true);
    EXPECT_EQ(m_plot->GetZoomRect().GetRect().x, m_plot->GetYRulerWidth());
    EXPECT_GT(CountIn(Buffer(), wxRect(m_plot->GetYRulerWidth(), 50, 40, 60), IsRed), 100);
    // Nobody handles the end event, so no axis is chosen: the zoom stays 1 and the band is only
    // erased.
    Mouse(m_plot, wxEVT_LEFT_UP, 60, 120, false);
    EXPECT_EQ(m_plot->GetXZoom(), 1);
    EXPECT_EQ(CountIn(Buffer(), wxRect(0, 0, 500, 200), IsRed), 0);
}

TEST_F(PlotFrame, LosingTheMouseEndsTheBandWithoutAZoom)
{
    Open(500, 200);
    m_source.Values().assign(1000, 0.0);
    m_source.SetCount(1000);
    m_frame->Bind(wxEVT_PLOTTER_ZOOM_BEGIN, [&](wxPlotterZoomBeginEvent& e) { e.m_vetoed = 0; });
    m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
    Mouse(m_plot, wxEVT_LEFT_DOWN, 100, 50, true);
    Mouse(m_plot, wxEVT_MOTION, 200, 150, true);
    ASSERT_GT(CountIn(Buffer(), wxRect(100, 50, 100, 100), IsRed), 100);
    // Imitates the system taking the mouse away in the middle of a drag.
    wxMouseCaptureLostEvent lost(m_plot->GetId());
    m_plot->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(m_plot->GetZoomRect().IsActive());
    EXPECT_EQ(CountIn(Buffer(), wxRect(0, 0, 500, 200), IsRed), 0);
    // The button coming up later must not finish a band that has already been dropped.
    Mouse(m_plot, wxEVT_LEFT_UP, 200, 150, false);
    EXPECT_EQ(m_plot->GetXZoom(), 1);
    // The imitated event does not itself end a real capture. It is released here before the frame
    // is destroyed.
    if (m_plot->HasCapture())
        m_plot->ReleaseMouse();
}

TEST_F(PlotFrame, NewDataAboveTheRangeQueuesOneExceededEvent)
{
    Open(300, 200);
    int events = 0, top = 0;
    m_frame->Bind(wxEVT_PLOTTER_EXCEEDED,
                  [&](wxPlotterExceededEvent& e)
                  {
                      ++events;
                      // Kept for the check of the height, which is counted in pixels from the zero
                      // line.
                      top = e.m_topPixel;
                  });
    // At one pixel per unit and origin 100 the view ends at 100, so 150 is above it.
    m_source.Values() = {0.0, 1.0, 150.0};
    m_source.SetCount(3);
    m_plot->Redraw(wxPLOTTER_REDRAW_COLUMNS);
    // The second redraw comes while the first event is still waiting and must not add another.
    m_plot->Redraw(wxPLOTTER_REDRAW_COLUMNS);
    EXPECT_EQ(events, 0); // queued, not sent at once
    // Lets the queued event reach the handler.
    Pump(50);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(top, 150);
}

TEST_F(PlotFrame, HostileNumbersDrawWithinThePlot)
{
    Open(300, 200);
    new wxPlotterRulerY(m_plot);
    m_source.Values() = {0.0, 1e300, -1e300, 1e9, std::nan(""), 5e-324, 0.0};
    m_source.SetCount(7);
    // 40 pixels per point leave room for all seven points in the window.
    m_plot->SetXZoom(-40);
    for (int painter : {0, 1, 2})
    {
        m_plot->SetGraphPainter(painter);
        // Undoes the zoom of the previous painter, so each one starts from the same range.
        ASSERT_TRUE(m_plot->SetValueRange(1.0, -1.0));
        // 100 pixels per unit become 4000, which drives even ordinary values far out of the plot.
        m_plot->ZoomY(40.0);
        m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
        const wxImage image = Buffer();
        // The line up to 1e300 leaves the plot at the top, straight up from column 0.
        if (painter == 0)
        {
            // Point 0 lies in the first column right of the ruler.
            EXPECT_TRUE(Pixel(image, m_plot->GetYRulerWidth(), 2).IsDark());
            EXPECT_TRUE(Pixel(image, m_plot->GetYRulerWidth(), 50).IsDark());
        }
    }
    m_plot->SetScaleType(wxPLOTTER_SCALE_LOG);
    // Automatic scaling has to find a range although the series holds zeros, a negative number and
    // a NaN, none of which has a logarithm.
    m_plot->SetFlags(wxPLOTTER_AUTOSCALE);
    m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
    for (const wxPlotterTick& t : m_plot->GetModel().GetYAxis().m_ticks)
        EXPECT_EQ(t.m_label.find("inf"), std::string::npos);
}

TEST(PlotContainer, TheScrollBarPagesThroughTheVisiblePointsOfEveryPlot)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "container test");
    auto* container = new wxPlotterContainer(frame);
    container->AddScrollBar();
    // The flags ask for a label and a caption; the entry returned gives access to both and to the
    // plot window.
    const wxPlotterEntry first =
        container->AddPlot(wxPLOTTER_ENTRY_LABEL | wxPLOTTER_ENTRY_CAPTION);
    first.m_label->SetLabel("U1 / V");
    first.m_caption->SetLabel("measuring cycle");
    wxPlotterWindow* a = first.m_window;
    wxPlotterWindow* b = container->AddPlot(0).m_window;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(container, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->SetClientSize(500, 400);
    frame->Show();
    // The layout arrives with the events after Show, and until then the plot's width is not
    // usable.
    ASSERT_TRUE(PumpUntil([&] { return a->GetClientSize().x > 300; }));
    VectorSource sa(std::vector<double>(10000, 1.0)), sb(std::vector<double>(10000, 2.0));
    a->SetSource(&sa);
    b->SetSource(&sb);
    // Only the first plot is zoomed, so the expected thumb shows that its scale is the one used.
    a->SetXZoom(4);
    a->Redraw(wxPLOTTER_REDRAW_ALL);
    wxScrollBar* bar = container->GetScrollBar();
    // Four points per pixel times the plot's width is the number of points in view.
    EXPECT_EQ(bar->GetThumbSize(), 4 * a->GetPlotRect().width);
    EXPECT_EQ(bar->GetPageSize(), 4 * a->GetPlotRect().width);
    EXPECT_EQ(bar->GetRange(), 10000);
    // The bar takes its height from the container, and the plots share the rest.
    EXPECT_EQ(container->GetPlotAreaSize().y, container->GetClientSize().y - bar->GetSize().y);
    wxScrollEvent scroll(wxEVT_SCROLL_THUMBTRACK, bar->GetId(), 4000, wxHORIZONTAL);
    scroll.SetEventObject(bar);
    // The event goes straight to the container with position 4000, and both plots must take that
    // as their start.
    container->GetEventHandler()->ProcessEvent(scroll);
    EXPECT_EQ(a->GetStartIndex(), 4000u);
    EXPECT_EQ(b->GetStartIndex(), 4000u);
    // Beyond one plot's points that plot stays.
    sb.SetCount(3000);
    wxScrollEvent far(wxEVT_SCROLL_THUMBTRACK, bar->GetId(), 5000, wxHORIZONTAL);
    far.SetEventObject(bar);
    container->GetEventHandler()->ProcessEvent(far);
    EXPECT_EQ(a->GetStartIndex(), 5000u);
    EXPECT_EQ(b->GetStartIndex(), 4000u);
    // Taller than wide although the text is a single line, so the label's text runs vertically.
    EXPECT_GT(first.m_label->GetBestSize().y, first.m_label->GetBestSize().x);
    Screenshot(frame, a->GetBuffer().ConvertToImage(), "container");
    frame->Destroy();
    // Events are handled here while the two sources, which are local, still exist.
    Pump(20);
}
