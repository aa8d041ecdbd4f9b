// The time plot's and the harmonics chart's pictures: the magnifier tools, the screenshot and
// follow tools, and the two programs' window icons. Included by toolbaricons.cpp after its
// drawing and writing helpers.
#pragma once

// A point inside the ring of a circle.
inline bool InRing(double dx, double dy, double radius, double width)
{
    const double d = std::sqrt(dx * dx + dy * dy);
    return d <= radius && d >= radius - width;
}

// A thick line from (x0, y0) to (x1, y1).
inline bool OnSegment(double x, double y, double x0, double y0, double x1, double y1, double half)
{
    const double vx = x1 - x0, vy = y1 - y0;
    const double len2 = vx * vx + vy * vy;
    double t = len2 > 0 ? ((x - x0) * vx + (y - y0) * vy) / len2 : 0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    const double px = x0 + t * vx - x, py = y0 + t * vy - y;
    return px * px + py * py <= half * half;
}

// The magnifier: a glass with a dark rim and a light face, a handle to the bottom right, and
// a symbol on the glass where inSymbol (relative to the glass' centre) holds.
inline Shape Magnifier(const std::function<bool(double, double)>& inSymbol)
{
    return [=](double x, double y) -> Colour
    {
        const double cx = 9.0, cy = 9.0;
        const double dx = x - cx, dy = y - cy;
        if (OnSegment(x, y, 14.0, 14.0, 20.0, 20.0, 2.0))
            return {120, 75, 35, 1};
        if (InRing(dx, dy, 8.0, 1.8))
            return {60, 70, 90, 1};
        if (dx * dx + dy * dy <= 6.2 * 6.2)
        {
            if (inSymbol(dx, dy))
                return {20, 40, 120, 1};
            return {215, 232, 250, 0.9};
        }
        return {0, 0, 0, 0};
    };
}

inline bool NoSymbol(double, double)
{
    return false;
}

inline bool SmallPlus(double dx, double dy)
{
    return (std::fabs(dx) <= 1.0 && std::fabs(dy) <= 4.0) ||
           (std::fabs(dy) <= 1.0 && std::fabs(dx) <= 4.0);
}

inline bool SmallMinus(double dx, double dy)
{
    return std::fabs(dy) <= 1.0 && std::fabs(dx) <= 4.0;
}

// Four corners of a frame: the plot fitted to the window.
inline bool Corners(double dx, double dy)
{
    const double ax = std::fabs(dx), ay = std::fabs(dy);
    const bool edgeX = ax >= 2.6 && ax <= 3.8, edgeY = ay >= 2.6 && ay <= 3.8;
    return (edgeX && ay >= 1.0 && ay <= 3.8) || (edgeY && ax >= 1.0 && ax <= 3.8);
}

// A double arrow from side to side: fitted to the width.
inline bool Horizontal(double dx, double dy)
{
    const double ax = std::fabs(dx), ay = std::fabs(dy);
    if (ax <= 4.2 && ay <= 0.7)
        return true;
    return ax >= 2.0 && ax <= 4.6 && ay <= (ax - 2.0) * 0.9 + 0.2 && ay <= 2.4;
}

// A small landscape picture in a frame, with a green arrow into a tray below it.
inline Colour SaveImage(double x, double y)
{
    if (x >= 2 && x <= 17 && y >= 2 && y <= 14)
    {
        if (x < 3.2 || x > 15.8 || y < 3.2 || y > 12.8)
            return {70, 70, 80, 1};
        // The sun, the hill, the sky.
        if ((x - 12.5) * (x - 12.5) + (y - 6) * (y - 6) <= 2.2 * 2.2)
            return {250, 200, 40, 1};
        if (y > 12.5 - 5.0 * std::exp(-(x - 7) * (x - 7) / 10.0))
            return {60, 150, 60, 1};
        return {150, 200, 245, 1};
    }
    if (x >= 14 && x <= 21 && y >= 19 && y <= 20.5)
        return {70, 70, 80, 1};
    if ((x >= 16.6 && x <= 18.4 && y >= 11 && y <= 15.5) ||
        (y >= 15.5 && y <= 18.5 && std::fabs(x - 17.5) <= (18.5 - y) * 1.2))
        return {30, 150, 50, 1};
    return {0, 0, 0, 0};
}

