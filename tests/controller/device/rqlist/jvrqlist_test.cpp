// The merged request list: sharing, joining, splitting and widening of
// entries for several plug-ins and the controller, the query text, the
// refusals and the limits, and the places each plug-in reads in a row.
#include "controller/device/rqlist/jvrqlist.h"
#include "tests/controller/device/rqlist/rqlistsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>

using namespace yrk;
using yrk::test::MakeValue;
using yrk::test::Rq;

namespace
{

// Most lists here are on channel 1; other channels are written out with Rq.
JVRq L(int first, int last)
{
    return Rq("L", 1, first, last);
}

// U has three numbered instances, P none, L is a list with three instances,
// a is a script variable at index 3.
CatalogueValueList Catalogue()
{
    // The limits matter to the refusals below: U4 and L1 (190:201) lie outside. Names such as V001
    // or B, which later tests request for the controller, are missing here and are still accepted
    // for it.
    return {MakeValue("DATE_MS", 0), MakeValue("TIME_MS", 0),   MakeValue("U", 3),
            MakeValue("P", 0),       MakeValue("L", 3, 0, 200), MakeValue("a", 0, 3, 3)};
}

std::string Text(const wxString& text)
{
    return text.ToStdString();
}

// Lists the requests in the order the plug-in holds them, so the expected texts also fix that
// order. A plug-in without requests gives an empty text.
std::string Ranges(const JVPluginRecord& plugin)
{
    std::string text;
    for (const JVRq& request : plugin.GetRequests())
    {
        text += (text.empty() ? "" : ", ") + Text(request.GetDisplayName());
    }
    return text;
}

// Even places hold the old request and odd places the new one. A new side without indices, as in
// L1 (11:29)>L1, means that nothing of the old range is left, and a range cut in two appears as
// two pairs with the same old side.
std::string Pairs(const std::vector<JVRqRaw>& changed)
{
    std::string text;
    for (size_t i = 0; i + 1 < changed.size(); i += 2)
    {
        text += (text.empty() ? "" : ", ") + Text(JVRq(changed[i]).GetDisplayName()) + ">" +
                Text(JVRq(changed[i + 1]).GetDisplayName());
    }
    return text;
}

enum class Op
{
    Add,
    Remove,
    Internal,
    Release,
    // Takes a plug-in out of the list with all its requests; it has no result, so its steps expect
    // 0.
    Drop
};

// One operation and the complete state expected after it. Steps of a scenario build on each other,
// so adding or removing one changes the expected texts of those that follow.
struct Step
{
    Op op;
    // Steps of the controller still need a valid index, because the record is looked up before the
    // operation is chosen.
    int client; // 0, 1, 2 for the plug-ins A, B, C; unused for the controller
    JVRq request;
    // For a plug-in, 0 means accepted and 7 already received. For the controller, 7 is also the
    // normal answer to a value without list, and a release returns 1 if there was nothing to
    // release.
    int result;
    // The query between "ACTN;*TST? 20;*TST? 21" and the line feed.
    const char* query;
    // Each plug-in's ranges, "A: ...; B: ...; C: ...".
    const char* ranges;
    // For removals: old>new pairs as reported.
    const char* pairs = "";
};

struct Scenario
{
    const char* name;
    std::vector<Step> steps;
};

class RequestListTest : public ::testing::Test
{
protected:
    // Besides the framework, the scenario test calls this itself to start each scenario afresh; it
    // expects an empty list and no plug-ins.
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
        {
            plugins.push_back(std::make_unique<JVPluginRecord>(1001 + i));
        }
        // The date and time stand first in every query and row, which is why the expected
        // placements of the plug-ins start at 2 or later.
        ASSERT_EQ(7, list.AddInternalRequest(Rq("DATE_MS", -1, -1, -1, "*TST? 20"), values));
        ASSERT_EQ(7, list.AddInternalRequest(Rq("TIME_MS", -1, -1, -1, "*TST? 21"), values));
    }

    std::string AllRanges() const
    {
        return "A: " + Ranges(*plugins[0]) + "; B: " + Ranges(*plugins[1]) +
               "; C: " + Ranges(*plugins[2]);
    }

