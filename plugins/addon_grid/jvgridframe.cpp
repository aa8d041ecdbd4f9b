/*
 * Keeps the grid in step with the table model and decides whether the view follows the newest row.
 * A new mode or a changed list of values attaches the table again, while a refresh tick compares
 * the grid's counts with the model's and does no more than the difference asks for. These paths
 * end by scrolling to the last row while following, then repainting. The scroll events that the
 * grid passes up switch following on or off.
 */
#include "plugins/addon_grid/jvgridframe.h"

#include <climits>

#include <wx/artprov.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include "plugins/addon_grid/jvgrid.h"
#include "plugins/addon_grid/jvgridtable.h"
#include "src/plugin/jvplugin.h"

namespace yrk
{

JVGridFrame::JVGridFrame(JVPlugApp& app) : JVSharedPluginFrame(app, _("Table"), wxSize(400, 300))
{
    SetIcon(JVGridIcon());
    CreateBars();
    m_grid = new JVGrid(this, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_grid, 1, wxEXPAND);
    SetSizer(sizer);
    m_grid->EnableDragColSize(false);
    m_grid->EnableDragRowSize(false);
    m_grid->EnableEditing(false);
    m_grid->EnableDragGridSize(false);
    m_grid->SetDefaultCellAlignment(wxALIGN_RIGHT, wxALIGN_BOTTOM);
    // A default of 80 pixels becomes 104. No table is attached yet, so there are no columns to
    // resize.
    m_grid->SetDefaultColSize(int(m_grid->GetDefaultColSize() * 1.3), false);
    m_table = std::make_unique<JVGridTable>(app, app.GetSource());
    // Bound before attaching, so that the row labels suit the source from the first paint.
    m_table->BindSource(app.GetSource());
    AttachTable();
    // Tool clicks arrive as menu events too, so this one binding serves both the tool and the menu
    // item.
    Bind(wxEVT_MENU, &JVGridFrame::OnMenu, this);
    m_grid->Bind(wxEVT_SIZE, &JVGridFrame::OnGridSize, this);
    for (const auto& type : JVGridScrollEvents())
        Bind(type, &JVGridFrame::OnGridScroll, this);
}

JVGridFrame::~JVGridFrame()
{
    // Children go after the members: the grid goes first, so that it never outlives its table.
    delete m_grid;
    // A deleted child takes itself off the frame's list, so the frame does not delete it again.
    m_grid = nullptr;
}

wxToolBar* JVGridFrame::CreateToolBar()
{
    wxToolBar* bar = JVSharedPluginFrame::CreateToolBar();
    const wxBitmap picture = ToolPicture("follow_down.png", wxART_GO_DOWN);
    bar->AddSeparator();
    bar->AddCheckTool(ID_FOLLOW, _("Scroll automatically"), picture, wxNullBitmap,
                      _("Follow the current values"));
    // Matches the initial value of m_follow; setting a tool from code sends no event.
    bar->ToggleTool(ID_FOLLOW, true);
    return bar;
}

wxMenuBar* JVGridFrame::CreateMenuBar()
{
    wxMenuBar* bar = JVSharedPluginFrame::CreateMenuBar();
    auto* view = new wxMenu;
    view->AppendCheckItem(ID_FOLLOW, _("Follow last value"), wxEmptyString);
    view->Check(ID_FOLLOW, true);
    bar->Append(view, _("View"));
    return bar;
}

void JVGridFrame::OnMenu(wxCommandEvent& event)
{
    JVSharedPluginFrame::OnMenu(event);
    if (event.GetId() == ID_FOLLOW)
    {
        // Switching off leaves the view where it is; switching on jumps to the end at once instead
        // of waiting for a tick.
        SetFollow(event.IsChecked());
        if (m_follow)
        {
            ScrollToLastRow();
            RepaintGrid();
        }
    }
}

// Changing the checks from code raises no menu event, so this does not lead back into OnMenu.
// Either bar may be absent.
void JVGridFrame::SetFollow(bool follow)
{
    m_follow = follow;
    if (wxToolBar* bar = GetToolBar())
        bar->ToggleTool(ID_FOLLOW, follow);
    if (wxMenuBar* bar = GetMenuBar())
        bar->Check(ID_FOLLOW, follow);
}

void JVGridFrame::OnGridScroll(wxScrollWinEvent&)
{
    // A scroll of the user's: away from the end stops following, to the end starts it again.
    SetFollow(m_grid->IsAtEnd());
}

void JVGridFrame::OnGridSize(wxSizeEvent& event)
{
    // The grid handles its new size only after this handler returns, so the scrolling is put off
    // until the scroll range is up to date.
    event.Skip();
    // A window made taller or shorter still shows the last row while following, also when no
    // ticks come (a recording viewed).
    if (m_follow)
        CallAfter(
            [this]
            {
                // Asked again, because the user may have scrolled away before the delayed call
                // runs.
                if (m_follow)
                {
                    ScrollToLastRow();
                    RepaintGrid();
                }
            });
}

void JVGridFrame::AttachTable()
{
    // The grid keeps its own row and column counts from here on; it learns of later rows only by a
    // message or by another attach.
    m_grid->SetTable(m_table.get(), false, wxGrid::wxGridSelectCells);
}

void JVGridFrame::ScrollToLastRow()
{
    m_grid->GetViewStart(&m_viewX, &m_viewY);
    // The grid clamps the position to its end; the horizontal position stays.
    m_grid->Scroll(m_viewX, INT_MAX);
}

void JVGridFrame::RepaintGrid()
{
    m_grid->ForceRefresh();
}

void JVGridFrame::OnModeChanged(JVEvent& event)
{
    JVSharedPluginFrame::OnModeChanged(event);
    // The source may have changed with the mode, so the table is bound to the current one before
    // the grid reads its counts.
    m_table->BindSource(GetApp().GetSource());
    AttachTable();
    if (m_follow)
        ScrollToLastRow();
    RepaintGrid();
}

void JVGridFrame::OnValuesAdded(JVRqListChangeEvent& event)
{
    JVSharedPluginFrame::OnValuesAdded(event);
    // The model has one column for each of the application's value columns, and a message about
    // appended rows cannot report a change there.
    AttachTable();
    if (m_follow)
        ScrollToLastRow();
    RepaintGrid();
}

void JVGridFrame::OnValuesRemoved(JVRqListChangeEvent& event)
{
    JVSharedPluginFrame::OnValuesRemoved(event);
    AttachTable();
    if (m_follow)
        ScrollToLastRow();
    RepaintGrid();
}

void JVGridFrame::RefreshValues()
{
    // Read once, so that the choice below and the number in the message agree even if more rows
    // arrive meanwhile.
    const int rows = m_table->GetNumberRows();
    const int cols = m_table->GetNumberCols();
    const int shownRows = m_grid->GetNumberRows();
    switch (JVGridUpdateFor(shownRows, m_grid->GetNumberCols(), rows, cols))
    {
    case JVGridUpdate::AppendRows:
    {
        // With 100 rows shown and 103 in the model, the grid is told of 3 more.
        wxGridTableMessage message(m_table.get(), wxGRIDTABLE_NOTIFY_ROWS_APPENDED,
                                   rows - shownRows);
        m_grid->ProcessTableMessage(message);
        break;
    }
    case JVGridUpdate::Reattach:
        AttachTable();
        break;
    case JVGridUpdate::None:
        break;
    }
    if (m_follow)
        ScrollToLastRow();
    // Needed without new rows too: cell texts are read from the source while painting.
    RepaintGrid();
}

} // namespace yrk
