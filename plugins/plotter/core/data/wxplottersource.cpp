/*
 * Reads a range by calling GetValue per index, without bounds checks.
 */
#include "plugins/plotter/core/data/wxplottersource.h"

void wxPlotterSource::GetValues(unsigned first, unsigned count, double* out)
{
    for (unsigned i = 0; i < count; ++i)
        out[i] = GetValue(first + i);
}
