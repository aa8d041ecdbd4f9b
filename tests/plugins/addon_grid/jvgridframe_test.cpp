// The table's window in the test process: how the grid is set up, following the last row and a
// user's scrolling switching it, selections kept over refresh ticks, and the table attached
// again (selection dropped) when the values or the mode change.
#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/tokenzr.h>
#include <wx/toolbar.h>

#include "plugins/addon_grid/jvgrid.h"
#include "plugins/addon_grid/jvgridframe.h"
#include "plugins/addon_grid/jvgridtable.h"
#include "tests/plugins/plotter/plotgui_support.h"
#include "tests/plugins/valueplugin_support.h"

using namespace yrk;
using namespace valuetest;
using plotgui::Pump;
using plotgui::PumpUntil;
using yrk::test::ColumnRq;
using yrk::test::TempDir;

namespace
{

::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new plotgui::GuiEnvironment);

wxString Field(const wxString& state, const wxString& key)
{
    const int at = state.Find(" " + key + "=");
    if (at == wxNOT_FOUND)
        return "";
    const wxString rest = state.Mid(size_t(at) + key.length() + 2);
    return rest.BeforeFirst(' ');
}

class GridFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_fifo = MakeLive(m_app, {ColumnRq("UTRMS", 1, 2), ColumnRq("P", 1, 2)});
        ASSERT_NE(m_fifo, nullptr);
        m_frame = new JVGridFrame(m_app);
        m_frame->SetSize(400, 300);
        m_frame->Show();
        Pump(100);
    }
    void TearDown() override
    {
        m_frame->Destroy();
        PumpUntil([&] { return !wxPendingDelete.Member(m_frame); });
    }
    void Append(uint32_t n)
    {
        AppendRows(*m_fifo, n, [](uint32_t r, uint32_t c) { return 1000.0 * (c + 1) + r; });
    }
    // A refresh tick, then what the screen shows.
    void Tick()
    {
        m_frame->RefreshValues();
        Pump(30);
    }
    bool Run(const wxString& line)
    {
        const bool ok = m_frame->RunTestLine(wxStringTokenize(line, " "));
        Pump(50); // the grid's copies of scroll events arrive posted
        return ok;
    }
    wxString State() { return m_frame->GetTestState(); }
    int ViewY()
    {
        int x = 0, y = 0;
        m_frame->GetGrid()->GetViewStart(&x, &y);
        return y;
    }

    JVPlugApp m_app;
    JVPlugFifoSrc* m_fifo = nullptr;
    JVGridFrame* m_frame = nullptr;
};

} // namespace

TEST_F(GridFrameTest, TheGridIsReadOnlyWithWiderColumnsAndCellsAtTheBottomRight)
{
    JVGrid* grid = m_frame->GetGrid();
    EXPECT_FALSE(grid->CanDragColSize(0));
    EXPECT_FALSE(grid->CanDragRowSize(0));
    EXPECT_FALSE(grid->CanDragGridSize());
    EXPECT_FALSE(grid->IsEditable());
    int horizontal = 0, vertical = 0;
    grid->GetDefaultCellAlignment(&horizontal, &vertical);
    EXPECT_EQ(horizontal, wxALIGN_RIGHT);
    EXPECT_EQ(vertical, wxALIGN_BOTTOM);
    // wx's default column width is 80 pixels: new columns are 104 wide.
    EXPECT_EQ(grid->GetDefaultColSize(), 104);
    Append(3);
    Tick();
    ASSERT_EQ(grid->GetNumberCols(), 2);
    EXPECT_EQ(grid->GetColSize(1), 104);
    EXPECT_EQ(grid->GetColLabelValue(1), "P1");
    EXPECT_EQ(grid->GetCellValue(2, 1), "2,00200E3");

    // Following is on from the start, in the menu and on the tool bar.
    EXPECT_TRUE(m_frame->IsFollowing());
    EXPECT_TRUE(m_frame->GetMenuBar()->IsChecked(JVGridFrame::ID_FOLLOW));
    const wxToolBarToolBase* tool = m_frame->GetToolBar()->FindById(JVGridFrame::ID_FOLLOW);
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->IsToggled());
    EXPECT_EQ(tool->GetLabel(), "Scroll automatically");
    EXPECT_EQ(tool->GetShortHelp(), "Follow the current values");
    EXPECT_EQ(m_frame->GetMenuBar()->GetMenuLabelText(1), "View");
    EXPECT_EQ(m_frame->GetTitle(), "Table");
}

