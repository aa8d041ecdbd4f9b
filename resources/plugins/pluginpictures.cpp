// Draws the picture of one plug-in package (48 x 48, RGBA) that the start page and the plug-in
// panel show: `jv_pluginpictures <addon> <file.png>`. Each picture is a few shapes on a rounded
// tile, sampled 4 x 4 per pixel so that edges are smooth.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "resources/icons/pngwrite.h"

namespace
{

constexpr int Size = 48;

using jvpng::Colour;
using jvpng::Shape;

constexpr Colour None{0, 0, 0, 0};

double Clamp(double v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// A rounded tile of the colour, lit a little from the top left, and the symbol on it.
Shape Tile(Colour face, const Shape& symbol)
{
    return [=](double x, double y) -> Colour
    {
        const double r = 8.0, lo = 1.0, hi = Size - 1.0;
        const double cx = std::fmin(std::fmax(x, lo + r), hi - r);
        const double cy = std::fmin(std::fmax(y, lo + r), hi - r);
        if (std::hypot(x - cx, y - cy) > r || x < lo || y < lo || x > hi || y > hi)
            return None;
        const Colour s = symbol(x, y);
        if (s.a > 0)
            return s;
        const double shade = 1.0 + 0.15 * ((Size - x - y) / Size);
        return {Clamp(face.r * shade), Clamp(face.g * shade), Clamp(face.b * shade), 1};
    };
}

bool Segment(double x, double y, double x0, double y0, double x1, double y1, double width)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double t =
        std::fmax(0, std::fmin(1, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)));
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2;
}

const Colour White{255, 255, 255, 1};
const Colour Ink{30, 40, 60, 1};

// A curve of one period and a half over a light plot area.
Colour Chart(double x, double y)
{
    if (x < 8 || x > 40 || y < 9 || y > 39)
        return None;
    const double curve = 24 - 10 * std::sin((x - 8) / 32 * 3 * M_PI);
    if (std::fabs(y - curve) < 1.8)
        return {20, 90, 200, 1};
    if (std::fabs(x - 10) < 0.7 || std::fabs(y - 37) < 0.7)
        return Ink;
    return White;
}

// A table: a header row and three rows of two columns.
Colour Grid(double x, double y)
{
    if (x < 8 || x > 40 || y < 9 || y > 39)
        return None;
    const bool line = std::fmod(y - 9, 7.5) < 1.0 || std::fabs(x - 8.5) < 0.8 ||
                      std::fabs(x - 39.5) < 0.8 || std::fabs(x - 22) < 0.8 || y > 38;
    if (line)
        return Ink;
    return y < 16.5 ? Colour{200, 215, 235, 1} : White;
}

// Harmonic amplitudes: a tall fundamental and falling bars.
Colour Bars(double x, double y)
{
    static const double heights[] = {28, 6, 14, 4, 9, 3, 6};
    for (int i = 0; i < 7; ++i)
    {
        const double left = 8 + i * 4.6;
        if (x >= left && x < left + 3.4 && y <= 39 && y >= 39 - heights[i])
            return i == 0 ? Colour{230, 120, 30, 1} : White;
    }
    return Segment(x, y, 7, 40, 41, 40, 1.4) ? White : None;
}

// Three sliders.
Colour Setup(double x, double y)
{
    static const double knobs[] = {17, 31, 23};
    for (int i = 0; i < 3; ++i)
    {
        const double row = 14 + i * 10;
        if (std::hypot(x - knobs[i], y - row) < 3.6)
            return {250, 200, 40, 1};
        if (Segment(x, y, 9, row, 39, row, 2.0))
            return White;
    }
    return None;
}

// A dark display with a value of bright segments.
Colour Readout(double x, double y)
{
    if (x < 6 || x > 42 || y < 13 || y > 35)
        return None;
    auto digit = [&](double left)
    {
        const double l = left, r = left + 8, t = 17, m = 24, b = 31;
        return Segment(x, y, l, t, r, t, 2) || Segment(x, y, l, m, r, m, 2) ||
               Segment(x, y, l, b, r, b, 2) || Segment(x, y, l, t, l, b, 2) ||
               Segment(x, y, r, t, r, b, 2);
    };
    if (digit(9) || digit(28) || std::hypot(x - 23.5, y - 31) < 1.4)
        return {80, 240, 120, 1};
    return {15, 25, 20, 1};
}

// A motor: a housing with cooling ribs and its shaft, turning.
Colour Drive(double x, double y)
{
    const double d = std::hypot(x - 22, y - 24);
    if (Segment(x, y, 34, 24, 42, 24, 3.2))
        return {210, 210, 215, 1};
    if (d < 3)
        return Ink;
    if (d < 12)
    {
        const double angle = std::atan2(y - 24, x - 22);
        const bool rib = std::fmod(angle + 2 * M_PI, M_PI / 4) < 0.22 && d > 8;
        return rib ? Colour{120, 125, 135, 1} : Colour{175, 180, 190, 1};
    }
    return None;
}

// The test plug-in of the test build: a plain diamond.
Colour Test(double x, double y)
{
    return std::fabs(x - 24) + std::fabs(y - 24) < 13 ? White : None;
}

std::vector<uint8_t> Render(const Shape& shape)
{
    return jvpng::Render(shape, Size);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <addon> <file.png>\n", argv[0]);
        return 2;
    }
    const std::string addon = argv[1];
    Shape shape;
    if (addon == "addon_chart")
        shape = Tile({40, 110, 190, 1}, Chart);
    else if (addon == "addon_grid")
        shape = Tile({60, 140, 110, 1}, Grid);
    else if (addon == "addon_bars")
        shape = Tile({120, 60, 150, 1}, Bars);
    else if (addon == "addon_setup")
        shape = Tile({90, 100, 115, 1}, Setup);
    else if (addon == "addon_readout")
        shape = Tile({50, 60, 70, 1}, Readout);
    else if (addon == "addon_drive")
        shape = Tile({190, 70, 50, 1}, Drive);
    else if (addon == "addon_test")
        shape = Tile({130, 130, 130, 1}, Test);
    else
    {
        std::fprintf(stderr, "%s: no picture for %s\n", argv[0], addon.c_str());
        return 2;
    }
    if (!jvpng::WriteFile(argv[2], jvpng::Encode(Size, Size, Render(shape))))
    {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
