/*
 * Turns the model's column cache and axis ticks into shapes and ruler marks in client pixels. A
 * paint frame copied from the model maps columns to x and heights to rows, and the line, bar and
 * spline builders append what they make to the caller's geometry. Connected lines pass through the
 * clipper, which remembers whether its last polyline is still open, so segments must arrive in
 * drawing order. Rows stay wide until they are clipped, clamped or filtered, and only then become
 * int.
 */
#include "plugins/plotter/core/model/wxplottergeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The result is narrowed to int, so
// rows must be limited to the band first.
int Round(double v)
{
    return int(std::lround(v));
}
} // namespace

// The builders only append, so a geometry used again keeps its old shapes until this is called.
void wxPlotterGeometry::Clear()
{
    m_polylines.clear();
    m_points.clear();
    m_rects.clear();
    m_spans.clear();
}

size_t wxPlotterGeometry::CountPolylinePoints() const
{
    size_t n = 0;
    for (const auto& line : m_polylines)
        n += line.size();
    return n;
}

// A copy of the layout at this moment: after a change of zoom, origin or size a new frame is
// needed.
wxPlotterPaintFrame wxPlotterPaintFrame::Of(const wxPlotterModel& model)
{
    wxPlotterPaintFrame f;
    f.m_left = model.GetPlotRect().x;
    f.m_pixelsPerColumn = model.GetPixelsPerColumn();
    f.m_origin = model.GetOrigin();
    f.m_plotHeight = model.GetPlotRect().height;
    return f;
}

// t0 and t1 are the fractions of the segment where it enters and leaves the band. With a band of
// -2 to 102, a segment from row -102 to 98 gives 0.5 and 1.02, so its second half is kept and
// starts a new polyline.
void wxPlotterPolylineClipper::Segment(double x0, double y0, double x1, double y1)
{
    // Liang-Barsky on the rows only: x always lies on the plot.
    double t0 = 0.0, t1 = 1.0;
    const double dy = y1 - y0;
    // A level segment is wholly inside or outside, and dividing by dy would fail.
    if (dy == 0.0)
    {
        if (y0 < m_top || y0 > m_bottom)
        {
            m_open = false;
            return;
        }
    }
    else
    {
        double ta = (m_top - y0) / dy, tb = (m_bottom - y0) / dy;
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1)
        {
            m_open = false;
            return;
        }
    }
    const wxPlotterPoint a{Round(x0 + t0 * (x1 - x0)), Round(y0 + t0 * dy)};
    const wxPlotterPoint b{Round(x0 + t1 * (x1 - x0)), Round(y0 + t1 * dy)};
    // The segment joins the last polyline only if it starts exactly where that one ended. m_open
    // is tested first because back() needs a polyline to exist.
    if (!m_open || t0 > 0.0 || !(m_out.m_polylines.back().back() == a))
    {
        m_out.m_polylines.push_back({a});
        m_open = true;
    }
    m_out.m_polylines.back().push_back(b);
    // A segment that leaves the band ends its polyline there.
    if (t1 < 1.0)
        m_open = false;
}

namespace
{

void LineSpans(const std::vector<wxPlotterColumn>& columns, unsigned used,
               const wxPlotterPaintFrame& frame, wxPlotterGeometry& out)
{
    for (unsigned c = 0; c < used; ++c)
    {
        const wxPlotterColumn& col = columns[c];
        if (col.m_empty)
            continue;
        const double top = double(frame.Row(col.m_top));
        const double bottom = double(frame.Row(col.m_bottom));
        double lo = std::min(top, bottom), hi = std::max(top, bottom);
        // The half of the line in from the previous column's minimum, and of the line out to
        // the next column's maximum, each taken from this column's end of it.
        if (c > 0 && !columns[c - 1].m_empty)
        {
            const double from = double(frame.Row(columns[c - 1].m_bottom));
            // Truncation towards this column's end makes the two halves meet without overlap. For
            // a line from row 21 to row 10, this column reaches 10 + 5 = 15 and the previous one
            // 21 - 5 = 16.
            const double half = top + std::trunc((from - top) / 2);
            lo = std::min(lo, half);
            hi = std::max(hi, half);
        }
        if (c + 1 < used && !columns[c + 1].m_empty)
        {
            const double to = double(frame.Row(columns[c + 1].m_top));
            const double half = bottom + std::trunc((to - bottom) / 2);
            lo = std::min(lo, half);
            hi = std::max(hi, half);
        }
        // This comes before the clamping, which would turn a span outside the band into one with
        // its ends swapped.
        if (hi < frame.Top() || lo > frame.Bottom())
            continue;
        lo = std::max(lo, frame.Top());
        hi = std::min(hi, frame.Bottom());
        wxPlotterRect r;
        r.x = frame.ColumnX(c);
        r.y = Round(lo);
        r.width = 1;
        // Both end rows count: rows 10 to 15 are 6 high, and a single row is 1 high.
        r.height = Round(hi) - r.y + 1;
        out.m_spans.push_back(r);
    }
}

} // namespace