    CatalogueValueList values = Catalogue();
    JVRqListManager list;
    std::vector<std::unique_ptr<JVPluginRecord>> plugins;
};

TEST_F(RequestListTest, AddAndRemoveBySeveralClients)
{
    // Two results are easy to misread. When a plug-in asks for 12 to 30 while holding 15 to 18, it
    // gets only the missing parts, 12 to 14 and 19 to 30, as separate ranges. When a request
    // bridges two entries, the joined one moves to the end of the query, behind P1 in the example,
    // and its parts stay there after the split.
    const std::vector<Scenario> scenarios = {
        {"value without list shared by two plug-ins",
         {{Op::Add, 0, Rq("U", 1), 0, ";U1?", "A: U1; B: ; C: "},
          {Op::Add, 1, Rq("U", 1), 0, ";U1?", "A: U1; B: U1; C: "},
          {Op::Add, 0, Rq("U", 1), 7, ";U1?", "A: U1; B: U1; C: "},
          {Op::Add, 1, Rq("U", 2), 0, ";U1?;U2?", "A: U1; B: U1, U2; C: "},
          {Op::Remove, 0, Rq("U", 1), 0, ";U1?;U2?", "A: ; B: U1, U2; C: ", "U1>U1"},
          {Op::Remove, 0, Rq("U", 1), 0, ";U1?;U2?", "A: ; B: U1, U2; C: ", ""},
          {Op::Remove, 1, Rq("U", 1), 0, ";U2?", "A: ; B: U2; C: ", "U1>U1"}}},
        {"overlapping lists share one entry; a new part of a held list is cut to size",
         {{Op::Add, 0, L(0, 10), 0, ";L1? (00:10)", "A: L1 (0:10); B: ; C: "},
          {Op::Add, 1, L(5, 20), 0, ";L1? (00:20)", "A: L1 (0:10); B: L1 (5:20); C: "},
          {Op::Add, 0, L(15, 18), 0, ";L1? (00:20)", "A: L1 (0:10), L1 (15:18); B: L1 (5:20); C: "},
          {Op::Add, 0, L(5, 30), 7, ";L1? (00:20)", "A: L1 (0:10), L1 (15:18); B: L1 (5:20); C: "},
          {Op::Add, 0, L(12, 30), 0, ";L1? (00:30)",
           "A: L1 (0:10), L1 (15:18), L1 (12:14), L1 (19:30); B: L1 (5:20); C: "}}},
        {"adjoining requests of one plug-in join one entry",
         {{Op::Add, 0, L(0, 10), 0, ";L1? (00:10)", "A: L1 (0:10); B: ; C: "},
          {Op::Add, 0, L(11, 20), 0, ";L1? (00:20)", "A: L1 (0:10), L1 (11:20); B: ; C: "},
          {Op::Add, 0, L(22, 30), 0, ";L1? (00:20);L1? (22:30)",
           "A: L1 (0:10), L1 (11:20), L1 (22:30); B: ; C: "},
          {Op::Add, 0, Rq("L", 2, 0, 10), 0, ";L1? (00:20);L1? (22:30);L2? (00:10)",
           "A: L1 (0:10), L1 (11:20), L1 (22:30), L2 (0:10); B: ; C: "}}},
        {"a bridging request joins two entries, its removal splits them again",
         {{Op::Add, 0, L(0, 10), 0, ";L1? (00:10)", "A: L1 (0:10); B: ; C: "},
          {Op::Add, 1, L(30, 40), 0, ";L1? (00:10);L1? (30:40)",
           "A: L1 (0:10); B: L1 (30:40); C: "},
          {Op::Add, 0, Rq("P", 1), 0, ";L1? (00:10);L1? (30:40);P1?",
           "A: L1 (0:10), P1; B: L1 (30:40); C: "},
          {Op::Add, 2, L(11, 29), 0, ";P1?;L1? (00:40)",
           "A: L1 (0:10), P1; B: L1 (30:40); C: L1 (11:29)"},
          {Op::Remove, 2, L(11, 29), 0, ";P1?;L1? (00:10);L1? (30:40)",
           "A: L1 (0:10), P1; B: L1 (30:40); C: ", "L1 (11:29)>L1"}}},
        {"removing the middle of a range splits the plug-in's range and the entry",
         {{Op::Add, 0, L(0, 40), 0, ";L1? (00:40)", "A: L1 (0:40); B: ; C: "},
          {Op::Remove, 0, L(10, 20), 0, ";L1? (00:09);L1? (21:40)",
           "A: L1 (0:9), L1 (21:40); B: ; C: ", "L1 (0:40)>L1 (0:9), L1 (0:40)>L1 (21:40)"},
          {Op::Remove, 0, L(5, 25), 0, ";L1? (00:04);L1? (26:40)",
           "A: L1 (0:4), L1 (26:40); B: ; C: ", "L1 (0:9)>L1 (0:4), L1 (21:40)>L1 (26:40)"},
          {Op::Remove, 0, L(0, 100), 0, "", "A: ; B: ; C: ", "L1 (0:4)>L1, L1 (26:40)>L1"}}},
        {"a contained range keeps the entry when the containing one goes",
         {{Op::Add, 0, L(0, 40), 0, ";L1? (00:40)", "A: L1 (0:40); B: ; C: "},
          {Op::Add, 1, L(10, 20), 0, ";L1? (00:40)", "A: L1 (0:40); B: L1 (10:20); C: "},
          {Op::Drop, 0, JVRq(), 0, ";L1? (10:20)", "A: ; B: L1 (10:20); C: "},
          {Op::Remove, 1, L(10, 20), 0, "", "A: ; B: ; C: ", "L1 (10:20)>L1"}}},
        {"ranges above 100 keep their own start",
         {{Op::Add, 0, L(150, 160), 0, ";L1? (150:160)", "A: L1 (150:160); B: ; C: "},
          {Op::Add, 1, L(155, 170), 0, ";L1? (150:170)", "A: L1 (150:160); B: L1 (155:170); C: "},
          {Op::Drop, 0, JVRq(), 0, ";L1? (155:170)", "A: ; B: L1 (155:170); C: "}}},
        {"an entry the controller holds widens to cover its plug-ins and shrinks back",
         {{Op::Internal, 0, L(50, 60), 0, ";L1? (50:60)", "A: ; B: ; C: "},
          {Op::Add, 0, L(55, 70), 0, ";L1? (50:70)", "A: L1 (55:70); B: ; C: "},
          {Op::Add, 1, L(40, 49), 0, ";L1? (40:70)", "A: L1 (55:70); B: L1 (40:49); C: "},
          {Op::Remove, 0, L(55, 70), 0, ";L1? (40:60)", "A: ; B: L1 (40:49); C: ", "L1 (55:70)>L1"},
          {Op::Remove, 1, L(40, 49), 0, ";L1? (50:60)", "A: ; B: ; C: ", "L1 (40:49)>L1"},
          {Op::Release, 0, L(50, 60), 0, "", "A: ; B: ; C: "},
          {Op::Release, 0, L(50, 60), 1, "", "A: ; B: ; C: "}}},
        {"the controller's reference survives a merge",
         {{Op::Internal, 0, L(0, 5), 0, ";L1? (00:05)", "A: ; B: ; C: "},
          {Op::Add, 1, L(20, 30), 0, ";L1? (00:05);L1? (20:30)", "A: ; B: L1 (20:30); C: "},
          {Op::Add, 0, L(6, 19), 0, ";L1? (00:30)", "A: L1 (6:19); B: L1 (20:30); C: "},
          {Op::Drop, 0, JVRq(), 0, ";L1? (00:30)", "A: ; B: L1 (20:30); C: "},
          {Op::Drop, 1, JVRq(), 0, ";L1? (00:05)", "A: ; B: ; C: "},
          {Op::Release, 0, L(0, 5), 0, "", "A: ; B: ; C: "}}},
        {"the controller's list request joins and merges plug-in entries",
         {{Op::Add, 0, L(0, 10), 0, ";L1? (00:10)", "A: L1 (0:10); B: ; C: "},
          {Op::Add, 1, L(20, 30), 0, ";L1? (00:10);L1? (20:30)",
           "A: L1 (0:10); B: L1 (20:30); C: "},
          {Op::Internal, 0, L(11, 19), 0, ";L1? (00:30)", "A: L1 (0:10); B: L1 (20:30); C: "},
          {Op::Drop, 0, JVRq(), 0, ";L1? (11:30)", "A: ; B: L1 (20:30); C: "},
          // The controller gives back what it asked for, though the entry grew.
          {Op::Release, 0, L(11, 19), 0, ";L1? (20:30)", "A: ; B: L1 (20:30); C: "},
          {Op::Internal, 0, Rq("U", 1), 7, ";L1? (20:30);U1?", "A: ; B: L1 (20:30); C: "},
          {Op::Add, 2, Rq("U", 1), 0, ";L1? (20:30);U1?", "A: ; B: L1 (20:30); C: U1"},
          {Op::Release, 0, Rq("U", 1), 0, ";L1? (20:30);U1?", "A: ; B: L1 (20:30); C: U1"},
          {Op::Release, 0, Rq("U", 1), 1, ";L1? (20:30);U1?", "A: ; B: L1 (20:30); C: U1"},
          {Op::Remove, 2, Rq("U", 1), 0, ";L1? (20:30)", "A: ; B: L1 (20:30); C: ", "U1>U1"}}},
        {"values without list, and values whose query fixes the range, join no neighbours",
         {{Op::Internal, 0, Rq("L", 1), 7, ";L1?", "A: ; B: ; C: "},
          {Op::Add, 0, L(0, 10), 0, ";L1?;L1? (00:10)", "A: L1 (0:10); B: ; C: "},
          {Op::Add, 0, Rq("a", -1, 3, 3, "VAR? (3:3)"), 0, ";L1?;L1? (00:10);VAR? (3:3)",
           "A: L1 (0:10), a (3:3); B: ; C: "},
          {Op::Add, 1, Rq("a", -1, 4, 4, "VAR? (4:4)"), 0, ";L1?;L1? (00:10);VAR? (3:3);VAR? (4:4)",
           "A: L1 (0:10), a (3:3); B: a (4:4); C: "},
          {Op::Add, 2, Rq("a", -1, 3, 3, "VAR? (3:3)"), 0, ";L1?;L1? (00:10);VAR? (3:3);VAR? (4:4)",
           "A: L1 (0:10), a (3:3); B: a (4:4); C: a (3:3)"}}},
    };

    for (const Scenario& scenario : scenarios)
    {
        SCOPED_TRACE(scenario.name);
        // The list goes first because its entries point to the plug-in records that the next line
        // destroys.
        list.DeleteAll();
        plugins.clear();
        SetUp();
        for (size_t i = 0; i < scenario.steps.size(); ++i)
        {
            const Step& step = scenario.steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1));
            JVPluginRecord& plugin = *plugins[step.client];
            // Only a removal fills this, so for the other operations it stays empty and matches
            // the default of pairs.
            std::vector<JVRqRaw> changed;
            JVRq accepted;
            int result = 0;
            switch (step.op)
            {
            case Op::Add:
                result = list.AddRequest(step.request, plugin, accepted, values);
                if (result == 0)
                {
                    // If a request is granted in several parts, the accepted request is the last
                    // of them: for 12 to 30 beside 15 to 18 that is 19 to 30.
                    EXPECT_EQ(Text(plugin.GetRanges().back().GetRequest().GetDisplayName()),
                              Text(accepted.GetDisplayName()));
                }
                if (result == 7)
                {
                    // The refusal is also kept in the plug-in's record, not just returned.
                    EXPECT_EQ(7, plugin.GetLastRefusal());
                }
                break;
            case Op::Remove:
                result = list.RemoveRequest(step.request, plugin, changed);
                break;
            case Op::Internal:
                result = list.AddInternalRequest(step.request, values);
                break;
            case Op::Release:
                result = list.ReleaseInternalRequest(step.request);
                break;
            case Op::Drop:
                list.RemovePlugin(plugin);
                break;
            }
            EXPECT_EQ(step.result, result);
            // The whole text is compared, so the order of the entries and the two-digit indices
            // are checked along with their content.
            EXPECT_EQ(std::string("ACTN;*TST? 20;*TST? 21") + step.query + "\n",
                      Text(list.BuildQuery()));
            EXPECT_EQ(step.ranges, AllRanges());
            EXPECT_EQ(step.pairs, Pairs(changed));
            for (const auto& p : plugins)
            {
                // A plug-in is a client exactly while it holds a range, and it is listed once
                // however many ranges it has.
                const bool client =
                    std::count(list.GetClients().begin(), list.GetClients().end(), p.get()) == 1;
                EXPECT_EQ(!p->GetRanges().empty(), client) << p->GetName();
            }
        }
    }
}

