// The min/max envelope behind the column cache: whatever the zoom, start, follow and appends,
// the columns equal those of a plain scan of every point; and a fill reads far fewer points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "tests/plugins/plotter/core/plottertest_support.h"

using namespace plottertest;

namespace
{

// A random walk with spikes, NaN runs and, now and then, values of 0 and below.
std::vector<double> RandomSeries(std::mt19937& rng, unsigned n)
{
    // The walk x moves on for every point, even inside a NaN run, so the values after a gap do not
    // continue where the gap began.
    std::uniform_real_distribution<double> step(-1.0, 1.0);
    std::uniform_int_distribution<int> event(0, 999);
    std::vector<double> v(n);
    double x = 0.0;
    unsigned nanLeft = 0;
    for (unsigned i = 0; i < n; ++i)
    {
        x += step(rng);
        const int e = event(rng);
        // The run includes the present point: e = 2 with a second draw of 10 sets 31, and this
        // point uses up the first of them. A draw of 999 gives the longest run, 2998 points.
        if (nanLeft == 0 && e < 3)
            nanLeft = 1 + unsigned(event(rng)) * 3; // runs up to 3000 points
        if (nanLeft > 0)
        {
            --nanLeft;
            v[i] = std::numeric_limits<double>::quiet_NaN();
        }
        else if (e == 998)
            v[i] = x + 1e6; // a spike one point wide
        else
            v[i] = x;
    }
    return v;
}

::testing::AssertionResult SameColumns(const wxPlotterModel& model, const std::vector<double>& v,
                                       unsigned start, bool follow, bool positiveOnly)
{
    // With follow the start passed in is not the one shown. The scan works out its own in
    // refStart, which is why the model's start is compared only afterwards.
    unsigned refStart = start;
    const std::vector<RefColumn> ref =
        PlainScan(v, model.GetColumnCapacity(), model.GetXZoom(), refStart, follow, positiveOnly);
    if (model.GetStartIndex() != refStart)
        return ::testing::AssertionFailure()
               << "start " << model.GetStartIndex() << " instead of " << refStart;
    if (model.GetUsedColumns() != ref.size())
        return ::testing::AssertionFailure()
               << model.GetUsedColumns() << " columns instead of " << ref.size();
    for (size_t c = 0; c < ref.size(); ++c)
    {
        const wxPlotterColumn& got = model.GetColumns()[c];
        const RefColumn& want = ref[c];
        // Exact comparison is right here, as both sides pick their extremes from the same doubles
        // without arithmetic. The extremes of an empty column are not compared, but its labels
        // are.
        if (got.m_empty != want.empty || got.m_firstLabel != std::to_string(want.first) ||
            got.m_lastLabel != std::to_string(want.last) ||
            (!want.empty && (got.m_min != want.min || got.m_max != want.max)))
            return ::testing::AssertionFailure()
                   << "column " << c << ": " << got.m_firstLabel << ".." << got.m_lastLabel
                   << " min " << got.m_min << " max " << got.m_max << " empty " << got.m_empty
                   << "; the scan gives " << want.first << ".." << want.last << " min " << want.min
                   << " max " << want.max << " empty " << want.empty;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(PlotterEnvelope, ColumnsEqualAPlainScan)
{
    // A fixed seed repeats the same series and starts, so a failure can be run again.
    std::mt19937 rng(20240611);
    // 15, 16 and 17 lie around the envelope's lowest block of 16 points, 255 to 257 around 16
    // times 16. 4099 fits no block evenly, and 5000 times 97 columns is more than the whole
    // series.
    const int zooms[] = {-8, -3, -1, 1, 2, 15, 16, 17, 31, 32, 33, 255, 256, 257, 1000, 4099, 5000};
    VectorSource source(RandomSeries(rng, 200000));
    wxPlotterModel model;
    model.SetSource(&source);
    LayOut(model, 97, 100);
    std::uniform_int_distribution<unsigned> pick(0, 199999);
    for (int round = 0; round < 3; ++round)
    {
        const bool positiveOnly = round == 2;
        model.SetScaleType(positiveOnly ? wxPLOTTER_SCALE_LOG : wxPLOTTER_SCALE_LINEAR);
        for (int zoom : zooms)
        {
            for (int trial = 0; trial < 4; ++trial)
            {
                SCOPED_TRACE(::testing::Message()
                             << "zoom " << zoom << " trial " << trial << " log " << positiveOnly);
                // Trial 0 starts at the first point, 1 and 2 at random ones, and 3 follows, so
                // that its random start must give way.
                const bool follow = trial == 3;
                const unsigned start = trial == 0 ? 0 : pick(rng) % source.GetCount();
                model.SetXZoom(zoom);
                // Follow is still set from the trial before or from the bursts of the last round.
                model.ClearFlags(wxPLOTTER_FOLLOW);
                if (follow)
                    model.SetFlags(wxPLOTTER_FOLLOW);
                model.SetStartIndex(start);
                model.UpdateColumns(true);
                ASSERT_TRUE(SameColumns(model, source.Values(), start, follow, positiveOnly));
            }
        }
        // Points arrive one by one and in bursts while following; the envelope grows with them.
        model.SetXZoom(round == 0 ? 700 : 37);
        // At zoom 37 the 97 columns hold 3589 points, so a burst of up to 5000 can replace all
        // that is shown; at 700 they hold 67900 and most of it stays.
        model.SetFlags(wxPLOTTER_FOLLOW);
        for (int burst = 0; burst < 60; ++burst)
        {
            const unsigned n = burst % 3 == 0 ? 1 + pick(rng) % 5000 : 1;
            const std::vector<double> more = RandomSeries(rng, n);
            for (double x : more)
                source.Append(x);
            model.UpdateColumns(true);
            // The start of 0 is only a placeholder, since follow decides it.
            ASSERT_TRUE(SameColumns(model, source.Values(), 0, true, positiveOnly))
                << "after burst " << burst;
        }
    }
}

TEST(PlotterEnvelope, ChangedValuesAndANewSourceAreReadAgain)
{
    std::vector<double> values(100000, 1.0);
    VectorSource source(values);
    wxPlotterModel model;
    model.SetSource(&source);
    LayOut(model, 100, 100);
    // 100 columns of 1000 points take in the whole series; column 50 holds points 50000 to 50999,
    // among them the 50500 changed below.
    model.SetXZoom(1000);
    model.UpdateColumns(true);
    EXPECT_EQ(model.GetColumns()[50].m_max, 1.0);
    // In place, told through the source.
    source.Values()[50500] = 9.0;
    source.Changed();
    model.UpdateColumns(true);
    EXPECT_EQ(model.GetColumns()[50].m_max, 9.0);
    // Fewer points than before: everything again.
    source.Values().assign(60000, 2.0);
    // The smaller count is the only notice given here; 60000 points at 1000 per column leave 60
    // columns.
    source.SetCount(60000);
    model.UpdateColumns(true);
    EXPECT_EQ(model.GetUsedColumns(), 60u);
    EXPECT_EQ(model.GetColumns()[50].m_max, 2.0);
    // Another source object.
    VectorSource other(std::vector<double>(100000, -3.0));
    model.SetSource(&other);
    model.UpdateColumns(true);
    // Column 99 covers points 99000 to 99999, which the shortened first source no longer had.
    EXPECT_EQ(model.GetColumns()[99].m_min, -3.0);
}

TEST(PlotterEnvelope, AFillReadsTheNewPointsAndTheEdgesOnly)
{
    VectorSource source(std::vector<double>(1000000, 0.5));
    wxPlotterModel model;
    model.SetSource(&source);
    LayOut(model, 1000, 100);
    model.SetXZoom(1000);
    model.SetFlags(wxPLOTTER_FOLLOW);
    model.UpdateColumns(true);
    // Taken after the first fill, so the cost of reading the whole series once is not counted
    // below.
    const long long calls = source.m_blockCalls;
    EXPECT_EQ(source.m_valueCalls, 0); // only block reads
    // An appended point with follow: nothing read twice beyond a few pieces.
    source.Append(0.25);
    model.UpdateColumns(true);
    // Showing point 1000000 moves the start to 1, so no column begins or ends on a multiple of 16
    // any more. Two edge reads for each of 1000 columns make 2000, and the limit leaves 100 for
    // the rest.
    EXPECT_LT(source.m_blockCalls - calls, 2100);
    EXPECT_EQ(model.GetMinimum(), 0.25);
    // Only full blocks count: 1000001 points still give 62500, with the newest point left over.
    EXPECT_EQ(model.GetEnvelope().GetBlockCount(0), 1000000u / 16u);
}

TEST(PlotterEnvelope, NothingPastTheLastShownPointIsRead)
{
    VectorSource source(std::vector<double>(10000, 1.0));
    wxPlotterModel model;
    model.SetSource(&source);
    LayOut(model, 100, 100);
    model.SetXZoom(2);
    model.SetStartIndex(300);
    model.UpdateColumns(true);
    // 100 columns of 2 points from 300 on end at point 499, though the source has 10000.
    EXPECT_EQ(source.m_highest, 499);
}
