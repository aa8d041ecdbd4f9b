// Draws the controller's tool bar pictures (32 x 32, RGBA) and its window icon and writes them,
// PNG encoded, as byte arrays into the C++ source named on the command line; the controller
// compiles that source in, so no picture file has to be found at run time. Each picture is a
// few shapes sampled 4 x 4 per pixel.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pngwrite.h"

namespace
{

// Side of every picture in pixels, and also the range of the shapes' coordinates: x runs to the
// right and y downwards, with samples from 0.125 to 31.875.
constexpr int Size = 32;

using jvpng::Colour;
using jvpng::Shape;

// With alpha 0 a sample adds nothing to the pixel's colour and only lowers its opacity, so outer
// edges fade without a dark fringe.
const Colour None{0, 0, 0, 0};

std::vector<uint8_t> Render(const Shape& shape)
{
    return jvpng::Render(shape, Size);
}

// Shapes drawn first win: a list of (inside, colour) layers, the topmost first.
struct Layer
{
    std::function<bool(double, double)> inside;
    Colour colour;
};

// The layers are copied into the returned function, which is called long after the argument has
// gone.
Shape Layers(std::vector<Layer> layers)
{
    return [layers](double x, double y) -> Colour
    {
        // Layers are not blended at a point. A border is therefore just a larger shape listed
        // after the smaller one it surrounds.
        for (const Layer& l : layers)
            if (l.inside(x, y))
                return l.colour;
        return None;
    };
}

std::function<bool(double, double)> Disc(double cx, double cy, double r)
{
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= r; };
}

std::function<bool(double, double)> Box(double x0, double y0, double x1, double y1)
{
    return [=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}

// Inside the triangle a, b, c (any winding).
std::function<bool(double, double)> Triangle(double ax, double ay, double bx, double by, double cx,
                                             double cy)
{
    return [=](double x, double y)
    {
        // The cross product of an edge and the point: its sign tells on which side of the edge the
        // point lies, and 0 means on the line.
        auto side = [&](double x0, double y0, double x1, double y1)
        { return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0); };
        const double d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy),
                     d3 = side(cx, cy, ax, ay);
        // Inside means the same side of all three edges, edges included. For the start arrow
        // (11,8), (11,24), (24,16) the point (16,16) gives -80, -64 and -64, so it is inside.
        return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
    };
}

// Red, green and blue run from 0 to 255, but alpha from 0 to 1.
const Colour White{255, 255, 255, 1}, Dark{60, 60, 70, 1}, Red{205, 35, 35, 1},
    DarkRed{120, 20, 20, 1}, Green{40, 160, 60, 1}, Blue{40, 90, 190, 1}, Yellow{240, 190, 40, 1},
    Brown{170, 120, 30, 1}, Grey{150, 150, 160, 1}, Orange{230, 120, 20, 1};

bool Cross(double dx, double dy)
{
    // Turns the point by 45 degrees, so that the diagonal arms become two upright boxes, 4.4 wide
    // and 17 long. The offset (6,6) gives u = 8.49, v = 0 and is just inside; (7,7) gives u = 9.9
    // and is outside.
    const double u = (dx + dy) / std::sqrt(2.0), v = (dx - dy) / std::sqrt(2.0);
    return (std::fabs(u) <= 2.2 && std::fabs(v) <= 8.5) ||
           (std::fabs(v) <= 2.2 && std::fabs(u) <= 8.5);
}

struct Picture
{
    // Serves as the lookup key and, with "_png" added, as an array name in the written source, so
    // it must be unique and usable in a C++ identifier.
    const char* name;
    Shape shape;
};

