// The column cache of the plot model, the x axis (zoom, start, fit), the zoom rectangle's effect
// and the scroll bar's numbers.
#include <algorithm>
#include <climits>
#include <cmath>

#include "plugins/plotter/core/model/wxplottermodel.h"

namespace
{
int ClampInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}
} // namespace

void wxPlotterModel::SetXZoom(int zoom)
{
    m_xZoom = zoom == 0 ? 1 : std::clamp(zoom, MinXZoom, MaxXZoom);
}

double wxPlotterModel::GetPointsPerColumn() const
{
    return m_xZoom >= 0 ? double(m_xZoom) : 1.0 / double(-m_xZoom);
}

void wxPlotterModel::FillColumn(wxPlotterColumn& column, unsigned first, unsigned end,
                                bool useEnvelope)
{
    column.m_firstLabel = m_source->GetLabel(first);
    column.m_lastLabel = m_source->GetLabel(end - 1);
    double mn = HUGE_VAL, mx = -HUGE_VAL;
    if (useEnvelope)
        m_envelope.Range(m_reader, first, end, mn, mx);
    else
        m_reader.Scan(first, end, m_scale.IsLog(), mn, mx);
    column.m_empty = mn > mx;
    if (column.m_empty)
        return;
    column.m_min = mn;
    column.m_max = mx;
    column.m_top = ValueToPixels(mx);
    column.m_bottom = ValueToPixels(mn);
}

void wxPlotterModel::UpdateColumns(bool skipAuto)
{
    // What the exceeded report compares with, before a new array forgets it.
    const int64_t oldTop = m_topPixel, oldBottom = m_bottomPixel;
    // The plot area's width changes with the ruler's labels too, not only with the window:
    // the cache always matches what is to be shown.
    if (!IsPlotAreaEmpty() && m_columns.size() != size_t(GetPlotRect().width))
        AllocateColumns();
    const uint64_t capacity = m_columns.size();
    const unsigned n = GetPointCount();
    // Points per column p, columns to fill g, and the points the plot shows at once.
    const uint64_t p = m_xZoom >= 0 ? uint64_t(m_xZoom) : 1;
    const uint64_t zoomIn = m_xZoom < 0 ? uint64_t(-int64_t(m_xZoom)) : 1;
    const uint64_t visible = m_xZoom >= 0 ? capacity * p : (capacity + zoomIn - 1) / zoomIn;
    const uint64_t g = m_xZoom >= 0 ? capacity : std::min(capacity, visible + 1);
    if (m_mode & wxPLOTTER_FOLLOW)
        m_start = visible < n ? unsigned(n - visible) : 0;

    m_used = 0;
    m_newestShown = false;
    if (m_source && m_start < n && g > 0)
    {
        const bool useEnvelope = p >= wxPlotterEnvelope::MinRange;
        if (useEnvelope)
            m_envelope.Sync(*m_source, n, m_scale.IsLog());
        // Nothing past the last shown point is read: a source may count what it hands out.
        const uint64_t last = std::min<uint64_t>(n, m_start + g * p);
        m_reader.Reset(m_source, unsigned(last),
                       useEnvelope ? wxPlotterEnvelope::EdgePiece
                                   : wxPlotterPointReader::PieceSize);
        bool any = false;
        uint64_t i = m_start;
        while (i < n && m_used < g)
        {
            const uint64_t end = std::min<uint64_t>(n, i + p);
            wxPlotterColumn& column = m_columns[m_used];
            FillColumn(column, unsigned(i), unsigned(end), useEnvelope);
            if (!column.m_empty)
            {
                if (!any || column.m_max > m_maximum)
                {
                    m_maximum = column.m_max;
                    m_topPixel = column.m_top;
                }
                if (!any || column.m_min < m_minimum)
                {
                    m_minimum = column.m_min;
                    m_bottomPixel = column.m_bottom;
                }
                any = true;
            }
            ++m_used;
            i = end;
        }
        m_newestShown = m_used > 0 && i >= n;
    }
    if (skipAuto || IsPlotAreaEmpty())
        return;
    if (m_mode & wxPLOTTER_AUTORANGE)
        AutoRange();
    else if (m_mode & wxPLOTTER_AUTOSCALE)
    {
        if (m_maximum != m_minimum && !IsRangeFitted())
        {
            SetYRange(m_maximum, m_minimum);
            UpdateYRuler(3);
        }
    }
    else
    {
        const int64_t o = GetOrigin();
        if ((o - m_topPixel < 0 && m_topPixel != oldTop) ||
            (o - m_bottomPixel > PlotHeight() && m_bottomPixel != oldBottom))
            m_exceeded = true;
    }
}

