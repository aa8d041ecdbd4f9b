// What the time plot's frame decides without a window: the zoom commands that keep the middle
// value and point in place, one step of panning with the mouse, and what a screenshot file is
// called and written as.
#pragma once

#include <string>

class wxPlotterModel;

namespace yrk
{

// Zooms both axes one step (-1 in, +1 out) around the plot's middle: the value at the vertical
// middle stays there, and so does the point at the horizontal middle as near as the new zoom
// allows. Autorange, autoscale and follow end.
void JVPlotZoomBoth(wxPlotterModel& model, int direction);

// One step of a drag from (lastX, lastY) to (x, y): autorange and autoscale end, the curve
// follows the mouse up and down and sideways one point per pixel. True when the start index
// moved (follow has ended then); a drag past the first point stops at it.
bool JVPlotPanStep(wxPlotterModel& model, int lastX, int lastY, int x, int y);

enum class JVImageKind
{
    Bmp,
    Png,
    Jpeg
};

// How a screenshot is written under the chosen name: "png" PNG, "jpg" and "jpeg" JPEG, whatever
// the case; any other extension, or none, BMP. The file is always the one the user chose.
JVImageKind JVScreenshotKind(const std::string& chosen);

} // namespace yrk
