/*
 * Decodes the compiled-in pictures into bitmaps and the application icon; a picture that is
 * missing or cannot be decoded gives an invalid object, which callers can test with IsOk.
 */
#include "controller/app/gui/jvtoolpictures.h"

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace yrk
{

wxBitmap BitmapFromPng(const unsigned char* data, size_t length)
{
    if (!data || length == 0)
    {
        return wxBitmap();
    }
    wxMemoryInputStream stream(data, length);
    wxImage image;
    // A damaged picture gives an empty bitmap, not a box the user cannot act on.
    wxLogNull quiet;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_ANY))
    {
        return wxBitmap();
    }
    return wxBitmap(image, -1);
}

wxBitmap JVToolBitmap(const char* name)
{
    size_t size = 0;
    // An unknown name gives nullptr and size 0, which BitmapFromPng turns into an empty bitmap.
    const unsigned char* data = JVToolPictureData(name, size);
    return BitmapFromPng(data, size);
}

wxIcon JVAppIcon()
{
    wxIcon icon;
    const wxBitmap bitmap = JVToolBitmap("juvano");
    if (bitmap.IsOk())
    {
        icon.CopyFromBitmap(bitmap);
    }
    return icon;
}

} // namespace yrk
