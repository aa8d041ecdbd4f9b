// The numeric display's rules without windows: entry heights, each entry reading its own columns
// of the newest row, and entries following the requests the controller adds and removes.
#include <gtest/gtest.h>

#include <cmath>

#include "plugins/addon_readout/values/jvdisplayentry.h"
#include "src/common/vxmdataformatter.h"
#include "tests/plugins/plotter/plotgui_support.h"
#include "tests/src/recfile/rec_test_support.h"

using namespace yrk;
using yrk::test::ColumnRq;

namespace
{

::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new plotgui::GuiEnvironment);

DisplayEntry Entry(const JVRq& rq, const wxColour& colour = *wxBLACK)
{
    DisplayEntry e;
    e.m_rq = rq;
    e.m_colour = colour;
    e.m_values.assign(JVDisplayValueCount(rq), 0.0);
    return e;
}

std::vector<wxString> Names(const std::vector<DisplayEntry>& entries)
{
    std::vector<wxString> names;
    for (const DisplayEntry& e : entries)
        names.push_back(e.m_rq.GetDisplayName(-1));
    return names;
}

std::vector<double> Values(const DisplayEntry& e)
{
    return e.m_values;
}

const JVRq U = ColumnRq("UTRMS", 1, 2);
const JVRq H = ColumnRq("UHARM", 1, 2, 1, 10);
const JVRq P = ColumnRq("P", 1, 2);

} // namespace

TEST(DisplayEntry, LabelsAndHeights)
{
    JVRq u = U;
    u.SetUnit("V");
    EXPECT_EQ(JVDisplayLabel(u), "UTRMS1/V: ");
    EXPECT_EQ(JVDisplayLabel(ColumnRq("UHARM", 1, 2, 1, 5)), "UHARM1 (1:5): ");
    EXPECT_EQ(JVDisplayLabel(ColumnRq("CNT", -1, 1)), "CNT: ");
    EXPECT_EQ(JVDisplayItemHeight(1, 17), 22);
    EXPECT_EQ(JVDisplayItemHeight(0, 17), 22);
    EXPECT_EQ(JVDisplayItemHeight(5, 17), 6 * 17 + 5);
    EXPECT_EQ(JVDisplayValueCount(ColumnRq("UHARM", 1, 2, 1, 5)), 5u);
}

TEST(DisplayEntry, EachEntryReadsItsOwnColumnsAndMissingValuesStayMissing)
{
    // The list shows P before U, the request list (and so the columns) has U first: each entry
    // reads from its own first column, not from its place in the list.
    std::vector<DisplayEntry> entries{Entry(P), Entry(ColumnRq("UHARM", 1, 2, 1, 3)), Entry(U)};
    const std::vector<JVRq> requests{U, ColumnRq("UHARM", 1, 2, 1, 3), P};
    JVDisplayUpdateColumns(entries, requests);
    EXPECT_EQ(entries[0].m_firstColumn, 4);
    EXPECT_EQ(entries[1].m_firstColumn, 1);
    EXPECT_EQ(entries[2].m_firstColumn, 0);
    const double row[] = {230.0, 1.0, 2.0, 3.0, 1150.0};
    JVDisplayTakeRow(entries, row, 5);
    EXPECT_EQ(Values(entries[0]), (std::vector<double>{1150.0}));
    EXPECT_EQ(Values(entries[1]), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(Values(entries[2]), (std::vector<double>{230.0}));

    // A row stored before P was added ends after the list: P's value is missing, nothing is read
    // beyond the row.
    JVDisplayTakeRow(entries, row, 3);
    EXPECT_TRUE(std::isnan(entries[0].m_values[0]));
    EXPECT_EQ(entries[1].m_values[1], 2.0);
    EXPECT_TRUE(std::isnan(entries[1].m_values[2]));
    EXPECT_EQ(entries[2].m_values[0], 230.0);

    // A request the plug-in no longer holds shows as missing.
    JVDisplayUpdateColumns(entries, {U, ColumnRq("UHARM", 1, 2, 1, 3)});
    EXPECT_EQ(entries[0].m_firstColumn, -1);
    JVDisplayTakeRow(entries, row, 5);
    EXPECT_TRUE(std::isnan(entries[0].m_values[0]));
    VXMDataFormatter formatter(6, ',', 2, "V", true);
    EXPECT_EQ(JVDisplayValueText(&formatter, entries[0].m_values[0]), "----");
    EXPECT_EQ(JVDisplayValueText(nullptr, 1.0), "----");
    EXPECT_EQ(JVDisplayValueText(&formatter, 230.0), "230,000 V");
    EXPECT_EQ(JVDisplayValueText(&formatter, 0.0123), "12,3000 mV");
    VXMDataFormatter whole(6, ',', 1, "", true);
    EXPECT_EQ(JVDisplayValueText(&whole, 42.0), "42");

    JVDisplayClearValues(entries);
    EXPECT_EQ(Values(entries[1]), (std::vector<double>{0.0, 0.0, 0.0}));
}

TEST(DisplayEntry, RemovalShortensSplitsOrErasesEntries)
{
    const auto part = [](const JVRq& r, int first, int last)
    {
        JVRq q = r;
        q.SetList(first, last);
        return q;
    };
    const JVRq none = part(H, -1, -1);
    const struct
    {
        const char* what;
        std::vector<JVRq> pairs;
        std::vector<wxString> names;
        std::vector<size_t> changed;
    } cases[] = {
        {"middle cut",
         {H, part(H, 1, 2), H, part(H, 6, 10)},
         {"UTRMS1", "UHARM1 (1:2)", "UHARM1 (6:10)", "P1"},
         {1, 2}},
        {"end cut", {H, part(H, 1, 7)}, {"UTRMS1", "UHARM1 (1:7)", "P1"}, {1}},
        {"list gone", {H, none}, {"UTRMS1", "P1"}, {}},
        {"single value gone", {U, U}, {"UHARM1 (1:10)", "P1"}, {}},
        {"unknown request passed over",
         {ColumnRq("S", 4, 2), ColumnRq("S", 4, 2), P, P},
         {"UTRMS1", "UHARM1 (1:10)"},
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<DisplayEntry> entries{Entry(U), Entry(H, *wxRED), Entry(P)};
        const std::vector<size_t> changed = JVDisplayRemove(entries, c.pairs);
        EXPECT_EQ(Names(entries), c.names);
        EXPECT_EQ(changed, c.changed);
    }
    // The second part keeps the first's look and has its own number of values.
    std::vector<DisplayEntry> entries{Entry(U), Entry(H, *wxRED), Entry(P)};
    JVDisplayRemove(entries, {H, part(H, 1, 2), H, part(H, 6, 10)});
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].m_values.size(), 2u);
    EXPECT_EQ(entries[2].m_values.size(), 5u);
    EXPECT_EQ(entries[2].m_colour, *wxRED);
}

TEST(DisplayEntry, KeepingDropsTheEntriesWhoseRequestIsGone)
{
    std::vector<DisplayEntry> entries{Entry(U), Entry(H), Entry(P)};
    JVDisplayKeep(entries, {P, U});
    EXPECT_EQ(Names(entries), (std::vector<wxString>{"UTRMS1", "P1"}));
    JVDisplayKeep(entries, {});
    EXPECT_TRUE(entries.empty());
}
