// What the models know without asking the instrument: filters, fixed rates, the choice of
// the model object.
#include "controller/device/models/jvvxm12.h"
#include "controller/device/models/jvvxm240.h"
#include "controller/device/models/jvvxm360.h"

#include <gtest/gtest.h>

#include <memory>

using namespace yrk;

namespace
{

// The model word goes in as the second field of an identification string and SetIdn parses it, so
// the cases test the word as it comes out of parsing. An empty word gives "YRK,,12345,3.091".
DeviceData Identity(const char* model)
{
    DeviceData d;
    d.SetIdn(wxString::Format("YRK,%s,12345,3.091", model));
    return d;
}

} // namespace

TEST(ModelObject, IsChosenByTheExactModelWord)
{
    struct
    {
        const char* word;
        const char* cls; // expected class, nullptr: none
    } cases[] = {
        {"VXM12", "12"},      {"VXM240", "240"},    {"VXM360", "360"}, {"vxm240", nullptr},
        {"VXM 240", nullptr}, {"VXM2400", nullptr}, {"", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.word);
        // The caller owns the object; the unique_ptr deletes it at the end of each round, also
        // when the round leaves by continue.
        std::unique_ptr<JVVXMBase> dev(CreateModelObject(Identity(c.word)));
        if (c.cls == nullptr)
        {
            EXPECT_EQ(dev, nullptr);
            continue;
        }
        ASSERT_NE(dev, nullptr);
        const wxString cls = c.cls;
        // All three casts are checked for each word, so exactly one may succeed: "VXM240" must
        // give false, true, false. Deriving one model class from another would break this.
        EXPECT_EQ(dynamic_cast<JVVXM12*>(dev.get()) != nullptr, cls == "12");
        EXPECT_EQ(dynamic_cast<JVVXM240*>(dev.get()) != nullptr, cls == "240");
        EXPECT_EQ(dynamic_cast<JVVXM360*>(dev.get()) != nullptr, cls == "360");
        EXPECT_FALSE(dev->IsConnected());
    }
}

// The index found is that of the lowest cut-off at or above the frequency, and 0 when no filter
// reaches that high. The numbers do not follow the cut-offs on every model: on m240 30 Hz gives
// 13, 30.5 Hz gives 4 and 87.5 Hz gives 12.
TEST(ModelFilters, FilterIndexOfAFrequency)
{
    JVVXM12 m12;
    JVVXM240 m240;
    JVVXM360 m360;
    struct
    {
        JVVXMBase* dev;
        // The halves in the table are exact in a float, so 270000.5f really lies above the 270000
        // cut-off and tells an inclusive comparison from a strict one.
        float frequency;
        int index;
    } cases[] = {
        {&m360, 270000.5f, 0}, {&m360, 270000, 1},  {&m360, 150000.5f, 1}, {&m360, 10000.5f, 9},
        {&m360, 10000, 10},    {&m360, 2000, 16},   {&m360, 30.5f, 25},    {&m360, 30, 26},
        {&m360, 0, 26},        {&m240, 30, 13},     {&m240, 30.5f, 4},     {&m240, 87.5f, 12},
        {&m240, 2000, 2},      {&m240, 2000.5f, 7}, {&m240, 18000, 5},     {&m240, 18000.5f, 0},
        {&m12, 10000, 1},      {&m12, 9200.5f, 1},  {&m12, 1, 13},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz");
        EXPECT_EQ(c.dev->GetFilterIndex(c.frequency), c.index);
    }
}

// Cut-off and rate are both 0 for an index without a filter: 0, negative, past the end, or a gap
// inside the range such as 8 on m360. The same index can share its cut-off between models and
// still differ in rate, as filter 1 does with 50000 on m240 and 49689 on m12.
TEST(ModelFilters, CutoffAndRateOfEachFilter)
{
    JVVXM12 m12;
    JVVXM240 m240;
    JVVXM360 m360;
    struct
    {
        JVVXMBase* dev;
        int filter;
        double cutoff;
        double rate;
    } cases[] = {
        {&m360, 1, 270000, 375000}, {&m360, 6, 30000, 15000},   {&m360, 8, 0, 0},
        {&m360, 9, 11000, 23437.5}, {&m360, 24, 87.5, 195.313}, {&m360, 26, 30, 150},
        {&m360, 27, 0, 0},          {&m360, 0, 0, 0},           {&m360, -1, 0, 0},
        {&m240, 1, 10000, 50000},   {&m12, 1, 10000, 49689},    {&m240, 2, 2000, 3500},
        {&m12, 2, 2000, 10000},     {&m240, 5, 18000, 24000},   {&m12, 5, 18000, 25000},
        {&m240, 12, 87.5, 195},     {&m12, 12, 87.5, 195.313},  {&m240, 13, 30, 150},
        {&m12, 14, 0, 0},           {&m240, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter);
        EXPECT_DOUBLE_EQ(c.dev->GetFilterCutoff(c.filter), c.cutoff);
        EXPECT_DOUBLE_EQ(c.dev->GetSamplingRateForFilter(c.filter), c.rate);
    }
    // Every filter of the index search has its cut-off at or above the frequency asked.
    for (JVVXMBase* dev : {static_cast<JVVXMBase*>(&m240), static_cast<JVVXMBase*>(&m360)})
        for (float f : {1.0f, 29.0f, 100.0f, 1500.0f, 9999.0f, 17000.0f, 200000.0f})
        {
            // Index 0 has cut-off 0 and would fail the comparison, so it is passed over; m240
            // already gives it from 18000.5 Hz. The check shows only that the filter is high
            // enough, while the table of the index test pins which one is chosen.
            const int index = dev->GetFilterIndex(f);
            if (index != 0)
            {
                EXPECT_GE(dev->GetFilterCutoff(index), f) << f;
            }
        }
}

