#include "controller/app/gui/startpage/jvwindowplace.h"

#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include "controller/app/core/pages/jvstartpage.h"

namespace yrk
{

namespace
{

// What the contents need, at most the work area: a screen smaller than the contents gets a
// window as large as the screen, with its contents squeezed, rather than one beyond its edges.
wxSize NeededSize(wxTopLevelWindow& window, const wxRect& area)
{
    wxSize minimum = window.GetSizer() ? window.GetSizer()->ComputeFittingWindowSize(&window)
                                       : window.GetMinSize();
    minimum.DecTo(area.GetSize());
    return minimum;
}

} // namespace

wxRect JVWorkAreaOf(const wxWindow& window)
{
    return wxDisplay(&window).GetClientArea();
}

void JVFitToContents(wxTopLevelWindow& window)
{
    const wxRect area = JVWorkAreaOf(window);
    const wxSize minimum = NeededSize(window, area);
    window.SetMinSize(minimum);
    const wxRect now = window.GetRect();
    if (now.width >= minimum.x && now.height >= minimum.y)
    {
        window.Layout();
        return;
    }
    window.SetSize(JVFitIntoArea(now, minimum, area));
    window.Layout();
}

void JVPlaceWindow(wxTopLevelWindow& window, const wxRect& wanted)
{
    const wxRect area = JVWorkAreaOf(window);
    const wxSize minimum = NeededSize(window, area);
    window.SetMinSize(minimum);
    window.SetSize(JVFitIntoArea(wanted, minimum, area));
    window.Layout();
}

} // namespace yrk
