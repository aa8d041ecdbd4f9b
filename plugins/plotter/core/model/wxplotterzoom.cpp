/*
 * Turns a dragged band into a proper rectangle and steps the x zoom within the model's limits.
 */
#include "plugins/plotter/core/model/wxplotterzoom.h"

#include <algorithm>
#include <cstdlib>

bool wxPlotterBand::Normalised(wxPlotterRect& rect) const
{
    if (width == 0 || height == 0)
        return false;
    // A band from x 50 with width -20 becomes x 30, width 20.
    rect.x = width < 0 ? x + width : x;
    rect.y = height < 0 ? y + height : y;
    rect.width = std::abs(width);
    rect.height = std::abs(height);
    return true;
}

int wxPlotterWheelXZoom(int zoom, int direction)
{
    if (direction < 0)
        return zoom == 1 ? -2 : std::max(zoom - 1, wxPlotterModel::MinXZoom);
    return zoom == -1 ? 2 : std::min(zoom + 1, wxPlotterModel::MaxXZoom);
}

int wxPlotterCommandXZoom(int zoom, int direction)
{
    if (direction < 0)
        return zoom == 1 ? -2 : std::max(zoom - 1, wxPlotterModel::MinXZoom);
    // Unlike the wheel, which goes from -2 to -1, this jumps from -2 to 2.
    return zoom == -2 || zoom == -1 ? 2 : std::min(zoom + 1, wxPlotterModel::MaxXZoom);
}
