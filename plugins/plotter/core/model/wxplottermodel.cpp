// Layout, rulers and the vertical scale of the plot model; the column cache is in
// wxplottercolumns.cpp.
#include "plugins/plotter/core/model/wxplottermodel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

wxPlotterModel::wxPlotterModel()
{
    // Until the window measures with its font: a typical 6 pixels per character.
    m_textWidth = [](const std::string& text) { return int(text.size()) * 6; };
}

// Columns already filled keep the old source's values until the next fill; only the envelope is
// dropped here. Null is allowed and counts as 0 points.
void wxPlotterModel::SetSource(wxPlotterSource* source)
{
    m_source = source;
    m_envelope.Invalidate();
}

// Adds to the flags already set. Autorange and autoscale exclude each other, and autoscale wins
// when both are passed: 6 on a mode of 0 ends as 4.
void wxPlotterModel::SetFlags(unsigned flags)
{
    m_mode |= flags;
    if (flags & wxPLOTTER_AUTOSCALE)
        m_mode &= ~unsigned(wxPLOTTER_AUTORANGE);
    else if (flags & wxPLOTTER_AUTORANGE)
        m_mode &= ~unsigned(wxPLOTTER_AUTOSCALE);
}

// ---------------------------------------------------------------------------------------------
// Layout

void wxPlotterModel::SetClientSize(int width, int height)
{
    // Only stores the size; OnSizeChanged has to follow, and finds the change by comparing with
    // m_lastWidth and m_lastHeight.
    m_width = std::max(0, width);
    m_height = std::max(0, height);
}

int wxPlotterModel::GetYRulerWidth() const
{
    return IsYRulerShown() ? m_yAxis.m_width : 0;
}

int wxPlotterModel::GetXRulerHeight() const
{
    return IsXRulerShown() ? XRulerHeight : 0;
}

wxPlotterRect wxPlotterModel::GetPlotRect() const
{
    wxPlotterRect r;
    r.x = GetYRulerWidth();
    r.y = 0;
    r.width = std::max(0, m_width - r.x);
    r.height = std::max(0, m_height - GetXRulerHeight());
    return r;
}

// Given whether or not the ruler is shown; y is negative while the client area is lower than 20
// pixels.
wxPlotterRect wxPlotterModel::GetXRulerRect() const
{
    const wxPlotterRect plot = GetPlotRect();
    wxPlotterRect r;
    r.x = plot.x;
    r.y = m_height - XRulerHeight;
    r.width = plot.width;
    r.height = XRulerHeight;
    return r;
}

wxPlotterRect wxPlotterModel::GetYRulerRect() const
{
    wxPlotterRect r;
    r.width = GetYRulerWidth();
    r.height = m_height;
    return r;
}

// The plot needs at least one pixel each way beside the rulers: with a y ruler 40 wide and the x
// ruler shown, 41 x 21 is the smallest size that counts.
bool wxPlotterModel::CheckLayout()
{
    const bool notEmpty = m_width > GetYRulerWidth() && m_height > GetXRulerHeight();
    if (notEmpty)
        m_state |= wxPLOTTER_STATE_NOT_EMPTY;
    else
    {
        m_state &= ~unsigned(wxPLOTTER_STATE_NOT_EMPTY);
        // OnSizeChanged returns early for an empty area, so the size is remembered here instead.
        m_lastWidth = m_width;
        m_lastHeight = m_height;
    }
    return notEmpty;
}

// One empty column per pixel right of the y ruler. The extremes and their heights go back to 0, so
// a fill must come before anything is fitted to them.
void wxPlotterModel::AllocateColumns()
{
    m_maximum = m_minimum = 0.0;
    m_topPixel = m_bottomPixel = 0;
    m_used = 0;
    m_newestShown = false;
    const int width = m_width - GetYRulerWidth();
    m_columns.assign(width > 0 ? size_t(width) : 0, wxPlotterColumn());
}

