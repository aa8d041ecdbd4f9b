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

// One step of a drag from (lastX, lastY) to (x, y): the curve follows the mouse up and down
// (autorange and autoscale end) and sideways one point per pixel. True when the start index
// moved (follow has ended then); a drag past the first point stops at it.
bool JVPlotPanStep(wxPlotterModel& model, int lastX, int lastY, int x, int y);

enum class JVImageKind
{
    Bmp,
    Png,
    Jpeg
};

struct JVImageTarget
{
    std::string m_path;
    JVImageKind m_kind = JVImageKind::Bmp;
    // ".bmp" was added to the chosen name: the file is not the one the selector asked about.
    bool m_appended = false;
};

// The file a chosen name is written to, and how: "png" PNG, "jpg" and "jpeg" JPEG, "bmp" BMP,
// whatever the case; any other extension, or none, gets ".bmp" added, so that every file is
// what its name says.
JVImageTarget JVScreenshotTarget(const std::string& chosen);

} // namespace yrk
