// The numeric display's part of the plug-ins' test door: what its state line shows; its lines
// are the value plug-ins' shared ones (jvplugtestlines.h). Right clicks on entries come through
// the door's "mouse rightdown <x> <y>" on the list.
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "plugins/addon_readout/frame/jvdisplayframe.h"
#include "plugins/addon_readout/frame/jvdisplayrqlist.h"
#include "plugins/shared/frame/jvfontcodes.h"
#include "plugins/shared/testdoor/jvplugtestlines.h"

namespace yrk
{

wxWindow* JVDisplayFrame::GetTestWindow()
{
    return m_list;
}

// Besides the shared frame's fields: pausing (with the tool's and the menu item's checks), the
// background, the selected entry, and for each entry i "e<i>label", "e<i>values" (as drawn,
// "|" between values, spaces as "_"), "e<i>font" (the configuration's codes), "e<i>colour",
// "e<i>first" (first value column) and "e<i>height"; the frame's place on the screen.
wxString JVDisplayFrame::GetTestState()
{
    wxString state = JVSharedPluginFrame::GetTestState();
    const wxToolBar* tools = GetToolBar();
    const wxMenuBar* menus = GetMenuBar();
    const std::vector<DisplayEntry>& entries = m_list->GetEntries();
    state += wxString::Format(
        " paused=%d tool=%d menu=%d background=%s listbackground=%s "
        "entries=%zu selected=%d stored=%zu",
        m_paused, tools && tools->GetToolState(ID_PAUSE), menus && menus->IsChecked(ID_PAUSE),
        JVTestColour(GetBackgroundColour()), JVTestColour(m_list->GetBackgroundColour()),
        entries.size(), m_list->GetSelection(), m_storedDisplays.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const DisplayEntry& e = entries[i];
        wxString values;
        for (const wxString& text : m_list->GetValueTexts(e))
            values += (values.empty() ? "" : "|") + JVTestWord(text);
        state += wxString::Format(" e%zulabel=%s e%zuvalues=%s e%zufont=%s e%zucolour=%s "
                                  "e%zufirst=%d e%zuheight=%d e%zuline=%d",
                                  i, JVTestWord(e.m_label), i, values.empty() ? "-" : values, i,
                                  JVTestWord(JVFontCodes::FromFont(e.m_font).Describe()), i,
                                  JVTestColour(e.m_colour), i, e.m_firstColumn, i, e.m_itemHeight,
                                  i, e.m_lineHeight);
    }
    const wxRect screen = GetScreenRect();
    state +=
        wxString::Format(" screen=%d,%d,%d,%d", screen.x, screen.y, screen.width, screen.height);
    return state;
}

bool JVDisplayFrame::RunTestLine(const wxArrayString& words)
{
    return JVRunValueTestLine(GetApp(), words) || JVRunDialogTestLine(words) ||
           JVRunPlaceTestLine(*this, words);
}

} // namespace yrk