TEST_F(RequestListTest, ReferenceCountsOfSharedAndInternalEntries)
{
    // SetUp has already requested the date. Asking again gives the same result but adds neither an
    // entry nor a reference.
    ASSERT_EQ(7, list.AddInternalRequest(Rq("DATE_MS", -1, -1, -1, "*TST? 20"), values));
    ASSERT_EQ(2u, list.GetEntries().size());
    EXPECT_EQ(1, list.GetEntries()[0]->GetRefCount());
    EXPECT_TRUE(list.GetEntries()[0]->HasInternalRef());

    JVRq accepted;
    // The plug-ins name no query text and still share the entry that the controller created with
    // one.
    ASSERT_EQ(0, list.AddRequest(Rq("TIME_MS"), *plugins[0], accepted, values));
    ASSERT_EQ(0, list.AddRequest(Rq("TIME_MS"), *plugins[1], accepted, values));
    const JVRqListEntry& time = *list.GetEntries()[1];
    // One reference of the controller and one for each of the two plug-ins.
    EXPECT_EQ(3, time.GetRefCount());
    EXPECT_TRUE(time.HasInternalRef());
    EXPECT_EQ(0, list.ReleaseInternalRequest(Rq("TIME_MS")));
    // The entry outlives the controller's release because two plug-ins still hold it. It is
    // fetched from the list again instead of through the reference taken above.
    ASSERT_EQ(2u, list.GetEntries().size());
    EXPECT_EQ(2, list.GetEntries()[1]->GetRefCount());
    EXPECT_FALSE(list.GetEntries()[1]->HasInternalRef());
    EXPECT_EQ(1, list.ReleaseInternalRequest(Rq("TIME_MS")));

    // The plug-ins read the time where it is, behind the date.
    EXPECT_EQ((std::vector<JVRqPlacement>{{1, 1}}), list.GetPlacements(*plugins[1]));
}

