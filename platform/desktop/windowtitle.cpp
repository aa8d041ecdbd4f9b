/*
 * Reads up to two properties of a window, the second only when the first yields no text, and
 * copies Xlib's buffer into a string before freeing it.
 */
#include "platform/desktop/windowtitle.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace yrk
{

std::string XWindowTitle(Display* display, unsigned long window)
{
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length counts 32-bit units, so 1024 takes at most 4096 bytes of a title.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data && type == utf8 && format == 8)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    if (!title.empty())
        return title;
    XTextProperty text{};
    if (XGetWMName(display, window, &text) && text.value)
    {
        // The bytes are copied as they stand, without converting from text.encoding.
        title.assign(reinterpret_cast<char*>(text.value), text.nitems);
        XFree(text.value);
    }
    return title;
}

} // namespace yrk
