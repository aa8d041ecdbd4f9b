/*
 * Gives the same empty HTML page for whatever view is passed.
 */
#include "controller/devicegui/deviceviewpage.h"

namespace yrk
{

wxString VXMDeviceViewPage(const VXMDeviceView&)
{
    return "<body></body>";
}

} // namespace yrk
