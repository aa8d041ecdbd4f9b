// Draws the plug-ins' tool bar pictures (22 x 22, RGBA) and writes them as PNG files into the
// folder given on the command line. Every picture is a few shapes sampled 4 x 4 per pixel, so
// edges are smooth; the PNG is written with stored (uncompressed) deflate blocks, which every
// reader accepts and which needs no library.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pngwrite.h"

namespace
{

constexpr int Size = 22;

using jvpng::Colour;
using jvpng::Shape;

using jvpng::Render;

std::vector<uint8_t> Render(const Shape& shape)
{
    return jvpng::Render(shape, Size);
}

// A round button: a darker ring, the face, and a white symbol where inSymbol holds.
Shape Button(Colour face, Colour ring, const std::function<bool(double, double)>& inSymbol)
{
    return [=](double x, double y) -> Colour
    {
        const double dx = x - 11.0, dy = y - 11.0;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d > 10.5)
            return {0, 0, 0, 0};
        if (inSymbol(dx, dy))
            return {255, 255, 255, 1};
        if (d > 9.0)
            return ring;
        // A little light from the top left.
        const double shade = 1.0 + 0.18 * (-dx - dy) / 14.0;
        return {std::fmin(255, face.r * shade), std::fmin(255, face.g * shade),
                std::fmin(255, face.b * shade), 1};
    };
}

bool Plus(double dx, double dy)
{
    return (std::fabs(dx) <= 1.6 && std::fabs(dy) <= 6.0) ||
           (std::fabs(dy) <= 1.6 && std::fabs(dx) <= 6.0);
}

bool Cross(double dx, double dy)
{
    // The plus turned by 45 degrees.
    const double u = (dx + dy) / std::sqrt(2.0), v = (dx - dy) / std::sqrt(2.0);
    return Plus(u, v);
}

// An arrow pointing down onto a bar: the view goes to the newest row.
bool DownToBar(double dx, double dy)
{
    const bool shaft = std::fabs(dx) <= 1.5 && dy >= -6.5 && dy <= 0.5;
    const bool head = dy >= 0.0 && dy <= 4.5 && std::fabs(dx) <= 4.5 - dy;
    const bool bar = dy >= 5.5 && dy <= 7.0 && std::fabs(dx) <= 5.5;
    return shaft || head || bar;
}

// Two upright bars.
bool PauseBars(double dx, double dy)
{
    return std::fabs(dy) <= 5.5 && std::fabs(std::fabs(dx) - 2.8) <= 1.5;
}

std::vector<uint8_t> Png(const std::vector<uint8_t>& rgba, int size = Size)
{
    return jvpng::Encode(size, size, rgba);
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return jvpng::WriteFile(path, bytes);
}

#include "plotpictures.h"
#include "setuppictures.h"

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const Shape add = Button({40, 160, 60, 1}, {20, 100, 35, 1}, Plus);
    const Shape quit = Button({200, 45, 40, 1}, {130, 25, 20, 1}, Cross);
    bool ok = Write(dir + "/add.png", Png(Render(add))) &&
              Write(dir + "/quit.png", Png(Render(quit))) && WritePlotPictures(dir) &&
              WriteSetupPicture(dir);
    // The table's "Scroll automatically" and the numeric display's "Update".
    const Shape followDown = Button({45, 105, 200, 1}, {25, 60, 130, 1}, DownToBar);
    const Shape pause = Button({215, 140, 30, 1}, {150, 90, 15, 1}, PauseBars);
    ok = ok && Write(dir + "/follow_down.png", Png(Render(followDown))) &&
         Write(dir + "/pause.png", Png(Render(pause)));
    if (!ok)
        std::fprintf(stderr, "%s: cannot write the pictures into %s\n", argv[0], dir.c_str());
    return ok ? 0 : 1;
}
