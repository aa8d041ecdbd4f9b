// The table plug-in's window icon, drawn here in place of a resource: a sheet with a header row
// and ruled cells.
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>

#include "plugins/addon_grid/jvgridframe.h"

namespace yrk
{

wxIcon JVGridIcon()
{
    constexpr int size = 32;
    wxImage image(size, size);
    image.InitAlpha();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const bool inside = x >= 2 && x <= 29 && y >= 3 && y <= 28;
            const bool border = inside && (x == 2 || x == 29 || y == 3 || y == 28);
            const bool header = inside && y < 10;
            const bool rule = inside && ((y - 10) % 6 == 0 || (x - 2) % 9 == 0);
            unsigned char r = 255, g = 255, b = 255;
            if (border)
                r = 40, g = 60, b = 110;
            else if (header)
                r = 70, g = 110, b = 190;
            else if (rule)
                r = 150, g = 160, b = 175;
            image.SetRGB(x, y, r, g, b);
            image.SetAlpha(x, y, inside ? 255 : 0);
        }
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    return icon;
}

} // namespace yrk