// One plug-in holding U1 and L1 (0:20) makes a series of requests. After each refusal, both the
// query and its ranges must be unchanged.
TEST_F(RequestListTest, RefusalsLeaveEverythingAsItWas)
{
    struct Case
    {
        const char* what;
        JVRq request;
        // Here 10 stands for a request that the catalogue or its own form rules out, 8 for a full
        // plug-in and 7 for a first index already received.
        int result;
    };
    // The case that succeeds has to stay last, since it changes the query and the ranges that the
    // refused cases are compared with.
    const std::vector<Case> cases = {
        {"channel beyond the numbered instances", Rq("U", 4), 10},
        {"channel 2 of a value without instances", Rq("P", 2), 10},
        {"unknown name", Rq("Q", 1), 10},
        {"list beyond the catalogue's range", L(190, 201), 10},
        {"list below the catalogue's range", Rq("a", -1, 2, 3), 10},
        {"without modes",
         []
         {
             // P1 itself is available, so the missing modes alone cause the refusal.
             JVRq r = Rq("P", 1);
             r.GetModes().Clear();
             return r;
         }(),
         10},
        {"list running backwards", L(20, 10), 10},
        {"half a list", L(-1, 10), 10},
        {"maximum reached", Rq("U", 3), 8},
        {"already received", Rq("U", 1), 7},
        {"first index already received", L(10, 50), 7},
        // A script variable's query names its own index.
        {"script variable at any index", Rq("a", -1, 0, 9, "VAR? (3:3)"), 0},
    };
    JVRq accepted;
    JVPluginRecord& plugin = *plugins[0];
    // Two places are taken below and one stays free, so the other refusals cannot come from a full
    // plug-in. The last case uses the free place.
    plugin.SetMaxRequests(3);
    ASSERT_EQ(0, list.AddRequest(Rq("U", 1), plugin, accepted, values));
    ASSERT_EQ(0, list.AddRequest(L(0, 20), plugin, accepted, values));
    const std::string query = Text(list.BuildQuery());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // With a limit of 2 the plug-in is already full, which is the only way to get 8 here.
        plugin.SetMaxRequests(c.result == 8 ? 2 : 3);
        EXPECT_EQ(c.result, list.AddRequest(c.request, plugin, accepted, values));
        if (c.result != 0)
        {
            EXPECT_EQ(query, Text(list.BuildQuery()));
            EXPECT_EQ("U1, L1 (0:20)", Ranges(plugin));
        }
    }
    // Only requests the catalogue cannot serve are collected, in the order given. U1 and L1 (0:20)
    // are already received by a plug-in, but that does not make them unavailable.
    std::vector<JVRq> unavailable;
    EXPECT_TRUE(
        list.CollectUnavailable({Rq("U", 1), Rq("U", 4), L(0, 20), Rq("Q")}, values, unavailable));
    ASSERT_EQ(2u, unavailable.size());
    EXPECT_EQ("U4", Text(unavailable[0].GetDisplayName()));
    EXPECT_EQ("Q", Text(unavailable[1].GetDisplayName()));
    unavailable.clear();
    // The result is false when everything asked for is available.
    EXPECT_FALSE(list.CollectUnavailable({Rq("P", 1)}, values, unavailable));
}