bool wxPlotterModel::TakeExceeded(int64_t& top, int64_t& bottom)
{
    if (!m_exceeded)
        return false;
    m_exceeded = false;
    top = m_topPixel;
    bottom = m_bottomPixel;
    return true;
}

bool wxPlotterModel::GetColumnAt(int x, const wxPlotterColumn** column, int& pointX,
                                 int& pointY) const
{
    const int left = GetYRulerWidth();
    if (x < left)
        return false;
    // The nearest point: with 4 pixels per point, the last two pixels before a point are its.
    const int64_t pixels = GetPixelsPerColumn();
    const int64_t offset = int64_t(x) - left;
    int64_t c = (2 * offset + pixels) / (2 * pixels);
    // The newest point has no neighbour to its right to share its span with: the whole span
    // is its own. A point that is only not shown yet (the plot scrolled back) is still nearer.
    if (c == int64_t(m_used) && m_newestShown && offset / pixels < c)
        c = c - 1;
    return ColumnResult(c, column, pointX, pointY);
}

bool wxPlotterModel::GetColumnOfPixel(int x, const wxPlotterColumn** column, int& pointX,
                                      int& pointY) const
{
    const int left = GetYRulerWidth();
    if (x < left)
        return false;
    return ColumnResult((int64_t(x) - left) / GetPixelsPerColumn(), column, pointX, pointY);
}

bool wxPlotterModel::ColumnResult(int64_t c, const wxPlotterColumn** column, int& pointX,
                                  int& pointY) const
{
    if (c < 0 || c >= int64_t(m_used))
        return false;
    const wxPlotterColumn& found = m_columns[size_t(c)];
    if (column)
        *column = &found;
    pointX = ClampInt(c * GetPixelsPerColumn() + GetYRulerWidth());
    pointY = ClampInt(GetOrigin() - (found.m_top + found.m_bottom) / 2);
    return true;
}

void wxPlotterModel::FitToWidth()
{
    ClearFlags(wxPLOTTER_FOLLOW);
    if (IsPlotAreaEmpty())
        return;
    const unsigned n = GetPointCount();
    const int width = GetPlotRect().width;
    // Without points there is no ratio to fit; one point per column is where a new series
    // starts.
    if (n == 0 || width <= 0)
        SetXZoom(1);
    else
    {
        double r = double(n) / double(width);
        if (r < 1.0)
            r = -1.0 / r;
        SetXZoom(int(std::clamp(std::ceil(r), double(MinXZoom), double(MaxXZoom))));
    }
    m_start = 0;
}

void wxPlotterModel::ApplyZoomRect(const wxPlotterRect& rect, int axes)
{
    const wxPlotterRect plot = GetPlotRect();
    if (axes & 1)
    {
        ClearFlags(wxPLOTTER_FOLLOW);
        const int z = m_xZoom;
        const double k = z >= 0 ? double(z) : 1.0 / double(-z);
        const double f = std::trunc(double(rect.x - plot.x) * k);
        if (f > 0.0 && double(m_start) + f < double(GetPointCount()))
            m_start += unsigned(f);
        double g = plot.width > 0 ? double(rect.width) / double(plot.width) : HUGE_VAL;
        if (g < 1.0)
        {
            double zoom = 0.0;
            if (z < 0)
                zoom = std::ceil(double(z) / g);
            else
            {
                g *= z;
                if (g < 1.0)
                {
                    zoom = std::ceil(-1.0 / g);
                    if (zoom == 0.0 || zoom == -1.0)
                        zoom = -2.0;
                }
                else
                    zoom = std::ceil(g);
            }
            SetXZoom(int(std::clamp(zoom, double(MinXZoom), double(MaxXZoom))));
        }
    }
    if (axes & 2)
    {
        ClearFlags(wxPLOTTER_AUTORANGE | wxPLOTTER_AUTOSCALE);
        const double top = PixelToValue(double(rect.y));
        const double bottom = PixelToValue(double(rect.y) + rect.height);
        SetYRange(top, bottom);
        UpdateYRuler(3);
    }
}

wxPlotterScrollState wxPlotterModel::GetScrollState() const
{
    // Thumb and page are the points in view: the plot's width times the points per column.
    const unsigned n = GetPointCount();
    const uint64_t width = uint64_t(GetPlotRect().width);
    const uint64_t visible =
        m_xZoom >= 0 ? width * uint64_t(m_xZoom)
                     : (width + uint64_t(-int64_t(m_xZoom)) - 1) / uint64_t(-int64_t(m_xZoom));
    wxPlotterScrollState s;
    s.m_position = ClampInt(m_start);
    s.m_range = ClampInt(n);
    s.m_thumb = s.m_page = ClampInt(std::min<uint64_t>(visible, n));
    return s;
}
