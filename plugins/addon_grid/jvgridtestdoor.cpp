// The table plug-in's part of the plug-ins' test door: what its state line shows, and its lines
//   select <top> <left> <bottom> <right>   selects that block of cells (rows and columns from 0)
//   scroll <kind> [<position>]             the vertical scroll bar as the user works it: top,
//                                          bottom, lineup, linedown, pageup, pagedown,
//                                          thumbtrack, thumbrelease (position in scroll units)
// besides the value plug-ins' shared lines (jvplugtestlines.h).
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "plugins/addon_grid/jvgrid.h"
#include "plugins/addon_grid/jvgridframe.h"
#include "plugins/addon_grid/jvgridtable.h"
#include "plugins/shared/testdoor/jvplugtestlines.h"

namespace yrk
{

namespace
{

bool ScrollKind(const wxString& kind, wxEventType* type)
{
    static const struct
    {
        const char* name;
        wxEventType type;
    } kinds[] = {{"top", wxEVT_SCROLLWIN_TOP},
                 {"bottom", wxEVT_SCROLLWIN_BOTTOM},
                 {"lineup", wxEVT_SCROLLWIN_LINEUP},
                 {"linedown", wxEVT_SCROLLWIN_LINEDOWN},
                 {"pageup", wxEVT_SCROLLWIN_PAGEUP},
                 {"pagedown", wxEVT_SCROLLWIN_PAGEDOWN},
                 {"thumbtrack", wxEVT_SCROLLWIN_THUMBTRACK},
                 {"thumbrelease", wxEVT_SCROLLWIN_THUMBRELEASE}};
    for (const auto& k : kinds)
        if (kind == k.name)
        {
            *type = k.type;
            return true;
        }
    return false;
}

wxString Selection(JVGrid& grid)
{
    wxString text;
    for (const wxGridBlockCoords& block : grid.GetSelectedBlocks())
    {
        if (!text.empty())
            text += ";";
        text += wxString::Format("%d,%d,%d,%d", block.GetTopRow(), block.GetLeftCol(),
                                 block.GetBottomRow(), block.GetRightCol());
    }
    return text.empty() ? wxString("none") : text;
}

// The grid itself or one of its windows.
bool HasKeyboard(JVGrid& grid)
{
    wxWindow* focus = wxWindow::FindFocus();
    return focus && (focus == &grid || grid.IsDescendant(focus));
}

} // namespace

wxWindow* JVGridFrame::GetTestWindow()
{
    return m_grid->GetGridWindow();
}

// Besides the shared frame's fields: following (with the tool's and the menu item's checks),
// the grid's rows and columns, whether the grid has the keyboard, the rows in view with their
// labels and cell texts (rows separated by ";", cells by "|", spaces as "_"), the column labels,
// the selection, and the places on the screen of the frame (for screenshots) and of the cells.
wxString JVGridFrame::GetTestState()
{
    wxString state = JVSharedPluginFrame::GetTestState();
    const wxToolBar* tools = GetToolBar();
    const wxMenuBar* menus = GetMenuBar();
    state += wxString::Format(
        " follow=%d tool=%d menu=%d atend=%d gridrows=%d gridcols=%d keys=%d", m_follow,
        tools && tools->GetToolState(ID_FOLLOW), menus && menus->IsChecked(ID_FOLLOW),
        m_grid->IsAtEnd(), m_grid->GetNumberRows(), m_grid->GetNumberCols(), HasKeyboard(*m_grid));
    int first = -1, last = -1;
    m_grid->GetVisibleRows(&first, &last);
    wxString labels, cells, columns;
    for (int row = first; row >= 0 && row <= last; ++row)
    {
        labels += (row > first ? "|" : "") + JVTestWord(m_grid->GetRowLabelValue(row));
        cells += row > first ? ";" : "";
        for (int col = 0; col < m_grid->GetNumberCols(); ++col)
            cells += (col > 0 ? "|" : "") + JVTestWord(m_grid->GetCellValue(row, col));
    }
    for (int col = 0; col < m_grid->GetNumberCols(); ++col)
        columns += (col > 0 ? "|" : "") + JVTestWord(m_grid->GetColLabelValue(col));
    const wxRect screen = GetScreenRect();
    const wxRect cellArea = m_grid->GetGridWindow()->GetScreenRect();
    state +=
        wxString::Format(" first=%d last=%d labels=%s cells=%s columns=%s selection=%s "
                         "spectrum=%d rowsize=%d screen=%d,%d,%d,%d cellarea=%d,%d,%d,%d",
                         first, last, labels.empty() ? "-" : labels, cells.empty() ? "-" : cells,
                         columns.empty() ? "-" : columns, Selection(*m_grid), m_table->IsSpectrum(),
                         m_table->GetSpectrumRowSize(), screen.x, screen.y, screen.width,
                         screen.height, cellArea.x, cellArea.y, cellArea.width, cellArea.height);
    return state;
}

bool JVGridFrame::RunTestLine(const wxArrayString& words)
{
    if (words[0] == "select" && words.size() == 5)
    {
        long v[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            if (!words[size_t(i) + 1].ToLong(&v[i]))
                return false;
        m_grid->SelectBlock(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
        return true;
    }
    if (words[0] == "scroll" && words.size() >= 2)
    {
        wxEventType type = wxEVT_NULL;
        long position = 0;
        if (!ScrollKind(words[1], &type) || (words.size() > 2 && !words[2].ToLong(&position)))
            return false;
        wxScrollWinEvent event(type, int(position), wxVERTICAL);
        event.SetEventObject(m_grid);
        m_grid->GetEventHandler()->ProcessEvent(event);
        return true;
    }
    return JVRunValueTestLine(GetApp(), words) || JVRunDialogTestLine(words) ||
           JVRunPlaceTestLine(*this, words);
}

} // namespace yrk
