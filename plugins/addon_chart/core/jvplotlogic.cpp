#include "plugins/addon_chart/core/jvplotlogic.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "plugins/plotter/core/model/wxplottermodel.h"
#include "plugins/plotter/core/model/wxplotterzoom.h"

namespace yrk
{

namespace
{
// The zoom factor of one command step on the value axis.
constexpr double YStep = 1.33;

double PointsPerColumn(int zoom)
{
    return zoom >= 0 ? double(zoom) : 1.0 / double(-zoom);
}
} // namespace

void JVPlotZoomBoth(wxPlotterModel& model, int direction)
{
    const wxPlotterRect plot = model.GetPlotRect();
    const double middle = model.PixelToValue(plot.height / 2.0);
    const double m = std::trunc(double(model.GetStartIndex()) +
                                PointsPerColumn(model.GetXZoom()) * plot.width * 0.5);
    model.ZoomY(direction < 0 ? YStep : 1.0 / YStep);
    model.SetXZoom(wxPlotterCommandXZoom(model.GetXZoom(), direction < 0 ? -1 : 1));
    // The middle value back onto the middle row.
    if (std::isfinite(middle))
        model.SetOrigin(model.ValueToPixels(middle) + plot.height / 2);
    model.ClearFlags(wxPLOTTER_AUTORANGE | wxPLOTTER_AUTOSCALE);
    model.UpdateYRuler(2);
    model.ClearFlags(wxPLOTTER_FOLLOW);
    const double b = std::trunc(plot.width * 0.5 * PointsPerColumn(model.GetXZoom()));
    const double start = m - std::min(m, b);
    model.SetStartIndex(unsigned(std::clamp(start, 0.0, 4294967295.0)));
}

bool JVPlotPanStep(wxPlotterModel& model, int lastX, int lastY, int x, int y)
{
    // Every drag step takes the value axis into the user's hands, a sideways one too: the
    // next fill would otherwise fit the axis again under the dragged curve.
    model.ClearFlags(wxPLOTTER_AUTORANGE | wxPLOTTER_AUTOSCALE);
    const int dy = y - lastY;
    if (dy != 0)
    {
        model.SetOrigin(model.GetOrigin() + dy);
        model.UpdateYRuler(2);
    }
    const int64_t count = model.GetPointCount();
    int64_t i = int64_t(model.GetStartIndex()) + (int64_t(lastX) - x);
    // A fast drag leftwards over the first point ends at it rather than short of it.
    if (i < 0 && model.GetStartIndex() > 0)
        i = 0;
    if (i < 0 || i >= count)
        return false;
    model.ClearFlags(wxPLOTTER_FOLLOW);
    model.SetStartIndex(unsigned(i));
    return true;
}

JVImageKind JVScreenshotKind(const std::string& chosen)
{
    const size_t slash = chosen.find_last_of('/');
    const size_t dot = chosen.find_last_of('.');
    std::string extension;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        extension = chosen.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == "png")
        return JVImageKind::Png;
    if (extension == "jpg" || extension == "jpeg")
        return JVImageKind::Jpeg;
    return JVImageKind::Bmp;
}

} // namespace yrk