std::vector<Picture> Pictures()
{
    std::vector<Picture> p;
    p.push_back({"quit", Layers({{[](double x, double y) { return Cross(x - 16, y - 16); }, White},
                                 {Disc(16, 16, 12.5), Red},
                                 {Disc(16, 16, 14.5), DarkRed}})});
    // A sheet with its corner folded.
    p.push_back({"new", Layers({{Triangle(19, 3, 26, 10, 19, 10), Grey},
                                {[](double x, double y) {
                                     // The last condition cuts off the corner above the diagonal
                                     // from (19,3) to (26,10): at (24,4), 5 > 1 holds and the
                                     // point is left out. The grey triangle fills the fold below
                                     // that diagonal.
                                     return x >= 7 && x <= 26 && y >= 3 && y <= 29 &&
                                            !(x - 19 > y - 3);
                                 },
                                 White},
                                {[](double x, double y) {
                                     // The same sheet, 1.5 larger on each side, with its cut moved
                                     // by 1.5 too, so the dark outline also follows the fold.
                                     return x >= 5.5 && x <= 27.5 && y >= 1.5 && y <= 30.5 &&
                                            !(x - 19 > y - 1.5);
                                 },
                                 Dark}})});
    p.push_back({"open", Layers({{Triangle(6, 27, 10, 14, 30, 14), Yellow},
                                 {Box(10, 14, 30, 27), Yellow},
                                 {Box(2, 9, 26, 27), Brown},
                                 {Box(2, 6, 12, 10), Brown}})});
    p.push_back({"save", Layers({{Box(9, 4, 23, 12), White},
                                 {Box(8, 18, 24, 29), Grey},
                                 {Box(3, 3, 29, 29), Blue}})});
    p.push_back({"record", Layers({{Disc(16, 16, 9), Red}, {Disc(16, 16, 14), Dark}})});
    p.push_back({"steprecord", Layers({{Disc(12, 16, 7.5), Red},
                                       {Box(23, 8, 26, 24), White},
                                       {Disc(12, 16, 11.5), Dark},
                                       {Box(20, 4, 30, 28), Dark}})});
    // Two triangles that overlap between y = 14 and y = 18 join into one lightning bolt.
    p.push_back({"eventrecord", Layers({{Triangle(18, 3, 9, 18, 16, 18), Yellow},
                                        {Triangle(16, 14, 23, 14, 13, 29), Yellow},
                                        {Disc(16, 16, 11), Red},
                                        {Disc(16, 16, 14), Dark}})});
    p.push_back({"sampling",
                 Layers({{[](double x, double y) {
                              // One full period over x = 3 to 29. The sine is subtracted because y
                              // grows downwards: at x = 9.5 it is 1 and the curve peaks at y = 7.
                              return std::fabs(y - (16 - 9 * std::sin((x - 3) * 3.14159 / 13))) <=
                                         1.6 &&
                                     x >= 3 && x <= 29;
                          },
                          Blue},
                         {[](double x, double y)
                          { return std::fmod(x, 4.0) < 1.2 && std::fabs(y - 16) <= 13; },
                          Grey},
                         {Box(2, 15.4, 30, 16.6), Grey}})});
    p.push_back({"start", Layers({{Triangle(11, 8, 11, 24, 24, 16), White},
                                  {Disc(16, 16, 12.5), Green},
                                  {Disc(16, 16, 14.5), Dark}})});
    p.push_back({"stop", Layers({{Box(10.5, 9, 14, 23), White},
                                 {Box(18, 9, 21.5, 23), White},
                                 {Disc(16, 16, 12.5), Blue},
                                 {Disc(16, 16, 14.5), Dark}})});
    // The window icon: a meter with its needle.
    p.push_back({"juvano", Layers({{Disc(16, 19, 2.5), Dark},
                                   {[](double x, double y)
                                    {
                                        // The needle points along (0.6, -0.8), a vector of length
                                        // 1, so t is the true distance along it and d the distance
                                        // across. Its tip, at t = 12, lies at (23.2, 9.4).
                                        const double t = ((x - 16) * 0.6 + (y - 19) * -0.8);
                                        const double d = std::fabs((x - 16) * 0.8 + (y - 19) * 0.6);
                                        return t >= 0 && t <= 12 && d <= 1.2;
                                    },
                                    Red},
                                   {[](double x, double y)
                                    { return std::hypot(x - 16, y - 19) <= 13 && y <= 21; },
                                    White},
                                   {Box(1, 3, 31, 29), Orange}})});
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <source file>\n", argv[0]);
        return 2;
    }
    // The written source must define the function as jvtoolpictures.h declares it, so a change
    // there has to be repeated in this text.
    std::string out =
        "// Written by the build (resources/icons/ctrlpictures.cpp): the controller's\n"
        "// tool bar pictures and icon as PNG files.\n"
        "#include \"controller/app/gui/jvtoolpictures.h\"\n\n"
        "#include <cstring>\n\n"
        "namespace yrk\n{\nnamespace\n{\n";
    // Collected apart from the arrays, because the entries name them and so have to follow all of
    // them.
    std::string table;
    for (const Picture& picture : Pictures())
    {
        // Both calls need the same size, since Encode reads width x height x 4 bytes from what
        // Render returns.
        const std::vector<uint8_t> png = jvpng::Encode(Size, Size, Render(picture.shape));
        out += "const unsigned char " + std::string(picture.name) + "_png[] = {";
        for (size_t i = 0; i < png.size(); ++i)
        {
            // Bytes are written as decimal numbers, twenty to a line; C++ allows the comma left
            // after the last one.
            out += (i % 20 == 0 ? "\n" : "") + std::to_string(png[i]) + ",";
        }
        out += "};\n";
        table += "    {\"" + std::string(picture.name) + "\", " + picture.name + "_png, sizeof(" +
                 picture.name + "_png)},\n";
    }
    // The written lookup compares names one after another; an unknown name gives a null pointer
    // and size 0.
    out += "struct Entry\n{\n    const char* name;\n    const unsigned char* data;\n"
           "    size_t size;\n};\nconst Entry entries[] = {\n" +
           table +
           "};\n} // namespace\n\n"
           "const unsigned char* JVToolPictureData(const char* name, size_t& size)\n{\n"
           "    for (const Entry& e : entries)\n    {\n"
           "        if (std::strcmp(e.name, name) == 0)\n        {\n"
           "            size = e.size;\n            return e.data;\n        }\n    }\n"
           "    size = 0;\n    return nullptr;\n}\n\n} // namespace yrk\n";
    FILE* f = std::fopen(argv[1], "wb");
    // The test of f comes first, so nothing is written through a null pointer when the file cannot
    // be opened.
    const bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Buffered data may reach the disk only on closing, so a failed close counts as a failed
    // write.
    if (f && std::fclose(f) != 0)
        return 1;
    return ok ? 0 : 1;
}