// Columns come before the vertical range, because AllocateColumns clears the extremes that the
// range step reads.
wxPlotterSizeResult wxPlotterModel::OnSizeChanged()
{
    wxPlotterSizeResult result;
    // Read before CheckLayout, which overwrites the state bit.
    const bool wasEmpty = IsPlotAreaEmpty();
    if (!CheckLayout())
        return result;
    if (!(m_state & wxPLOTTER_STATE_LAYOUT_DONE))
    {
        // The value 0 in the middle, unless stored settings placed it.
        if (!(m_state & wxPLOTTER_STATE_ORIGIN_LOADED))
            SetOrigin(m_height / 2);
        RebuildTicks();
        m_state |= wxPLOTTER_STATE_LAYOUT_DONE;
        // The first ticks may have widened the y ruler, so the area is tested again.
        CheckLayout();
    }
    result.m_recreateBuffer = true;
    const bool widthChanged = m_width != m_lastWidth;
    const bool heightChanged = m_height != m_lastHeight;
    if (widthChanged)
    {
        AllocateColumns();
        UpdateColumns(false);
        result.m_updateScrollBar = true;
    }
    bool ticksDone = false;
    if (heightChanged)
    {
        // AutoRange has rebuilt the ticks itself unless it reports the range as unchanged.
        if (m_mode & wxPLOTTER_AUTORANGE)
            ticksDone = AutoRange() != wxPLOTTER_RANGE_UNCHANGED;
        else if ((m_mode & wxPLOTTER_AUTOSCALE) && m_maximum != m_minimum)
        {
            SetYRange(m_maximum, m_minimum);
            UpdateYRuler(3);
            ticksDone = true;
        }
    }
    // Another height puts another value on the bottom edge, so the ticks are due even when scale
    // and origin stay.
    if ((heightChanged || wasEmpty) && !ticksDone)
        RebuildTicks();
    m_lastWidth = m_width;
    m_lastHeight = m_height;
    m_yAxis.m_needsRepaint = true;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Rulers

void wxPlotterModel::AttachXRuler()
{
    m_hasXRuler = true;
    m_xRulerVisible = true;
}

// UpdateYRuler does nothing until m_attached is set, and the columns come last because their
// number depends on the width the ticks give the ruler.
void wxPlotterModel::AttachYRuler()
{
    m_yAxis.m_attached = true;
    m_yAxis.m_visible = true;
    UpdateYRuler(3);
    if (!IsPlotAreaEmpty())
        AllocateColumns();
}

// The plot gains the ruler's width; the new cache stays empty until the next fill.
void wxPlotterModel::DetachYRuler()
{
    m_yAxis.m_attached = false;
    m_yAxis.m_ticks.clear();
    m_yAxis.m_width = 0;
    if (!IsPlotAreaEmpty())
        AllocateColumns();
}

void wxPlotterModel::ShowYRuler(bool show)
{
    m_yAxis.m_visible = show;
    // The ticks first: the columns take the width that is left once the ruler has its own.
    UpdateYRuler(3);
    if (!IsPlotAreaEmpty())
        AllocateColumns();
}

// The step comes before the ticks, since RebuildTicks places the linear ones with m_step. Bit 1
// alone is enough when only the origin moved, as the step depends on the scale.
void wxPlotterModel::UpdateYRuler(int flags)
{
    if (!m_yAxis.m_attached)
        return;
    if (flags & 1)
        SearchTickStep();
    if (flags & 2)
        RebuildTicks();
}

void wxPlotterModel::SearchTickStep()
{
    if (!IsYRulerShown())
        return;
    m_yAxis.m_step = wxPlotterTickStep(m_scale, m_minDeltaY);
}

// A plot 300 pixels high with a distance of 25 has 12 gaps, hence 13 ticks, and one more for a
// first tick below the bottom edge.
int wxPlotterModel::MaxLinearTicks() const
{
    return int(PlotHeight() / m_minDeltaY) + 2;
}

bool wxPlotterModel::RebuildTicks()
{
    const int oldWidth = m_yAxis.m_width;
    if (!IsYRulerShown())
    {
        m_yAxis.m_width = 0;
        m_yAxis.m_ticks.clear();
        return oldWidth != 0;
    }
    m_yAxis.m_needsRepaint = true;
    double top = 0.0, bottom = 0.0;
    GetYRange(top, bottom);
    // At most about one decade per pixel row; 600 is enough for the 599 decades from 1e-299 to
    // 1e299.
    if (m_scale.IsLog())
        m_yAxis.m_ticks = wxPlotterLogTicks(m_scale, top, bottom, m_yAxis.m_thinLines,
                                            int(std::min<int64_t>(PlotHeight() + 2, 600)));
    else
        m_yAxis.m_ticks =
            wxPlotterLinearTicks(m_scale, top, bottom, m_yAxis.m_step, MaxLinearTicks());
    // Chosen by character count, so only one label is measured. The pointer leads into m_ticks,
    // which must not change before the width is set.
    const std::string* longest = nullptr;
    for (const wxPlotterTick& tick : m_yAxis.m_ticks)
        if (!tick.m_label.empty() && (!longest || tick.m_label.size() > longest->size()))
            longest = &tick.m_label;
    m_yAxis.m_width = longest ? m_textWidth(*longest) + 5 : 0;
    return m_yAxis.m_width != oldWidth;
}

void wxPlotterModel::SetMinDeltaY(int pixels)
{
    m_minDeltaY = std::max(1, pixels);
    UpdateYRuler(3);
}

void wxPlotterModel::SetLabelSpacing(int columns)
{
    m_labelSpacing = std::max(1, columns);
}

// ---------------------------------------------------------------------------------------------
// The vertical scale

void wxPlotterModel::RecomputeColumnPixels()
{
    // Heights are cached, so a change of scale or type has to come through here. The origin is not
    // part of a height, and moving it needs no new ones.
    for (unsigned c = 0; c < m_used && c < m_columns.size(); ++c)
    {
        wxPlotterColumn& column = m_columns[c];
        if (column.m_empty)
            continue;
        column.m_top = ValueToPixels(column.m_max);
        column.m_bottom = ValueToPixels(column.m_min);
    }
    if (m_minimum != 0.0)
        m_bottomPixel = ValueToPixels(m_minimum);
    if (m_maximum != 0.0)
        m_topPixel = ValueToPixels(m_maximum);
}

// The type is stored first because the heights are computed with it. The origin stays where it
// was.
void wxPlotterModel::SetScaleType(int type)
{
    m_scale.SetType(type);
    RecomputeColumnPixels();
    if (type == wxPLOTTER_SCALE_LINEAR)
        UpdateYRuler(3);
    else if (type == wxPLOTTER_SCALE_LOG)
    {
        // Here the scale is pixels per power of the base, raised to 10 if smaller. Decades fix the
        // ticks, so no step is searched.
        if (m_scale.GetScale() < 10.0)
            ApplyYScale(10.0);
        UpdateYRuler(2);
    }
}

void wxPlotterModel::GetYRange(double& top, double& bottom) const
{
    top = PixelToValue(0.0);
    bottom = PixelToValue(double(PlotHeight()));
}

// Puts top on row 0 and bottom on the last edge. For 10 to -10 over 200 pixels the span is 20, the
// scale 10 and the origin 100; -10 then has height -100 and lies at row 200.
bool wxPlotterModel::SetYRange(double top, double bottom)
{
    if (!std::isfinite(top) || !std::isfinite(bottom))
        return false;
    const double span = m_scale.AxisValue(top) - m_scale.AxisValue(bottom);
    // The negated test refuses NaN as well. In the logarithmic scale a bottom of 0 or below makes
    // the span infinite or NaN, so it ends here too.
    if (!(span > 0.0) || !std::isfinite(span))
        return false;
    const double scale = double(PlotHeight()) / span;
    // A plot height of 0 gives a scale of 0, which is refused before the origin moves.
    if (!m_scale.SetScale(scale))
        return false;
    // Must follow SetScale, since the height of top depends on the new scale.
    SetOrigin(ValueToPixels(top));
    // The cached heights follow the new scale at once, not only at the next fill.
    RecomputeColumnPixels();
    return true;
}

// The origin stays, so the plot stretches around the row of axis value 0. Ticks are left to the
// caller.
bool wxPlotterModel::ApplyYScale(double scale)
{
    if (!m_scale.SetScale(scale))
        return false;
    RecomputeColumnPixels();
    return true;
}

// A factor above 1 enlarges. The automatic modes go off even if the scale is then refused, while
// SetYScale tests first.
bool wxPlotterModel::ZoomY(double factor)
{
    ClearFlags(wxPLOTTER_AUTORANGE | wxPLOTTER_AUTOSCALE);
    if (!ApplyYScale(factor * m_scale.GetScale()))
        return false;
    UpdateYRuler(3);
    return true;
}

bool wxPlotterModel::SetYScale(double scale)
{
    // Setting the current scale again leaves the automatic modes on.
    if (scale == m_scale.GetScale())
        return true;
    if (!wxPlotterScale::IsValidScale(scale))
        return false;
    ClearFlags(wxPLOTTER_AUTORANGE | wxPLOTTER_AUTOSCALE);
    ApplyYScale(scale);
    UpdateYRuler(3);
    return true;
}

bool wxPlotterModel::SetValueRange(double top, double bottom)
{
    ClearFlags(wxPLOTTER_AUTORANGE | wxPLOTTER_AUTOSCALE);
    if (IsPlotAreaEmpty())
        return false;
    const bool ok = SetYRange(top, bottom);
    UpdateYRuler(3);
    return ok;
}

bool wxPlotterModel::IsRangeFitted() const
{
    return GetOrigin() == m_topPixel && GetOrigin() - m_bottomPixel == PlotHeight();
}

// Visible heights run from the origin o down to o - h. With o = 50 and h = 100, data from 10 to 70
// fits by height but sticks out on top, so the origin becomes 70; data from -80 to 0 sticks out
// below, so it becomes -80 + 100 = 20. Only data taller than h changes the scale.
int wxPlotterModel::AutoRange()
{
    const int64_t o = GetOrigin(), t = m_topPixel, b = m_bottomPixel, h = PlotHeight();
    if (t <= o && o - b <= h)
        return wxPLOTTER_RANGE_UNCHANGED;
    if (t - b > h)
    {
        SetYRange(m_maximum, m_minimum);
        UpdateYRuler(3);
        return wxPLOTTER_RANGE_RESCALED;
    }
    // Shifted without rescaling: the maximum onto the top edge, else the minimum onto the
    // bottom edge.
    SetOrigin(o - t < 0 ? t : b + h);
    UpdateYRuler(2);
    return wxPLOTTER_RANGE_SHIFTED;
}

void wxPlotterModel::AutoScale()
{
    if (IsPlotAreaEmpty())
        return;
    if (m_used == 0)
        UpdateColumns(true);
    // Equal extremes have no span to fit, and a range that already fits is spared the new ticks.
    if (m_maximum != m_minimum && !IsRangeFitted())
    {
        SetYRange(m_maximum, m_minimum);
        UpdateYRuler(3);
    }
}

// ---------------------------------------------------------------------------------------------
// Notes

std::string wxPlotterModel::Describe() const
{
    const wxPlotterRect plot = GetPlotRect();
    std::string labels;
    for (const wxPlotterTick& tick : m_yAxis.m_ticks)
    {
        if (tick.m_label.empty())
            continue;
        if (!labels.empty())
            labels += '|';
        labels += tick.m_label;
    }
    char text[512];
    std::snprintf(text, sizeof text,
                  "plot=%dx%d yruler=%d points=%u start=%u xzoom=%d columns=%u min=%.10g "
                  "max=%.10g scale=%.10g origin=%lld type=%d flags=%u state=%u",
                  plot.width, plot.height, GetYRulerWidth(), GetPointCount(), m_start, m_xZoom,
                  m_used, m_minimum, m_maximum, m_scale.GetScale(), (long long)GetOrigin(),
                  m_scale.GetType(), m_mode, m_state);
    // The labels are joined outside the fixed buffer, so a long list is not cut off.
    return std::string(text) + " ylabels=" + (labels.empty() ? "-" : labels);
}
