// Random sequences of adds and removes by several plug-ins and the controller
// (fixed seeds): after every step the list keeps its invariants, every plug-in
// holds exactly what it asked for and was not refused, and the places each
// plug-in is told to read hold exactly its values.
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

// One value of a row: name, channel, list index (-1 without list).
using Cell = std::tuple<std::string, int, int>;

Cell CellOf(const JVRq& request, int index)
{
    return Cell{request.GetName().ToStdString(), request.GetChannel(), index};
}

// Both ends count, so L1 (5:8) gives the four cells 5, 6, 7 and 8.
std::set<Cell> CellsOf(const JVRq& request)
{
    std::set<Cell> cells;
    for (int i = request.GetMinList(); i <= request.GetMaxList(); ++i)
    {
        cells.insert(CellOf(request, i));
    }
    return cells;
}

// Runs the list next to a simple model of it. Step makes one random change to both, with m_held
// and m_internal as the model, and Check then compares the list with the model. A change to the
// rules of the list has to be made in Step as well, or the two drift apart.
class RandomSequence
{
public:
    explicit RandomSequence(unsigned seed) : m_random(seed)
    {
        for (int i = 0; i < 3; ++i)
        {
            // The list's users refer to the records by pointer, so each record has its own
            // allocation and keeps its address.
            m_plugins.push_back(std::make_unique<JVPluginRecord>(1001 + i));
        }
        m_list.AddInternalRequest(Rq("DATE_MS", -1), m_values);
        m_list.AddInternalRequest(Rq("TIME_MS", -1), m_values);
        // Step never gives these two back, so they must be in the row after every step.
        m_internal = {CellOf(Rq("DATE_MS", -1), -1), CellOf(Rq("TIME_MS", -1), -1)};
    }

    // Of 100 draws, 35 add a list, 15 add a single value, 25 remove a list, 10 remove a single
    // value, 5 remove a plug-in, 3 add a list for the controller and 7 take or release its U3. A
    // failed ASSERT leaves only this method, so the caller has to ask for the failure.
    void Step()
    {
        const int c = Pick(0, 2);
        JVPluginRecord& plugin = *m_plugins[c];
        std::set<Cell>& held = m_held[c];
        const int kind = Pick(0, 99);
        if (kind < 35)
        {
            const JVRq request = RandomList();
            // Only the first index decides about a refusal. A plug-in holding 10 to 15 is refused
            // 12 to 30 but granted 8 to 12.
            const bool dup = held.count(CellOf(request, request.GetMinList())) != 0;
            JVRq accepted;
            // Set before the call, so that a failure can name the operation that caused it.
            m_what = "add " + Describe(request);
            ASSERT_EQ(dup ? 7 : 0, m_list.AddRequest(request, plugin, accepted, m_values));
            if (!dup)
            {
                const std::set<Cell> cells = CellsOf(request);
                // Cells already held are ignored by the set, just as the list grants only the part
                // that is new.
                held.insert(cells.begin(), cells.end());
            }
        }
        else if (kind < 50)
        {
            const JVRq request = RandomSingle();
            const bool dup = held.count(CellOf(request, -1)) != 0;
            JVRq accepted;
            m_what = "add " + Describe(request);
            ASSERT_EQ(dup ? 7 : 0, m_list.AddRequest(request, plugin, accepted, m_values));
            // After a refusal the cell is already in the set, so this needs no condition.
            held.insert(CellOf(request, -1));
        }
        else if (kind < 75)
        {
            const JVRq request = RandomList();
            m_what = "remove " + Describe(request);
            std::vector<JVRqRaw> changed;
            // Removing something the plug-in does not hold is no error; it only reports no change.
            ASSERT_EQ(0, m_list.RemoveRequest(request, plugin, changed));
            bool any = false;
            for (const Cell& cell : CellsOf(request))
            {
                // The operator |= evaluates its right side every time. A short-circuiting || would
                // stop erasing after the first hit and leave the model wrong.
                any |= held.erase(cell) != 0;
            }
            ASSERT_EQ(any, !changed.empty());
            // Changes come as pairs of old and new request, so their number is even.
            ASSERT_EQ(0u, changed.size() % 2);
        }
        else if (kind < 85)
        {
            const JVRq request = RandomSingle();
            m_what = "remove " + Describe(request);
            std::vector<JVRqRaw> changed;
            ASSERT_EQ(0, m_list.RemoveRequest(request, plugin, changed));
            // A single value cannot be split, so its removal reports exactly one pair or nothing.
            // The erase inside the assertion also updates the model.
            ASSERT_EQ(held.erase(CellOf(request, -1)) != 0 ? 2u : 0u, changed.size());
        }
        else if (kind < 90)
        {
            m_what = "remove plug-in " + std::to_string(c);
            m_list.RemovePlugin(plugin);
            held.clear();
        }
        else if (kind < 93)
        {
            const JVRq request = RandomList();
            m_what = "internal " + Describe(request);
            ASSERT_EQ(0, m_list.AddInternalRequest(request, m_values));
            const std::set<Cell> cells = CellsOf(request);
            // Lists taken by the controller are not released in this test, so this set only grows.
            m_internal.insert(cells.begin(), cells.end());
        }
        else
        {
            // The controller's own single value, taken and given back.
            const JVRq request = Rq("U", 3);
            if (Pick(0, 1) == 0)
            {
                m_what = "internal U3";
                // For a single value the controller gets 7 whether or not it already holds it; for
                // the lists above it gets 0.
                ASSERT_EQ(7, m_list.AddInternalRequest(request, m_values));
                m_ownU3 = true;
            }
            else
            {
                m_what = "release U3";
                // Releasing succeeds once; without a reference of the controller it returns 1.
                // Plug-ins that hold U3 make no difference.
                ASSERT_EQ(m_ownU3 ? 0 : 1, m_list.ReleaseInternalRequest(request));
                m_ownU3 = false;
            }
        }
    }

