// The harmonics selection dialog under Xvfb: spin controls and radio box found by their names,
// set as a user sets them, the dialog closed with its own buttons.
#include "controller/recording/export/gui/jvharmexportselectiondialog.h"
#include "tests/controller/recording/export/gui/dialogdriver.h"
#include "tests/src/recfile/rec_test_support.h"

using namespace yrk;
using namespace exportgui;

// The initialiser runs before main starts the tests, so the registration is already made when the
// first dialog is built. Nothing in this file reads the pointer again.
static ::testing::Environment* const g_wx = yrk::test::RegisterWxTestApp();

namespace
{

// wxRadioBox::SetSelection moves the mark but sends no event, so the event of a user's click is
// built by hand and given to the box's own handler. Its id, source object and number match what a
// real click carries. Without the box it returns and the filter stays as it was.
void Filter(wxWindow& dialog, int choice)
{
    auto* box = Find<wxRadioBox>(dialog, "harmonicexportctrl");
    if (!box)
    {
        return;
    }
    box->SetSelection(choice);
    wxCommandEvent chosen(wxEVT_RADIOBOX, box->GetId());
    chosen.SetEventObject(box);
    chosen.SetInt(choice);
    box->GetEventHandler()->ProcessEvent(chosen);
}

// Reduces each entry to its first and last list index, so one vector comparison checks the number
// of entries, their order and their bounds together.
std::vector<std::pair<int, int>> Ranges(const std::vector<JVRq>& values)
{
    std::vector<std::pair<int, int>> ranges;
    for (const JVRq& rq : values)
    {
        ranges.emplace_back(rq.GetMinList(), rq.GetMaxList());
    }
    return ranges;
}

// Gives one pair of equal ends per index, as a filtered selection has one entry per harmonic:
// Singles(1, 39, 2) is {1,1}, {3,3} up to {39,39}, 20 pairs. The step must be positive or the loop
// does not end.
std::vector<std::pair<int, int>> Singles(int first, int last, int step)
{
    std::vector<std::pair<int, int>> ranges;
    for (int i = first; i <= last; i += step)
    {
        ranges.emplace_back(i, i);
    }
    return ranges;
}

} // namespace

TEST(HarmExportSelectionDialogTest, ChoicesGiveTheirEntries)
{
    const JVRq value = test::ColumnRq("IAM", 1, 2, 0, 40);
    struct Case
    {
        const char* name;
        int from, to, filter;
        int button;
        std::vector<std::pair<int, int>> expected;
    };
    // Without a filter a range stays one entry, {5, 10}, not six. Odd at 4 to 4 leaves nothing,
    // and the dialog still closes with OK and an empty list.
    const Case cases[] = {
        {"odd over the whole range", 0, 40, 1, wxID_OK, Singles(1, 39, 2)},
        {"even over the whole range", 0, 40, 2, wxID_OK, Singles(0, 40, 2)},
        {"all from 5 to 10", 5, 10, 0, wxID_OK, {{5, 10}}},
        {"odd at a single even index", 4, 4, 1, wxID_OK, {}},
        {"odd from 1 to 39", 1, 39, 1, wxID_OK, Singles(1, 39, 2)},
    };
    for (const Case& c : cases)
    {
        JVHarmExportSelectionDialog dialog(value, nullptr, wxID_ANY, "Select harmonics to export");
        auto* from = Find<wxSpinCtrl>(dialog, "minlistctrl");
        auto* to = Find<wxSpinCtrl>(dialog, "maxlistctrl");
        // A fatal check, because both pointers are dereferenced right below.
        ASSERT_TRUE(from && to);
        EXPECT_EQ(from->GetMin(), 0);
        EXPECT_EQ(from->GetMax(), 40);
        EXPECT_EQ(from->GetValue(), 0);
        EXPECT_EQ(to->GetValue(), 40);
        EXPECT_EQ(Find<wxRadioBox>(dialog, "harmonicexportctrl")->GetSelection(), 0);
        // "To" is set first while "From" still stands at 0, and each case has its ends in order,
        // so neither control pushes the other here.
        const int result = RunModal(dialog,
                                    [&c](wxDialog& d)
                                    {
                                        Spin(d, "maxlistctrl", c.to);
                                        Spin(d, "minlistctrl", c.from);
                                        Filter(d, c.filter);
                                        Click(d.FindWindow(c.button));
                                    });
        EXPECT_EQ(result, c.button) << c.name;
        EXPECT_EQ(Ranges(dialog.GetSelectedValues()), c.expected) << c.name;
        for (const JVRq& rq : dialog.GetSelectedValues())
        {
            EXPECT_EQ(rq.GetRequestString(), value.GetRequestString()) << c.name;
            EXPECT_EQ(rq.GetChannel(), value.GetChannel()) << c.name;
        }
    }
}

TEST(HarmExportSelectionDialogTest, TheControlThatChangedWins)
{
    const JVRq value = test::ColumnRq("UAM", 2, 2, 0, 40);
    struct Case
    {
        const char* name;
        const char* first;
        int firstValue;
        const char* second;
        int secondValue;
        int from, to;
    };
    // Each row sets the two controls in turn. In the first, "From" goes to 20 while "To" is 40;
    // then "To" set to 7 falls below it and pulls "From" down to 7, so the value set last
    // survives.
    const Case cases[] = {
        {"To below From moves From down", "minlistctrl", 20, "maxlistctrl", 7, 7, 7},
        {"From above To moves To up", "maxlistctrl", 12, "minlistctrl", 30, 30, 30},
        {"an ordered pair stays", "minlistctrl", 3, "maxlistctrl", 9, 3, 9},
    };
    for (const Case& c : cases)
    {
        JVHarmExportSelectionDialog dialog(value, nullptr, wxID_ANY, "Select harmonics to export");
        Spin(dialog, c.first, c.firstValue);
        Spin(dialog, c.second, c.secondValue);
        EXPECT_EQ(Find<wxSpinCtrl>(dialog, "minlistctrl")->GetValue(), c.from) << c.name;
        EXPECT_EQ(Find<wxSpinCtrl>(dialog, "maxlistctrl")->GetValue(), c.to) << c.name;
        EXPECT_EQ(Ranges(dialog.GetSelectedValues()),
                  (std::vector<std::pair<int, int>>{{c.from, c.to}}))
            << c.name;
    }
}
