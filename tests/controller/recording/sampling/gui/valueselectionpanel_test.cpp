// The value picker as a user meets it: real list boxes under the test run's X server,
// double-clicks delivered as the list boxes' own events, the change events counted on a parent.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listbox.h>

#include "controller/recording/sampling/gui/valueselectionpanel.h"
#include "controller/recording/sampling/valueselection.h"
#include "tests/support/wxtestapp.h"

#include <vector>

using namespace yrk;

namespace
{

[[maybe_unused]] ::testing::Environment* const g_wx = yrk::test::RegisterWxTestApp();

wxArrayString Names(std::initializer_list<const char*> names)
{
    wxArrayString out;
    for (const char* n : names)
        out.Add(n);
    return out;
}

std::vector<wxString> Lines(const wxListBox* list)
{
    std::vector<wxString> out;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        out.push_back(list->GetString(i));
    return out;
}

class Parent : public wxFrame
{
public:
    Parent() : wxFrame(nullptr, wxID_ANY, "picker")
    {
        Bind(wxEVT_COMMAND_ENTER, [this](wxCommandEvent& e) { changes.push_back(e.GetId()); });
    }
    std::vector<int> changes;
};

class ValueSelectionPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_parent = new Parent;
        m_panel = new JVValueSelectionPanel(m_parent, 4711);
        m_panel->SetValues(
            Names({"i1", "u1", "p1", "i2", "u2", "p2", "i3", "u3", "p3", "i4", "u4", "p4"}));
        // As a dialog's sizer would: the frame as large as the picker asks.
        m_parent->SetClientSize(m_panel->GetBestSize());
        m_parent->Show();
    }
    void TearDown() override { m_parent->Destroy(); }

    // What a double-click on a line does: the line selected, then the list box's own event.
    static void DoubleClick(wxListBox* list, int line)
    {
        list->SetSelection(line);
        wxCommandEvent dclick(wxEVT_LISTBOX_DCLICK, list->GetId());
        dclick.SetEventObject(list);
        dclick.SetInt(line);
        list->GetEventHandler()->ProcessEvent(dclick);
    }
    void Add(int line) { DoubleClick(m_panel->GetAvailableList(), line); }
    void Remove(int line) { DoubleClick(m_panel->GetSelectedList(), line); }
    std::vector<wxString> Chosen() const { return Lines(m_panel->GetSelectedList()); }

    Parent* m_parent = nullptr;
    JVValueSelectionPanel* m_panel = nullptr;
};

TEST_F(ValueSelectionPanelTest, TwoNamedListsOfTheirSizeBesideEachOther)
{
    wxListBox* left = m_panel->GetAvailableList();
    wxListBox* right = m_panel->GetSelectedList();
    EXPECT_EQ(left->GetName(), "listBox");
    EXPECT_EQ(right->GetName(), "listBox");
    EXPECT_EQ(m_panel->GetName(), "valueselectionpanel");
    EXPECT_EQ(left->GetSize().GetWidth(), 100);
    EXPECT_EQ(left->GetSize().GetHeight(), 400);
    EXPECT_EQ(right->GetSize(), left->GetSize());
    EXPECT_LT(left->GetPosition().x, right->GetPosition().x);
    EXPECT_TRUE(left->HasFlag(wxLB_SINGLE));
    EXPECT_EQ(left->GetCount(), 12u);
    EXPECT_TRUE(right->IsEmpty());
}

TEST_F(ValueSelectionPanelTest, ADoubleClickChoosesOnceAndTellsTheParent)
{
    Add(1);
    EXPECT_EQ(m_panel->GetSelectedIndices(), (std::vector<unsigned>{1}));
    EXPECT_EQ(Chosen(), (std::vector<wxString>{"u1"}));
    EXPECT_EQ(m_parent->changes, (std::vector<int>{4711}));

    Add(1);
    EXPECT_EQ(m_panel->GetSelectedIndices(), (std::vector<unsigned>{1}));
    EXPECT_EQ(m_parent->changes.size(), 1u) << "a value chosen already sends nothing";
    EXPECT_EQ(m_panel->GetAvailableList()->GetCount(), 12u) << "the left list keeps every name";
}

TEST_F(ValueSelectionPanelTest, TenDifferentValuesAreAllChosenInTheOrderClicked)
{
    const std::vector<int> order = {9, 0, 3, 7, 1, 11, 2, 5, 4, 8};
    for (int line : order)
        Add(line);
    std::vector<unsigned> expected(order.begin(), order.end());
    EXPECT_EQ(m_panel->GetSelectedIndices(), expected);
    ASSERT_EQ(Chosen().size(), 10u);
    EXPECT_EQ(Chosen()[0], "i4");
    EXPECT_EQ(Chosen()[9], "p3");
    EXPECT_EQ(m_parent->changes.size(), 10u);
}

