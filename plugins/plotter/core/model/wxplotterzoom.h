// The small arithmetic of zooming that the plot programs share: the rubber band's rectangle and
// the x zoom steps of the wheel and of the zoom commands.
#pragma once

#include "plugins/plotter/core/model/wxplottermodel.h"

// The rubber band as dragged: a corner and a size that may be negative.
struct wxPlotterBand
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // The same area with a positive size; false when the width or the height is 0.
    bool Normalised(wxPlotterRect& rect) const;
};

// One wheel step (or zoom step of the bar chart): direction < 0 one point per column less,
// zooming in past 1 to 2 pixels per point; direction >= 0 the other way, past -1 to 2 points.
int wxPlotterWheelXZoom(int zoom, int direction);

// The x zoom step of the time plot's zoom commands: in (-1) from 1 to -2, out (+1) from -2 and
// -1 to 2, otherwise one step.
int wxPlotterCommandXZoom(int zoom, int direction);
