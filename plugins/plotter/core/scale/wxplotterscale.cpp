/*
 * Converts values to pixel heights and rows back to values. AxisValue gives the linear or
 * logarithmic position, which ValueToPixels scales and rounds, and PixelToValue undoes this from
 * the origin. SetScale admits only finite scales above 0, so PixelToValue never divides by 0.
 */
#include "plugins/plotter/core/scale/wxplotterscale.h"

#include <cmath>

namespace
{
double Log10(double v)
{
    return std::log10(v);
}
} // namespace

int64_t wxPlotterClampRound(double v, int64_t limit)
{
    if (std::isnan(v))
        return 0;
    const double l = double(limit);
    // Limiting before rounding keeps infinities and huge values away from llround, whose result
    // would not fit.
    if (v >= l)
        return limit;
    if (v <= -l)
        return -limit;
    return std::llround(v);
}

bool wxPlotterScale::IsValidScale(double scale)
{
    return std::isfinite(scale) && scale > 0.0;
}

bool wxPlotterScale::SetScale(double scale)
{
    if (!IsValidScale(scale))
        return false;
    m_scale = scale;
    return true;
}

void wxPlotterScale::SetOrigin(int64_t origin)
{
    m_origin = origin > FarPixels ? FarPixels : (origin < -FarPixels ? -FarPixels : origin);
}

void wxPlotterScale::SetBase(double base)
{
    // A base the logarithm cannot use keeps the old one.
    if (std::isfinite(base) && base > 0.0 && base != 1.0)
    {
        m_base = base;
        // Also replaces a function set through SetLogFunction.
        m_log = base == 10.0 ? &Log10 : nullptr;
    }
}

double wxPlotterScale::AxisValue(double value) const
{
    if (!IsLog())
        return value;
    if (!(value > 0.0))
        return -HUGE_VAL;
    if (m_log)
        return m_log(value);
    return m_base == 10.0 ? std::log10(value) : std::log(value) / std::log(m_base);
}

bool wxPlotterScale::Admits(double value) const
{
    return IsLog() ? value > 0.0 : !std::isnan(value);
}

int64_t wxPlotterScale::ValueToPixels(double value) const
{
    if (std::isnan(value))
        return 0;
    return wxPlotterClampRound(m_scale * AxisValue(value), FarPixels);
}

double wxPlotterScale::PixelToValue(double row) const
{
    // With origin 100 and scale 10, row 50 gives 5, or 1e5 in a logarithmic scale of base 10.
    const double axis = (double(m_origin) - row) / m_scale;
    return IsLog() ? std::pow(m_base, axis) : axis;
}