TEST_F(RequestListTest, QueryLengthLimit)
{
    // 23 characters of "ACTN;*TST? 20;*TST? 21\n", 78 entries of ";Vnnn?" and
    // one of ";WWWWWWW?" make a query of exactly 500 characters.
    for (int i = 1; i <= 78; ++i)
    {
        // The padding gives every name four characters, so each entry adds exactly six to the
        // query: 23 + 78 * 6 + 9 = 500.
        const std::string name = "V" + std::string(i < 10 ? "00" : "0") + std::to_string(i);
        ASSERT_EQ(7, list.AddInternalRequest(Rq(name.c_str()), values));
    }
    ASSERT_EQ(7, list.AddInternalRequest(Rq("WWWWWWW"), values));
    ASSERT_EQ(500u, list.BuildQuery().length());

    // A query text given with the request is used as it stands, and a semicolon goes before it.
    // Eleven characters therefore lead to 512 and ten to 511, so 511 is the longest query allowed.
    const JVRq eleven = Rq("X", -1, -1, -1, "XXXXXXXXXXX");
    const JVRq ten = Rq("X", -1, -1, -1, "XXXXXXXXXX");
    EXPECT_FALSE(list.CanAdd(eleven));
    EXPECT_TRUE(list.CanAdd(ten));
    EXPECT_EQ(14, list.AddInternalRequest(eleven, values));
    // The refused request left nothing behind in the query.
    EXPECT_EQ(500u, list.BuildQuery().length());
    EXPECT_EQ(7, list.AddInternalRequest(ten, values));
    // The query is now full at 511 characters, and even the short ;Y? no longer fits.
    EXPECT_FALSE(list.CanAdd(Rq("Y")));
}

