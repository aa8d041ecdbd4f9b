#include "plugins/plotter/core/scale/wxplotterticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// m x 10^e, rounded once: 0.2 is 2 / 10, not 2 x 0.1.
double Candidate(int mantissa, int exponent)
{
    return exponent < 0 ? mantissa / std::pow(10.0, -exponent)
                        : mantissa * std::pow(10.0, exponent);
}

int64_t Height(const wxPlotterScale& scale, double step)
{
    return wxPlotterClampRound(scale.GetScale() * step, wxPlotterScale::FarPixels);
}

} // namespace

std::string wxPlotterTickLabel(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value + 0.0);
    return text;
}

double wxPlotterTickStep(const wxPlotterScale& scale, int minDistance)
{
    minDistance = std::max(1, minDistance);
    // The search starts at 1 and walks down only while one unit is taller than the distance:
    // the answer is the smallest candidate that is tall enough, on that side of 1. The walk
    // starts near the answer instead of at 1, so any scale costs a few steps.
    const bool down = Height(scale, 1.0) > minDistance;
    const double target = minDistance / scale.GetScale();
    int e = std::isfinite(target) && target > 0.0 ? int(std::floor(std::log10(target))) : 300;
    e = std::clamp(e, -300, 300);
    static const int mantissas[3] = {1, 2, 5};
    const int lowest = down ? std::max(e - 1, -300) : std::max(e - 1, 0);
    const int highest = down ? 0 : std::max(std::min(e + 1, 300), 0);
    for (int exponent = lowest; exponent <= highest; ++exponent)
    {
        for (int m : mantissas)
        {
            const double c = Candidate(m, exponent);
            if (Height(scale, c) >= minDistance)
                return c;
        }
    }
    return down ? 1.0 : Candidate(1, std::min(highest + 1, 300));
}

std::vector<wxPlotterTick> wxPlotterLinearTicks(const wxPlotterScale& scale, double top,
                                                double bottom, double step, int maxTicks)
{
    std::vector<wxPlotterTick> ticks;
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(bottom) || std::isnan(top))
        return ticks;
    // A bottom that is a multiple of the step up to rounding (-0.3 for 0.1) starts there.
    const double ratio = bottom / step;
    const double nearest = std::round(ratio);
    const double first = std::fabs(ratio - nearest) < 1e-9 ? nearest : std::trunc(ratio);
    if (!std::isfinite(first))
        return ticks;
    // A top that is a multiple of the step up to rounding still gets its tick.
    const double last = top + step * 1e-9;
    double previous = std::nan("");
    for (int n = 0; n < maxTicks; ++n)
    {
        // Each tick from its own index: adding the step up would drift ("5.55112e-17" for 0)
        // and, once the step is below the spacing of doubles near the values, never arrive.
        const double t = (first + n) * step + 0.0;
        if (t > last || t == previous || !std::isfinite(t))
            break;
        previous = t;
        wxPlotterTick tick;
        tick.m_height = scale.ValueToPixels(t);
        tick.m_label = wxPlotterTickLabel(t);
        ticks.push_back(tick);
    }
    return ticks;
}

std::vector<wxPlotterTick> wxPlotterLogTicks(const wxPlotterScale& scale, double top, double bottom,
                                             bool thinLines, int maxMajor)
{
    std::vector<wxPlotterTick> ticks;
    const double lb = bottom > 0.0 ? std::log10(bottom) : -HUGE_VAL;
    int d = std::isfinite(lb) ? int(std::clamp(std::trunc(lb), -400.0, 400.0)) - 1 : -299;
    d = std::max(d, -299);
    int majors = 0;
    for (; d <= 299 && majors < maxMajor; ++d)
    {
        const double f = std::pow(10.0, d);
        if (!(f <= top))
            break;
        wxPlotterTick major;
        major.m_height = scale.ValueToPixels(f);
        char text[32];
        // The decade itself: 1e-3 reads "1.00E-3".
        std::snprintf(text, sizeof text, "%.2fE%d", 1.0, d);
        major.m_label = text;
        ticks.push_back(major);
        ++majors;
        if (!thinLines)
            continue;
        int64_t previous = major.m_height;
        for (int m = 2; m <= 9; ++m)
        {
            const int64_t h = scale.ValueToPixels(m * f);
            if (h - previous > 1)
            {
                wxPlotterTick minor;
                minor.m_height = h;
                minor.m_major = false;
                ticks.push_back(minor);
                previous = h;
            }
        }
    }
    return ticks;
}
