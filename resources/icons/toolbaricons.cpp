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

namespace
{

constexpr int Size = 22;

struct Colour
{
    double r, g, b, a;
};

// The colour of a point of the picture; alpha 0 where nothing is.
using Shape = std::function<Colour(double x, double y)>;

std::vector<uint8_t> Render(const Shape& shape, int size = Size)
{
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    const int n = 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx)
                {
                    const Colour c = shape(x + (sx + 0.5) / n, y + (sy + 0.5) / n);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            uint8_t* p = &rgba[(size_t(y) * size + x) * 4];
            p[0] = uint8_t(a > 0 ? std::lround(r / a) : 0);
            p[1] = uint8_t(a > 0 ? std::lround(g / a) : 0);
            p[2] = uint8_t(a > 0 ? std::lround(b / a) : 0);
            p[3] = uint8_t(std::lround(255.0 * a / (n * n)));
        }
    return rgba;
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

uint32_t Crc(const uint8_t* data, size_t n, uint32_t crc = 0xFFFFFFFFu)
{
    for (size_t i = 0; i < n; ++i)
    {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    Put32(png, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    Put32(png, Crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

std::vector<uint8_t> Png(const std::vector<uint8_t>& rgba, int size = Size)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32(header, uint32_t(size));
    Put32(header, uint32_t(size));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace
    Chunk(png, "IHDR", header);
    std::vector<uint8_t> raw;
    for (int y = 0; y < size; ++y)
    {
        raw.push_back(0); // no filter
        raw.insert(raw.end(), rgba.begin() + size_t(y) * size * 4,
                   rgba.begin() + size_t(y + 1) * size * 4);
    }
    // zlib: one stored block (the picture is far below 65535 bytes) and its Adler-32.
    std::vector<uint8_t> z = {0x78, 0x01, 0x01};
    const uint16_t len = uint16_t(raw.size());
    z.insert(z.end(), {uint8_t(len), uint8_t(len >> 8), uint8_t(~len), uint8_t(~len >> 8)});
    z.insert(z.end(), raw.begin(), raw.end());
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw)
    {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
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