    // A failed ASSERT ends only the helper it stands in, so the later helpers still run and can
    // report more.
    void Check() const
    {
        CheckEntries();
        CheckUsersAndRanges();
        CheckRow();
    }

    const std::string& What() const { return m_what; }

private:
    // Both bounds can be drawn.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    JVRq RandomList()
    {
        // Now and then high up the list, where no range starts below 100.
        const int first = Pick(0, 40) + (Pick(0, 4) == 0 ? 120 : 0);
        // The highest possible index is 40 + 120 + 8 = 168 and the channel is 1 or 2. Both lie
        // within the catalogue's L, so the only refusal Step has to expect is 7.
        return Rq("L", Pick(1, 2), first, first + Pick(0, 8));
    }

    JVRq RandomSingle()
    {
        // U stands twice to be drawn more often, which makes plug-ins meet on the same value and
        // on the controller's U3. P has no numbered instances, so it is asked for on channel 1
        // only.
        static const char* const names[] = {"U", "U", "P"};
        const int i = Pick(0, 2);
        return Rq(names[i], i == 2 ? 1 : Pick(1, 3));
    }

    static std::string Describe(const JVRq& request)
    {
        return request.GetDisplayName().ToStdString();
    }

    void CheckEntries() const
    {
        const auto& entries = m_list.GetEntries();
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const JVRqListEntry& e = *entries[i];
            const int users = static_cast<int>(e.GetUsers().size());
            // Without the controller, the count is exactly the number of users. With it, the count
            // may differ from that number.
            ASSERT_TRUE(e.GetRefCount() == users || e.HasInternalRef()) << Describe(e.GetRequest());
            ASSERT_GE(e.GetRefCount(), 1) << "an entry nobody holds stays in the list";
            // The range is the smallest one covering every user and the
            // controller's own range.
            JVIndexRange hull{INT32_MAX, -1};
            // The start values give way to the first range included. With the controller at 50 to
            // 60 and a plug-in at 40 to 49, the hull is 40 to 60.
            auto include = [&hull](const JVIndexRange& r)
            {
                hull.first = std::min(hull.first, r.first);
                hull.last = std::max(hull.last, r.last);
            };
            if (e.HasInternalRef())
            {
                include(e.GetInternalRange());
            }
            for (const JVRqUser& u : e.GetUsers())
            {
                include(u.range);
            }
            ASSERT_EQ(hull, e.GetRange()) << Describe(e.GetRequest());
            for (size_t a = 0; a < e.GetUsers().size(); ++a)
            {
                for (size_t b = a + 1; b < e.GetUsers().size(); ++b)
                {
                    const JVRqUser& ua = e.GetUsers()[a];
                    const JVRqUser& ub = e.GetUsers()[b];
                    // Ranges of different plug-ins may overlap, but within one plug-in an overlap
                    // would deliver the same value twice.
                    ASSERT_FALSE(ua.plugin == ub.plugin && ua.range.Intersects(ub.range))
                        << "one plug-in's ranges overlap on " << Describe(e.GetRequest());
                }
            }
            // Entries of one value neither overlap nor adjoin, and no single
            // value is listed twice.
            for (size_t j = i + 1; j < entries.size(); ++j)
            {
                const JVRq& a = e.GetRequest();
                const JVRq& b = entries[j]->GetRequest();
                // Entries of another name or channel are independent, and a value without list may
                // stand beside a list of the same name and channel.
                if (a.GetName() != b.GetName() || a.GetChannel() != b.GetChannel() ||
                    (a.GetMinList() < 0) != (b.GetMinList() < 0))
                {
                    continue;
                }
                // Two single entries that get here are duplicates and fail on the first condition.
                // Lists need a gap: 0 to 10 and 12 to 20 may be two entries, 0 to 10 and 11 to 20
                // must be one.
                ASSERT_TRUE(a.GetMinList() >= 0 && !a.OverlapsOrAdjoins(b))
                    << Describe(a) << " and " << Describe(b);
            }
            // An entry only plug-ins hold is one run of their ranges.
            if (!e.HasInternalRef() && e.GetRange().IsList())
            {
                // Entries with the controller's reference are left out because its own range may
                // fill the space between two plug-ins.
                std::vector<JVIndexRange> runs;
                for (const JVRqUser& u : e.GetUsers())
                {
                    runs.push_back(u.range);
                }
                std::sort(runs.begin(), runs.end(),
                          [](const JVIndexRange& x, const JVIndexRange& y)
                          { return x.first < y.first; });
                int reach = runs.front().last;
                for (const JVIndexRange& r : runs)
                {
                    ASSERT_LE(r.first, reach + 1) << "gap in " << Describe(e.GetRequest());
                    // The maximum matters for contained ranges. With 0 to 10, 5 to 8 and 11 to 20,
                    // the reach must stay 10 after the second range, or the third would look like
                    // a gap.
                    reach = std::max(reach, r.last);
                }
            }
        }
        if (m_ownU3)
        {
            ASSERT_TRUE(std::any_of(entries.begin(), entries.end(),
                                    [](const auto& e) {
                                        return e->GetRequest() == Rq("U", 3) && e->HasInternalRef();
                                    }));
        }
    }

    // The same holdings are stored twice, as users of an entry and as ranges of a plug-in. Both
    // are collected as entry, plug-in, first and last index and must agree, so a range still
    // pointing to its old entry after a join or split is found. Multisets keep repeated records
    // visible.
    void CheckUsersAndRanges() const
    {
        using Key = std::tuple<const JVRqListEntry*, const JVPluginRecord*, int, int>;
        std::multiset<Key> fromUsers, fromRanges;
        for (const auto& e : m_list.GetEntries())
        {
            for (const JVRqUser& u : e->GetUsers())
            {
                fromUsers.insert(Key{e.get(), u.plugin, u.range.first, u.range.last});
                ASSERT_TRUE(e->GetRange().first <= u.range.first &&
                            u.range.last <= e->GetRange().last);
            }
        }
        std::set<const JVPluginRecord*> holding;
        for (size_t c = 0; c < m_plugins.size(); ++c)
        {
            const JVPluginRecord& p = *m_plugins[c];
            std::set<Cell> cells;
            size_t count = 0;
            for (const JVRqRange& r : p.GetRanges())
            {
                fromRanges.insert(Key{r.GetEntry(), &p, r.GetFirst(), r.GetLast()});
                const std::set<Cell> mine = r.GetRange().IsList()
                                                ? CellsOf(r.GetRequest())
                                                : std::set<Cell>{CellOf(r.GetRequest(), -1)};
                cells.insert(mine.begin(), mine.end());
                count += mine.size();
            }
            ASSERT_EQ(m_held[c], cells) << "plug-in " << c << " holds something else";
            // The set drops repeated cells and the count does not. Ranges 0 to 10 and 10 to 12
            // would give 14 against 13.
            ASSERT_EQ(cells.size(), count) << "plug-in " << c << " receives a value twice";
            if (!p.GetRanges().empty())
            {
                holding.insert(&p);
            }
        }
        ASSERT_EQ(fromUsers, fromRanges);
        const auto& clients = m_list.GetClients();
        ASSERT_EQ(holding, std::set<const JVPluginRecord*>(clients.begin(), clients.end()));
        // The sets above would hide a client that is listed twice, so the sizes are compared too.
        ASSERT_EQ(holding.size(), clients.size());
    }

    // Builds the row as the entries lay it out, one cell per value in entry order, and then reads
    // it through the placements as a plug-in would.
    void CheckRow() const
    {
        std::vector<Cell> row;
        for (const auto& e : m_list.GetEntries())
        {
            const JVRq& r = e->GetRequest();
            // An entry starts behind all cells of the entries before it.
            ASSERT_EQ(static_cast<int>(row.size()), m_list.GetValueOffset(e.get()));
            if (r.GetMinList() < 0)
            {
                row.push_back(CellOf(r, -1));
            }
            // The test for i >= 0 skips values without list, whose cell was added just above.
            for (int i = r.GetMinList(); i >= 0 && i <= r.GetMaxList(); ++i)
            {
                row.push_back(CellOf(r, i));
            }
        }
        ASSERT_EQ(static_cast<int>(row.size()), m_list.GetValueCount());
        for (const Cell& cell : m_internal)
        {
            ASSERT_TRUE(std::find(row.begin(), row.end(), cell) != row.end())
                << "the controller's own value is not in the row";
        }
        for (const auto& p : m_plugins)
        {
            const std::vector<JVRqPlacement> places = m_list.GetPlacements(*p);
            // Placements stand in the order of the plug-in's ranges, so index k below means the
            // same range in both.
            ASSERT_EQ(p->GetRanges().size(), places.size());
            for (size_t k = 0; k < places.size(); ++k)
            {
                const JVRq wanted = p->GetRanges()[k].GetRequest();
                ASSERT_EQ(static_cast<uint32_t>(wanted.GetValueCount()), places[k].size);
                // Must come before the loop, which indexes the row without a check of its own.
                ASSERT_LE(places[k].position + places[k].size, row.size());
                for (uint32_t i = 0; i < places[k].size; ++i)
                {
                    const int index = wanted.GetMinList() < 0 ? -1 : wanted.GetMinList() + int(i);
                    ASSERT_EQ(CellOf(wanted, index), row[places[k].position + i])
                        << p->GetName() << " reads the wrong value for " << Describe(wanted);
                }
            }
        }
    }

    std::mt19937 m_random;
    CatalogueValueList m_values = {MakeValue("DATE_MS", 0), MakeValue("TIME_MS", 0),
                                   MakeValue("U", 3), MakeValue("P", 0), MakeValue("L", 2, 0, 200)};
    JVRqListManager m_list;
    std::vector<std::unique_ptr<JVPluginRecord>> m_plugins;
    // What each plug-in should hold, by its index in m_plugins.
    std::set<Cell> m_held[3];
    // The controller's values that must stay in the row; U3 is left out because it comes and goes.
    std::set<Cell> m_internal;
    bool m_ownU3 = false;
    std::string m_what;
};

TEST(RequestListProperty, InvariantsHoldAfterEveryStep)
{
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        // Each seed starts with an empty list and new plug-ins, so a failure depends only on its
        // own seed and the steps before it.
        RandomSequence sequence(seed);
        for (int step = 0; step < 250; ++step)
        {
            sequence.Step();
            // Asked before Check, so that a wrong result of the operation itself is not buried
            // under failures that follow from it.
            ASSERT_FALSE(::testing::Test::HasFatalFailure())
                << "seed " << seed << " step " << step << ": " << sequence.What();
            sequence.Check();
            ASSERT_FALSE(::testing::Test::HasFatalFailure())
                << "seed " << seed << " step " << step << ": " << sequence.What();
        }
    }
}

} // namespace
