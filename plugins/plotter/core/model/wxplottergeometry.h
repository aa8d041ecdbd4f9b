// What the painters and the rulers draw, as plain geometry in client pixels (rows counted
// downwards): polylines, single points and rectangles. Heights far outside the plot are clipped
// here, before anything is narrowed to int, so the drawing calls only ever see rows near the
// plot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/plotter/core/model/wxplottermodel.h"

struct wxPlotterPoint
{
    int x = 0;
    int y = 0;
    bool operator==(const wxPlotterPoint& o) const { return x == o.x && y == o.y; }
};

struct wxPlotterGeometry
{
    std::vector<std::vector<wxPlotterPoint>> m_polylines;
    std::vector<wxPlotterPoint> m_points;
    // Outlined with the pen and filled with the brush.
    std::vector<wxPlotterRect> m_rects;
    // Filled with the pen's colour: one-pixel-wide runs of a line.
    std::vector<wxPlotterRect> m_spans;

    void Clear();
    size_t CountPolylinePoints() const;
};

// Where the painters draw: the column cache's x layout and the origin row, and the band of
// rows kept (the plot's rows with a margin, so that lines leaving the plot keep their slope).
struct wxPlotterPaintFrame
{
    static constexpr int Margin = 2;

    int m_left = 0;            // x of the first column (the Y ruler's width)
    int m_pixelsPerColumn = 1; // -x zoom when zoomed in, else 1
    int64_t m_origin = 0;      // client row of height 0
    int m_plotHeight = 0;

    static wxPlotterPaintFrame Of(const wxPlotterModel& model);
    int ColumnX(unsigned column) const { return m_left + int(column) * m_pixelsPerColumn; }
    int64_t Row(int64_t height) const { return m_origin - height; }
    double Top() const { return -Margin; }
    double Bottom() const { return double(m_plotHeight) + Margin; }
};

// Straight lines: per column a vertical stroke from its minimum to its maximum (a point where
// both are equal), and from one column's minimum to the next column's maximum; a run of
// non-empty columns is one polyline. With spans and one pixel per column (a thin solid pen)
// the same pixels come as one vertical run per column instead: the stroke and the halves of the
// lines to its neighbours, which are a pixel apart. A thousand short runs fill at once where a
// polyline that turns back on itself a thousand times is slow to stroke.
void wxPlotterLinesGeometry(const std::vector<wxPlotterColumn>& columns, unsigned used,
                            const wxPlotterPaintFrame& frame, wxPlotterGeometry& out,
                            bool spans = false);

// Bars from the base height to each column's maximum (or the middle of its extremes), as wide
// as a column less the gap but at least 1 pixel.
void wxPlotterBarsGeometry(const std::vector<wxPlotterColumn>& columns, unsigned used,
                           const wxPlotterPaintFrame& frame, int64_t baseHeight, unsigned gap,
                           wxPlotterGeometry& out);

// A natural cubic spline through the maxima of each run of at least 2 non-empty columns, 12
// pieces per segment. Keeps its work arrays between paints.
class wxPlotterSplineGeometry
{
public:
    static constexpr int PiecesPerSegment = 12;

    void Build(const std::vector<wxPlotterColumn>& columns, unsigned used,
               const wxPlotterPaintFrame& frame, wxPlotterGeometry& out);
    unsigned GetCachedCount() const { return m_count; }

private:
    struct Segment
    {
        double a = 0, b = 0, c = 0, d = 0;
        double At(double u) const { return a + u * (b + u * (c + u * d)); }
    };
    void Resize(unsigned count);
    // Natural spline of v[0..n] into segments[0..n-1].
    void Solve(const double* v, unsigned n, Segment* segments);

    unsigned m_count = 0;
    std::vector<Segment> m_xSegments, m_ySegments;
    std::vector<double> m_x, m_y;
    std::vector<double> m_gamma, m_delta, m_derivative;
};

// The X ruler's marks: every spacing-th used column from the first, at its x, with its last
// label.
struct wxPlotterXMark
{
    int x = 0;
    const std::string* m_label = nullptr;
};
std::vector<wxPlotterXMark> wxPlotterXRulerMarks(const wxPlotterModel& model);

// One line of the Y ruler: its client row and what it is.
struct wxPlotterYLine
{
    enum Kind
    {
        Help,
        Zero,
        Thin
    };
    int m_row = 0;
    Kind m_kind = Help;
    const std::string* m_label = nullptr; // null for minor ticks
};
// The ticks whose rows lie on the window (with a margin for the labels).
std::vector<wxPlotterYLine> wxPlotterYRulerLines(const wxPlotterModel& model);

// A band of rows a segment is clipped to; keeps polylines connected where they stay inside.
class wxPlotterPolylineClipper
{
public:
    wxPlotterPolylineClipper(double top, double bottom, wxPlotterGeometry& out)
        : m_top(top), m_bottom(bottom), m_out(out)
    {
    }
    // Rows in double: heights are wide and only the clipped ends are narrowed.
    void Segment(double x0, double y0, double x1, double y1);
    // The next segment starts a new polyline.
    void Break() { m_open = false; }

private:
    double m_top, m_bottom;
    wxPlotterGeometry& m_out;
    bool m_open = false;
};