// A curve running to the right edge, with an arrow that follows it.
inline Colour FollowRight(double x, double y)
{
    const double curve = 12.0 - 5.0 * std::sin((x - 2.0) / 3.0);
    if (x >= 2 && x <= 13 && std::fabs(y - curve) <= 1.1)
        return {30, 90, 180, 1};
    if (y >= 9.8 && y <= 12.2 && x >= 12 && x <= 16)
        return {210, 90, 30, 1};
    if (x >= 16 && x <= 21 && std::fabs(y - 11) <= (21 - x) * 1.0)
        return {210, 90, 30, 1};
    return {0, 0, 0, 0};
}

// The window icons, drawn on 48 x 48: a sheet with axes and a curve, or with harmonic bars.
constexpr int IconSize = 48;

inline Colour IconSheet(double x, double y, bool* inside)
{
    *inside = false;
    if (x < 3 || x > 45 || y < 3 || y > 45)
        return {0, 0, 0, 0};
    const double r = 5.0;
    const double cx = std::fmin(std::fmax(x, 3 + r), 45 - r);
    const double cy = std::fmin(std::fmax(y, 3 + r), 45 - r);
    const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    if (d > r)
        return {0, 0, 0, 0};
    if (d > r - 1.5 || x < 4.5 || x > 43.5 || y < 4.5 || y > 43.5)
        return {50, 60, 80, 1};
    *inside = true;
    // The axes.
    if ((x >= 9 && x <= 10.5 && y >= 8 && y <= 39) || (y >= 37.5 && y <= 39 && x >= 9 && x <= 40))
        return {40, 40, 40, 1};
    return {250, 250, 250, 1};
}

inline Colour ChartIcon(double x, double y)
{
    bool inside = false;
    const Colour sheet = IconSheet(x, y, &inside);
    if (!inside)
        return sheet;
    const double curve = 24.0 - 10.0 * std::sin((x - 11.0) / 4.5) * std::exp(-(x - 11.0) / 40.0);
    if (x >= 11 && x <= 40 && std::fabs(y - curve) <= 1.5)
        return {0, 170, 0, 1};
    return sheet;
}

inline Colour BarsIcon(double x, double y)
{
    bool inside = false;
    const Colour sheet = IconSheet(x, y, &inside);
    if (!inside)
        return sheet;
    // Orders 1 to 6 falling away from the fundamental.
    static const double heights[6] = {27, 6, 15, 4, 10, 3};
    for (int k = 0; k < 6; ++k)
    {
        const double left = 12.5 + k * 4.6;
        if (x >= left && x <= left + 3.2 && y <= 37.5 && y >= 37.5 - heights[k])
            return {31, 81, 165, 1};
    }
    return sheet;
}

// Writes the pictures of the two plot programs into the tool bar folder and its parent.
inline bool WritePlotPictures(const std::string& toolbarDir)
{
    const std::string iconDir = toolbarDir + "/..";
    return Write(toolbarDir + "/viewmag.png", Png(Render(Magnifier(NoSymbol)))) &&
           Write(toolbarDir + "/viewmag+.png", Png(Render(Magnifier(SmallPlus)))) &&
           Write(toolbarDir + "/viewmag-.png", Png(Render(Magnifier(SmallMinus)))) &&
           Write(toolbarDir + "/viewmagfit.png", Png(Render(Magnifier(Corners)))) &&
           Write(toolbarDir + "/viewmaghoriz.png", Png(Render(Magnifier(Horizontal)))) &&
           Write(toolbarDir + "/saveimage.png", Png(Render(SaveImage))) &&
           Write(toolbarDir + "/follow_right.png", Png(Render(FollowRight))) &&
           Write(iconDir + "/addon_chart.png", Png(Render(ChartIcon, IconSize), IconSize)) &&
           Write(iconDir + "/addon_bars.png", Png(Render(BarsIcon, IconSize), IconSize));
}
