#include "controller/app/gui/log/jvpictures.h"

#include <wx/fs_mem.h>
#include <wx/image.h>

#include <cmath>

namespace yrk
{

namespace
{
// A 32 by 32 RGBA disc of one colour with a white mark: "!" for error and warning, "i" for a
// message. Drawn pixel by pixel so no drawing context (and no display) is needed.
wxImage Picture(unsigned char r, unsigned char g, unsigned char b, bool info)
{
    const int n = 32;
    wxImage image(n, n);
    image.InitAlpha();
    for (int y = 0; y < n; ++y)
    {
        for (int x = 0; x < n; ++x)
        {
            const double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0;
            const double d = std::sqrt(dx * dx + dy * dy);
            const double alpha = std::clamp(15.0 - d, 0.0, 1.0);
            bool mark =
                std::abs(dx) < 2.0 && ((info ? (y >= 13 && y <= 25) : (y >= 6 && y <= 19)) ||
                                       (info ? (y >= 7 && y <= 10) : (y >= 22 && y <= 25)));
            image.SetRGB(x, y, mark ? 255 : r, mark ? 255 : g, mark ? 255 : b);
            image.SetAlpha(x, y, static_cast<unsigned char>(alpha * 255));
        }
    }
    return image;
}
} // namespace

void AddBuiltInPictures()
{
    wxMemoryFSHandler::AddFile("error.png", Picture(200, 30, 30, false), wxBITMAP_TYPE_PNG);
    wxMemoryFSHandler::AddFile("warning.png", Picture(230, 160, 0, false), wxBITMAP_TYPE_PNG);
    wxMemoryFSHandler::AddFile("message.png", Picture(30, 110, 200, true), wxBITMAP_TYPE_PNG);
}

} // namespace yrk
