// The numeric display's window icon, drawn here in place of a resource: a dark panel with two
// lit figures.
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>

#include "plugins/addon_readout/frame/jvdisplayframe.h"

namespace yrk
{

namespace
{
// The segments of an "8": three bars across and four upright, in a cell 8 wide and 14 high.
bool Segment(int x, int y)
{
    const bool across =
        (y == 0 || y == 1 || y == 6 || y == 7 || y == 12 || y == 13) && x >= 1 && x <= 6;
    const bool upright =
        (x == 0 || x == 1 || x == 6 || x == 7) && y != 0 && y != 13 && y != 6 && y != 7;
    return across || upright;
}
} // namespace

wxIcon JVDisplayIcon()
{
    constexpr int size = 32;
    wxImage image(size, size);
    image.InitAlpha();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const bool inside = x >= 1 && x <= 30 && y >= 5 && y <= 26;
            unsigned char r = 30, g = 34, b = 40;
            if (inside && y >= 9 && y <= 22)
            {
                const bool first = x >= 5 && x <= 12 && Segment(x - 5, y - 9);
                const bool second = x >= 17 && x <= 24 && Segment(x - 17, y - 9);
                const bool point = x >= 27 && x <= 28 && y >= 21;
                if (first || second || point)
                    r = 90, g = 230, b = 110;
            }
            image.SetRGB(x, y, r, g, b);
            image.SetAlpha(x, y, inside ? 255 : 0);
        }
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    return icon;
}

} // namespace yrk