// The second limit counts values instead of characters. The query stays short here, so only the
// size of the row can cause the refusals.
TEST_F(RequestListTest, RecordSizeLimit)
{
    // The date and the time plus 4093 list values make 4095 values.
    ASSERT_EQ(0, list.AddInternalRequest(Rq("B", 1, 0, 4092), values));
    // Indices 0 to 4092 are 4093 values, and the date and time make it 4095.
    ASSERT_EQ(4095, list.GetValueCount());
    // Each value takes 32 bits of the row.
    EXPECT_EQ(4095u * 32u, list.GetRowBits());
    EXPECT_TRUE(list.CanAdd(Rq("Y")));
    // This value fills the row to the limit of 4096, which is itself still allowed.
    ASSERT_EQ(7, list.AddInternalRequest(Rq("Y"), values));
    ASSERT_EQ(4096, list.GetValueCount());
    EXPECT_FALSE(list.CanAdd(Rq("Z")));
    EXPECT_EQ(14, list.AddInternalRequest(Rq("Z"), values));
    // Index 4093 adjoins the entry of B and would only widen it, but it still adds a value and is
    // refused like a new entry.
    EXPECT_EQ(14, list.AddInternalRequest(Rq("B", 1, 4093, 4093), values));
    EXPECT_EQ(4096, list.GetValueCount());
}