void wxPlotterLinesGeometry(const std::vector<wxPlotterColumn>& columns, unsigned used,
                            const wxPlotterPaintFrame& frame, wxPlotterGeometry& out, bool spans)
{
    used = std::min<unsigned>(used, unsigned(columns.size()));
    // Spans are one pixel wide, so wider columns would leave gaps between them.
    if (spans && frame.m_pixelsPerColumn == 1)
    {
        LineSpans(columns, used, frame, out);
        return;
    }
    wxPlotterPolylineClipper clip(frame.Top(), frame.Bottom(), out);
    for (unsigned c = 0; c < used; ++c)
    {
        const wxPlotterColumn& col = columns[c];
        if (col.m_empty)
        {
            clip.Break();
            continue;
        }
        const double x = frame.ColumnX(c);
        const double top = double(frame.Row(col.m_top));
        const double bottom = double(frame.Row(col.m_bottom));
        // A column with one value and no neighbours yields no segment. It becomes a point below,
        // tested against the band there because the clipper never sees it.
        const bool previous = c > 0 && !columns[c - 1].m_empty;
        const bool next = c + 1 < used && !columns[c + 1].m_empty;
        if (previous)
        {
            const wxPlotterColumn& prev = columns[c - 1];
            clip.Segment(frame.ColumnX(c - 1), double(frame.Row(prev.m_bottom)), x, top);
        }
        // Top to bottom, so that the line on to the next column's maximum goes on from here.
        if (col.m_top != col.m_bottom)
            clip.Segment(x, top, x, bottom);
        else if (!previous && !next && top >= frame.Top() && top <= frame.Bottom())
            out.m_points.push_back({int(x), Round(top)});
    }
}

void wxPlotterBarsGeometry(const std::vector<wxPlotterColumn>& columns, unsigned used,
                           const wxPlotterPaintFrame& frame, int64_t baseHeight, unsigned gap,
                           wxPlotterGeometry& out)
{
    const int pixels = frame.m_pixelsPerColumn;
    // The gap is capped so that 1 pixel remains: 5 pixels with a gap of 2 give 3, with a gap of 9
    // they give 1.
    const int width = pixels - int(std::min<unsigned>(gap, unsigned(pixels - 1)));
    const double baseRow = std::clamp(double(frame.Row(baseHeight)), frame.Top(), frame.Bottom());
    used = std::min<unsigned>(used, unsigned(columns.size()));
    for (unsigned c = 0; c < used; ++c)
    {
        const wxPlotterColumn& col = columns[c];
        if (col.m_empty)
            continue;
        const int64_t m = col.m_top == col.m_bottom ? col.m_top : (col.m_top + col.m_bottom) / 2;
        const double row = std::clamp(double(frame.Row(m)), frame.Top(), frame.Bottom());
        wxPlotterRect r;
        r.x = frame.ColumnX(c);
        r.width = width;
        r.y = Round(std::min(row, baseRow));
        r.height = Round(std::max(row, baseRow)) - r.y;
        // Nothing is left when the value lies on the base row or both were clamped to the same
        // edge.
        if (r.height > 0)
            out.m_rects.push_back(r);
    }
}

void wxPlotterSplineGeometry::Resize(unsigned count)
{
    m_count = count;
    const size_t segments = count > 0 ? count - 1 : 0;
    m_xSegments.assign(segments, Segment());
    m_ySegments.assign(segments, Segment());
    m_x.assign(count, 0.0);
    m_y.assign(count, 0.0);
    m_gamma.assign(count, 0.0);
    m_delta.assign(count, 0.0);
    m_derivative.assign(count, 0.0);
}

// Needs n of at least 1. Gamma and delta come from a forward pass, the slopes D from a backward
// one. For v = 0, 1 both slopes become 1 and c and d become 0, a straight line.
void wxPlotterSplineGeometry::Solve(const double* v, unsigned n, Segment* segments)
{
    // The tridiagonal scheme of a natural cubic spline through v[0..n].
    double* gamma = m_gamma.data();
    double* delta = m_delta.data();
    double* D = m_derivative.data();
    gamma[0] = 0.5;
    // Gamma never exceeds 2/3, so no divisor here comes near zero.
    for (unsigned i = 1; i < n; ++i)
        gamma[i] = 1.0 / (4.0 - gamma[i - 1]);
    gamma[n] = 1.0 / (2.0 - gamma[n - 1]);
    delta[0] = 3.0 * (v[1] - v[0]) * gamma[0];
    for (unsigned i = 1; i < n; ++i)
        delta[i] = (3.0 * (v[i + 1] - v[i - 1]) - delta[i - 1]) * gamma[i];
    delta[n] = (3.0 * (v[n] - v[n - 1]) - delta[n - 1]) * gamma[n];
    D[n] = delta[n];
    for (unsigned i = n; i-- > 0;)
        D[i] = delta[i] - gamma[i] * D[i + 1];
    // Each cubic runs over u from 0 to 1, meets v[i] and v[i + 1] at its ends and has the slopes
    // D[i] and D[i + 1] there, so neighbours join smoothly.
    for (unsigned i = 0; i < n; ++i)
    {
        Segment& s = segments[i];
        s.a = v[i];
        s.b = D[i];
        s.c = 3.0 * (v[i + 1] - v[i]) - 2.0 * D[i] - D[i + 1];
        s.d = 2.0 * (v[i] - v[i + 1]) + D[i] + D[i + 1];
    }
}

