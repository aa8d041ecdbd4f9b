// The ticks of the vertical ruler: the step of the linear scale and the tick lists of both
// scales, as pixel heights with their labels. Every list is bounded, whatever the numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/plotter/core/scale/wxplotterscale.h"

struct wxPlotterTick
{
    int64_t m_height = 0; // above the origin
    std::string m_label;  // empty for minor ticks
    bool m_major = true;
};

// The smallest 1, 2 or 5 times a power of ten whose pixel height is at least minDistance.
// Powers of ten beyond 1e-300 and 1e300 are not searched.
double wxPlotterTickStep(const wxPlotterScale& scale, int minDistance);

// Linear ticks: k x step for whole k from the integer part of bottom / step on, while at most
// top, and at most maxTicks of them. The tick at 0 is labelled "0".
std::vector<wxPlotterTick> wxPlotterLinearTicks(const wxPlotterScale& scale, double top,
                                                double bottom, double step, int maxTicks);

// Logarithmic ticks: the decades from one below that of bottom up to top (1e-299 to 1e299),
// labelled "1.00E<exponent>", at most maxMajor of them; with thinLines the minor ticks at 2 to
// 9 times each decade where they lie more than 1 pixel above the previous tick.
std::vector<wxPlotterTick> wxPlotterLogTicks(const wxPlotterScale& scale, double top, double bottom,
                                             bool thinLines, int maxMajor);

// The "%g" text of a tick value, never "-0".
std::string wxPlotterTickLabel(double value);