TEST(ModelRates, FixedMaximaAndWhatIsAllowed)
{
    JVVXM12 m12;
    JVVXM240 m240;
    JVVXM360 m360;
    EXPECT_DOUBLE_EQ(m12.GetMaxSamplingRate(), 99378.882813);
    EXPECT_DOUBLE_EQ(m240.GetMaxSamplingRate(), 49342.105469);
    // On m12 and m240 the limit is exclusive: the maximum itself is refused and a rate just below
    // it passes.
    EXPECT_FALSE(m240.IsSamplingRateAllowed(49342.105469));
    EXPECT_TRUE(m240.IsSamplingRateAllowed(49342.1));
    EXPECT_FALSE(m12.IsSamplingRateAllowed(99378.882813));
    // On m360 the limit is inclusive, and it holds without a connection, although
    // GetMaxSamplingRate gives -1 in that state.
    EXPECT_TRUE(m360.IsSamplingRateAllowed(3000000));
    EXPECT_FALSE(m360.IsSamplingRateAllowed(3000000.5));
    // The filter lowers the limit in steps: 3000000 for 0, 1500000 for 9, 100000 from 10 on. A
    // negative index gives -1, not a rate.
    EXPECT_DOUBLE_EQ(m360.GetMaxSamplingRateForFilter(0), 3000000);
    EXPECT_DOUBLE_EQ(m360.GetMaxSamplingRateForFilter(9), 1500000);
    EXPECT_DOUBLE_EQ(m360.GetMaxSamplingRateForFilter(10), 100000);
    EXPECT_DOUBLE_EQ(m360.GetMaxSamplingRateForFilter(26), 100000);
    EXPECT_DOUBLE_EQ(m360.GetMaxSamplingRateForFilter(-3), -1);
    // The other models ignore the filter.
    EXPECT_DOUBLE_EQ(m240.GetMaxSamplingRateForFilter(10), 49342.105469);
    EXPECT_EQ(m12.GetQueryChannelCount(), 1);
    EXPECT_EQ(m240.GetQueryChannelCount(), 2);
    EXPECT_EQ(m360.GetQueryChannelCount(), 4);
}

TEST(ModelQueryLines, GroupAndIndexQueries)
{
    JVVXM12 m12;
    JVVXM360 m360;
    // One query for each group, counted from 0 and joined into a single line. A model with one
    // group sends the bare query without a number.
    EXPECT_EQ(m360.ChannelQueryLine("TACR"), "TACR? 0;TACR? 1;TACR? 2;TACR? 3");
    EXPECT_EQ(m12.ChannelQueryLine("TACR"), "TACR?");
    // Here the number stands before the question mark and counts from 1, unlike the group queries.
    EXPECT_EQ(JVVXMBase::IndexedQueryLine("TSRC", 3), "TSRC1?;TSRC2?;TSRC3?");
}

TEST(ModelOffline, NothingIsAskedWithoutAConnection)
{
    JVVXM360 m360;
    // Values other than zero show that a failed query leaves its output alone instead of clearing
    // it. Lists behave differently: they come back empty.
    int32_t i = 7;
    float f = 2.5f;
    std::vector<int32_t> list{1, 2};
    EXPECT_EQ(m360.QueryInt("GMEM?", i), -1);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(m360.QueryFloat("GFRQ?", f), -1);
    EXPECT_EQ(f, 2.5f);
    EXPECT_FALSE(m360.QueryChannelInts("FILT", list));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(m360.WriteRaw("CONT ON\n"));
    EXPECT_EQ(m360.QuerySamplingMemory(), 0u);
    EXPECT_DOUBLE_EQ(m360.GetMaxSamplingRate(), -1);
    EXPECT_FALSE(m360.ConfigureSampling(1000, 1));
    // A refused setup must leave a reason that can be shown to the user.
    EXPECT_NE(m360.GetSetupFailure(), "");
    wxArrayString names;
    EXPECT_EQ(m360.QuerySettingNames(names), -1);
}