void wxPlotterSplineGeometry::Build(const std::vector<wxPlotterColumn>& columns, unsigned used,
                                    const wxPlotterPaintFrame& frame, wxPlotterGeometry& out)
{
    used = std::min<unsigned>(used, unsigned(columns.size()));
    if (used < 2)
        return;
    // Sized for all used columns, so every run fits. Solve writes each entry before reading it, so
    // leftovers from an earlier run do no harm.
    if (used != m_count)
        Resize(used);
    wxPlotterPolylineClipper clip(frame.Top(), frame.Bottom(), out);
    unsigned c = 0;
    while (c < used)
    {
        if (columns[c].m_empty)
        {
            ++c;
            continue;
        }
        // One run of consecutive non-empty columns. Rows in double: the spline of rows is the
        // spline of heights turned upside down, and wide heights keep their precision.
        unsigned count = 0;
        for (; c < used && !columns[c].m_empty; ++c, ++count)
        {
            m_x[count] = frame.ColumnX(c);
            m_y[count] = double(frame.Row(columns[c].m_top));
        }
        // A lone column has no segment to solve and draws nothing.
        if (count < 2)
            continue;
        const unsigned n = count - 1;
        Solve(m_x.data(), n, m_xSegments.data());
        Solve(m_y.data(), n, m_ySegments.data());
        clip.Break();
        double px = m_xSegments[0].a, py = m_ySegments[0].a;
        for (unsigned i = 0; i < n; ++i)
        {
            for (int k = 1; k <= PiecesPerSegment; ++k)
            {
                const double u = double(k) / PiecesPerSegment;
                const double x = m_xSegments[i].At(u), y = m_ySegments[i].At(u);
                // Each piece starts at the rounded end of the one before, which lets the clipper
                // join them. The unrounded position is carried on, so rounding errors do not add
                // up.
                clip.Segment(std::round(px), std::round(py), std::round(x), std::round(y));
                px = x;
                py = y;
            }
        }
        clip.Break();
    }
}

std::vector<wxPlotterXMark> wxPlotterXRulerMarks(const wxPlotterModel& model)
{
    std::vector<wxPlotterXMark> marks;
    const wxPlotterRect ruler = model.GetXRulerRect();
    const int pixels = model.GetPixelsPerColumn();
    // At least 1, or the loop would never advance. A spacing of 5 with 12 used columns marks
    // columns 0, 5 and 10.
    const unsigned spacing = unsigned(std::max(1, model.GetLabelSpacing()));
    const std::vector<wxPlotterColumn>& columns = model.GetColumns();
    // The marks point at labels inside the model's columns, so they must be used before the
    // columns change.
    for (unsigned c = 0; c < model.GetUsedColumns() && c < columns.size(); c += spacing)
        marks.push_back({ruler.x + int(c) * pixels, &columns[c].m_lastLabel});
    return marks;
}

std::vector<wxPlotterYLine> wxPlotterYRulerLines(const wxPlotterModel& model)
{
    std::vector<wxPlotterYLine> lines;
    const int64_t origin = model.GetOrigin();
    // Labels hang below their line: rows a little above the window still show one.
    const int64_t first = -30, last = int64_t(model.GetClientHeight()) + 30;
    const bool linear = !model.GetScale().IsLog();
    for (const wxPlotterTick& tick : model.GetYAxis().m_ticks)
    {
        // Compared as 64 bits, so a far-off tick is dropped before its row is narrowed to int.
        const int64_t row = origin - tick.m_height;
        if (row < first || row > last)
            continue;
        wxPlotterYLine line;
        line.m_row = int(row);
        // Height 0 is the zero line only on a linear scale, as a logarithmic one has no zero. A
        // minor tick stays thin even there.
        line.m_kind = !tick.m_major                    ? wxPlotterYLine::Thin
                      : (linear && tick.m_height == 0) ? wxPlotterYLine::Zero
                                                       : wxPlotterYLine::Help;
        line.m_label = tick.m_major ? &tick.m_label : nullptr;
        lines.push_back(line);
    }
    return lines;
}
