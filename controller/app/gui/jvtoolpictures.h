// The controller's own pictures, compiled in: the ten tool bar pictures ("quit", "new", "open",
// "save", "record", "steprecord", "eventrecord", "sampling", "start", "stop"; 32 x 32 RGBA
// PNG) and the window icon "juvano".
#pragma once

#include <cstddef>

class wxBitmap;
class wxIcon;

namespace yrk
{

// The PNG bytes of the picture; nullptr (size 0) for a name it does not know.
const unsigned char* JVToolPictureData(const char* name, size_t& size);

// PNG data held in memory as a bitmap of the screen's depth; an invalid bitmap when the data
// is no picture. Needs the PNG image handler.
wxBitmap BitmapFromPng(const unsigned char* data, size_t length);

// The picture by name as a bitmap.
wxBitmap JVToolBitmap(const char* name);

// The application icon "juvano" of the main window and the value selection dialog.
wxIcon JVAppIcon();

} // namespace yrk