// Follows two plug-ins sharing a list through a split and the removal of one of them, and checks
// that positions are worked out again from the current entries.
TEST_F(RequestListTest, PlacementsFollowMergesAndSplits)
{
    JVRq accepted;
    JVPluginRecord& a = *plugins[0];
    JVPluginRecord& b = *plugins[1];
    ASSERT_EQ(0, list.AddRequest(Rq("U", 1), a, accepted, values));
    ASSERT_EQ(0, list.AddRequest(L(1, 10), b, accepted, values));
    // Plug-in b already asks for 1 to 10, so this adds a user to that entry but no value to the
    // row.
    ASSERT_EQ(0, list.AddRequest(L(2, 3), a, accepted, values));
    // Row: DATE, TIME, U1, L1 (1..10): L1 (2:3) starts one behind the entry.
    EXPECT_EQ((std::vector<JVRqPlacement>{{2, 1}, {4, 2}}), list.GetPlacements(a));
    EXPECT_EQ((std::vector<JVRqPlacement>{{3, 10}}), list.GetPlacements(b));
    // The second entry is the time, with only the date before it; a null entry has no place and
    // gives -1.
    EXPECT_EQ(1, list.GetValueOffset(list.GetEntries()[1].get()));
    EXPECT_EQ(-1, list.GetValueOffset(nullptr));

    std::vector<JVRqRaw> changed;
    // Plug-in a needs only 2 and 3, so nobody holds 4 to 7 any longer and the entry splits.
    ASSERT_EQ(0, list.RemoveRequest(L(4, 7), b, changed));
    // Row: DATE, TIME, U1, L1 (1..3), L1 (8..10).
    EXPECT_EQ("ACTN;*TST? 20;*TST? 21;U1?;L1? (01:03);L1? (08:10)\n", Text(list.BuildQuery()));
    // The first part takes places 3 to 5 and the second 6 to 8. For plug-in a nothing moves, as
    // its values lie before the cut.
    EXPECT_EQ((std::vector<JVRqPlacement>{{3, 3}, {6, 3}}), list.GetPlacements(b));
    EXPECT_EQ((std::vector<JVRqPlacement>{{2, 1}, {4, 2}}), list.GetPlacements(a));
    // Date, time and U1 plus two lists of three values each.
    EXPECT_EQ(9, list.GetValueCount());
    ASSERT_EQ(2u, list.GetClients().size());
    // Clients stand in the order in which they first received something.
    EXPECT_EQ(&a, list.GetClients()[0]);

    list.RemovePlugin(a);
    EXPECT_EQ((std::vector<JVPluginRecord*>{&b}), list.GetClients());
    // U1 had no other user and leaves the row, so both lists move up by one. L1 (1:3) keeps its
    // size because b still holds all of it.
    EXPECT_EQ((std::vector<JVRqPlacement>{{2, 3}, {5, 3}}), list.GetPlacements(b));
}

TEST(PluginRecordTest, AnnouncedNameKeepsTheSerial)
{
    JVPluginRecord record(1003);
    // Until a plug-in announces a name, its serial stands in for one.
    EXPECT_EQ("1003", record.GetName());
    record.SetName("Table");
    EXPECT_EQ("Table (ID: 1003)", record.GetName());
    // A new record starts with nothing outstanding: all three acknowledgements count as given and
    // no removal is waiting.
    EXPECT_TRUE(record.IsStopAcknowledged() && record.IsCloseAcknowledged() &&
                record.IsConfigAcknowledged());
    EXPECT_FALSE(record.IsRemovePending());
}

} // namespace