TEST_F(ValueSelectionPanelTest, RemovingTheMiddleOfThreeKeepsTheOthersInOrder)
{
    Add(0);
    Add(4);
    Add(8);
    m_parent->changes.clear();
    Remove(1);
    EXPECT_EQ(m_panel->GetSelectedIndices(), (std::vector<unsigned>{0, 8}));
    EXPECT_EQ(Chosen(), (std::vector<wxString>{"i1", "p3"}));
    EXPECT_EQ(m_parent->changes, (std::vector<int>{4711}));
}

TEST_F(ValueSelectionPanelTest, ADoubleClickWithoutASelectionDoesNothing)
{
    Add(2);
    m_parent->changes.clear();
    for (wxListBox* list : {m_panel->GetAvailableList(), m_panel->GetSelectedList()})
    {
        list->SetSelection(wxNOT_FOUND);
        wxCommandEvent dclick(wxEVT_LISTBOX_DCLICK, list->GetId());
        dclick.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(dclick);
    }
    EXPECT_EQ(m_panel->GetSelectedIndices(), (std::vector<unsigned>{2}));
    EXPECT_TRUE(m_parent->changes.empty());
}

TEST_F(ValueSelectionPanelTest, RefillingKeepsWhatItCanAndSendsNothing)
{
    Add(3); // i2
    Add(0); // i1
    Add(5); // p2
    m_parent->changes.clear();

    // The same names again keep the whole choice.
    m_panel->SetValues(
        Names({"i1", "u1", "p1", "i2", "u2", "p2", "i3", "u3", "p3", "i4", "u4", "p4"}));
    EXPECT_EQ(m_panel->GetSelectedIndices(), (std::vector<unsigned>{3, 0, 5}));

    // A list without i1, in another order: i1 goes, the others keep their order at their new
    // places.
    m_panel->SetValues(Names({"p2", "u1", "i2"}));
    EXPECT_EQ(m_panel->GetSelectedIndices(), (std::vector<unsigned>{2, 0}));
    EXPECT_EQ(Chosen(), (std::vector<wxString>{"i2", "p2"}));
    EXPECT_EQ(Lines(m_panel->GetAvailableList()), (std::vector<wxString>{"p2", "u1", "i2"}));
    EXPECT_TRUE(m_parent->changes.empty());
}

TEST_F(ValueSelectionPanelTest, SelectingByNameAddsOnlyOfferedValuesAndSendsNothing)
{
    Add(1); // u1
    m_parent->changes.clear();
    m_panel->SelectValues(Names({"x9", "u1", "p4", "i1"}));
    EXPECT_EQ(m_panel->GetSelectedIndices(), (std::vector<unsigned>{1, 11, 0}));
    EXPECT_EQ(Chosen(), (std::vector<wxString>{"u1", "p4", "i1"}));
    m_panel->SelectValues(Names({"nothing"}));
    EXPECT_EQ(m_panel->GetSelectedIndices().size(), 3u);
    EXPECT_TRUE(m_parent->changes.empty());
}

// The selection itself, without a window: a table of what each step leaves.
TEST(ValueSelection, MaximumPerValueAndNamesThatOccurTwice)
{
    ValueSelection s;
    s.SetValues(Names({"a", "b", "a"}), 2);
    struct Step
    {
        int add;
        bool taken;
        std::vector<unsigned> after;
    };
    const Step steps[] = {
        {0, true, {0}},       {0, true, {0, 0}},     {0, false, {0, 0}},
        {2, true, {0, 0, 2}}, {3, false, {0, 0, 2}}, {-1, false, {0, 0, 2}},
    };
    for (const Step& step : steps)
    {
        EXPECT_EQ(s.Add(step.add), step.taken) << "add " << step.add;
        EXPECT_EQ(s.GetSelected(), step.after) << "add " << step.add;
    }
    // A refill maps every kept name to the first line of that name and does not apply the
    // maximum to what it keeps.
    s.SetValues(Names({"a", "b"}), 1);
    EXPECT_EQ(s.GetSelected(), (std::vector<unsigned>{0, 0, 0}));
    EXPECT_FALSE(s.Add(0));
    // By name every line of that name is visited, each within the maximum.
    ValueSelection t;
    t.SetValues(Names({"x", "y", "x"}), 1);
    t.SelectValues(Names({"x", "x"}));
    EXPECT_EQ(t.GetSelected(), (std::vector<unsigned>{0, 2}));
    EXPECT_FALSE(t.Remove(2));
    EXPECT_TRUE(t.Remove(0));
    EXPECT_EQ(t.GetSelected(), (std::vector<unsigned>{2}));
}

} // namespace