TEST_F(GridFrameTest, FollowingKeepsTheLastRowInViewAndTheUsersScrollingSwitchesIt)
{
    Append(200);
    Tick();
    wxString state = State();
    EXPECT_EQ(Field(state, "last"), "199") << state;
    EXPECT_EQ(Field(state, "atend"), "1") << state;
    const wxString lastLabel = Field(state, "labels").AfterLast('|');
    EXPECT_EQ(lastLabel, "200");
    // Resized without a tick (a recording viewed): still at the end.
    m_frame->SetSize(400, 450);
    Pump(100);
    EXPECT_EQ(Field(State(), "atend"), "1") << State();
    EXPECT_EQ(Field(State(), "last"), "199");
    m_frame->SetSize(400, 300);
    Pump(100);
    EXPECT_EQ(Field(State(), "atend"), "1") << State();

    // Away from the end: following stops, item and tool unchecked, the view stays put while rows
    // arrive.
    ASSERT_TRUE(Run("scroll pageup"));
    state = State();
    EXPECT_EQ(Field(state, "follow"), "0") << state;
    EXPECT_EQ(Field(state, "tool"), "0") << state;
    EXPECT_EQ(Field(state, "menu"), "0") << state;
    const int viewY = ViewY();
    const wxString first = Field(state, "first");
    // The grid scrolled once, not twice: a line is one scroll unit.
    ASSERT_TRUE(Run("scroll lineup"));
    EXPECT_EQ(ViewY(), viewY - 1);
    ASSERT_TRUE(Run("scroll linedown"));
    EXPECT_EQ(ViewY(), viewY);
    Append(50);
    Tick();
    EXPECT_EQ(ViewY(), viewY);
    EXPECT_EQ(Field(State(), "first"), first);
    EXPECT_EQ(Field(State(), "gridrows"), "250");

    // Back to the end by the scroll bar: following again.
    ASSERT_TRUE(Run("scroll bottom"));
    state = State();
    EXPECT_EQ(Field(state, "follow"), "1") << state;
    EXPECT_EQ(Field(state, "tool"), "1") << state;
    Append(20);
    Tick();
    EXPECT_EQ(Field(State(), "last"), "269");

    // The wheel up and a line down that does not reach the end.
    ASSERT_TRUE(Run("scroll top"));
    EXPECT_EQ(Field(State(), "follow"), "0");
    EXPECT_EQ(Field(State(), "first"), "0");
    ASSERT_TRUE(Run("scroll linedown"));
    EXPECT_EQ(Field(State(), "follow"), "0");

    // The menu item switches it on and jumps to the end at once.
    wxCommandEvent command(wxEVT_MENU, JVGridFrame::ID_FOLLOW);
    command.SetInt(1);
    m_frame->ProcessWindowEvent(command);
    Pump(30);
    state = State();
    EXPECT_EQ(Field(state, "follow"), "1") << state;
    EXPECT_EQ(Field(state, "last"), "269") << state;
    EXPECT_EQ(Field(state, "tool"), "1") << state;
    command.SetInt(0);
    m_frame->ProcessWindowEvent(command);
    EXPECT_FALSE(m_frame->IsFollowing());
    const wxString top = Field(State(), "first");
    Append(30);
    Tick();
    EXPECT_EQ(Field(State(), "first"), top) << "not following: the view stays\n" << State();
}

TEST_F(GridFrameTest, ASelectionSurvivesTicksButNotNewValuesOrAModeChange)
{
    Append(40);
    Tick();
    ASSERT_TRUE(Run("select 2 0 5 1"));
    EXPECT_EQ(Field(State(), "selection"), "2,0,5,1");
    for (int i = 0; i < 5; ++i)
    {
        Append(3);
        Tick();
    }
    Tick(); // a tick without rows
    EXPECT_EQ(Field(State(), "selection"), "2,0,5,1");
    EXPECT_EQ(Field(State(), "gridrows"), "55");

    // The stop's last refresh keeps it too; values added attach the table again.
    SendEvent(m_app, JVEVT_STOPPED);
    EXPECT_EQ(Field(State(), "selection"), "2,0,5,1");
    SendAdded(m_app, {});
    EXPECT_EQ(Field(State(), "selection"), "none");

    ASSERT_TRUE(Run("select 1 1 1 1"));
    TempDir dir;
    const std::string path = dir.File("spec.jvh");
    ASSERT_TRUE(WriteSpectrum(path, 2, 9));
    ASSERT_TRUE(ViewRecording(m_app, path));
    SendEvent(m_app, JVEVT_MODE_CHANGED);
    const wxString state = State();
    EXPECT_EQ(Field(state, "selection"), "none");
    EXPECT_EQ(Field(state, "spectrum"), "1");
    EXPECT_EQ(Field(state, "gridrows"), "9");
    EXPECT_EQ(Field(state, "labels").AfterLast('|'), "[2,2]") << state;
    EXPECT_NE(Field(state, "labels").Find("[0,2]|[1,0]|[1,1]"), wxNOT_FOUND) << state;

    m_fifo = MakeLive(m_app, {ColumnRq("UTRMS", 1, 2)});
    SendEvent(m_app, JVEVT_MODE_CHANGED);
    Append(2);
    Tick();
    EXPECT_EQ(Field(State(), "labels"), "1|2");
    EXPECT_EQ(Field(State(), "spectrum"), "0");
}
