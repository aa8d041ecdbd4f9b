// The binary query helpers against the simulated instrument of each model: the lines they
// send and the values they decode.
#include "tests/controller/device/modelsim.h"

#include <gmock/gmock.h>

using namespace yrk;
using namespace yrk::test;
using testing::ElementsAre;
using testing::ElementsAreArray;

// Each group query must travel as one line and return its values in group order. The setup
// commands are sent before Mark, so Sent holds only the two query lines.
TEST(ModelQueries, GroupQueriesAddressEveryGroupOfTheModel)
{
    struct
    {
        const char* model;
        // A command without a group number acts on group 0, so "FILT 7" puts 7 first in the
        // expected list. The number may follow a comma or a space, as in "FILT 26 2".
        std::vector<std::string> setup;
        std::vector<std::string> lines;
        std::vector<int32_t> filters;
    } cases[] = {
        {"VXM12", {"FILT 7"}, {"FILT?"}, {7}},
        {"VXM240", {"FILT 7", "FILT 3,1"}, {"FILT? 0;FILT? 1"}, {7, 3}},
        {"VXM360",
         {"FILT 7", "FILT 3,1", "FILT 26 2", "FILT 1,3"},
         {"FILT? 0;FILT? 1;FILT? 2;FILT? 3"},
         {7, 3, 26, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.model);
        ModelOnSim m(c.model);
        for (const auto& line : c.setup)
            m.Dev().Send(line);
        m.Mark();
        std::vector<int32_t> ints;
        ASSERT_TRUE(m.Dev().QueryChannelInts("FILT", ints));
        EXPECT_EQ(ints, c.filters);
        std::vector<float> floats;
        ASSERT_TRUE(m.Dev().QueryChannelFloats("CYCL", floats)); // one value per group
        EXPECT_EQ(floats.size(), c.filters.size());
        std::vector<std::string> expected = c.lines;
        // The expected cycle line is built from the filter line: "FILT? 0;FILT? 1" becomes "CYCL?
        // 0;CYCL? 1". The search restarts at the front after each replacement and ends because the
        // new word does not contain the old one.
        std::string cycl = c.lines[0];
        for (size_t p = cycl.find("FILT"); p != std::string::npos; p = cycl.find("FILT"))
            cycl.replace(p, 4, "CYCL");
        expected.push_back(cycl);
        EXPECT_EQ(m.Sent(), expected);
    }
}

TEST(ModelQueries, SingleValuesIntegersFloatsBytesAndText)
{
    ModelOnSim m("VXM240");
    m.Dev().Send("CYCL 0.25");
    m.Dev().Send("MODE 3");
    m.Mark();
    int32_t memory = 0;
    float cycle = 0;
    uint8_t done = 0;
    // No mode the test sets, so the 3 read later must come from the instrument.
    int mode = -7;
    EXPECT_EQ(m.Dev().QueryInt("GMEM?", memory), 0);
    EXPECT_EQ(memory, 30000);
    EXPECT_EQ(m.Dev().QueryFloat("CYCL?", cycle), 0);
    EXPECT_FLOAT_EQ(cycle, 0.25f);
    EXPECT_EQ(m.Dev().QueryByte("*OPC?", done), 0);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(m.Dev().QueryMeasuringMode(mode));
    EXPECT_EQ(mode, 3);
    EXPECT_TRUE(m.Dev().WaitOperationComplete());
    wxString idn;
    EXPECT_TRUE(m.Dev().QueryText("*IDN?", idn));
    EXPECT_EQ(idn, "YRK,VXM240,123456,2.120");
    // Each helper sends exactly one line and no error query follows a success. The second "*OPC?"
    // comes from WaitOperationComplete.
    EXPECT_THAT(m.Sent(), ElementsAre("GMEM?", "CYCL?", "*OPC?", "MODE?", "*OPC?", "*IDN?"));
}

// Single values keep what the caller had, while a list is cleared, so old entries cannot pass for
// an answer.
TEST(ModelQueries, AFailedQueryLeavesTheValueAndEmptiesLists)
{
    // "GMEM" is not understood: no answer comes.
    ModelOnSim m("VXM12", true, {"--hide", "GMEM"});
    int32_t memory = 42;
    EXPECT_EQ(m.Dev().QueryInt("GMEM?", memory), -1);
    EXPECT_EQ(memory, 42);
    // A text answer is no 4-byte block.
    m.Dev().Send("FRMT 0");
    float cycle = 1.5f;
    EXPECT_EQ(m.Dev().QueryFloat("CYCL?", cycle), -1);
    EXPECT_EQ(cycle, 1.5f);
    std::vector<int32_t> filters{1, 2, 3};
    EXPECT_FALSE(m.Dev().QueryChannelInts("FILT", filters));
    EXPECT_TRUE(filters.empty());
    int mode = 2;
    EXPECT_FALSE(m.Dev().QueryMeasuringMode(mode));
    EXPECT_EQ(mode, 2);
}

TEST(ModelQueries, TheSameOverGpibAndBufferedGpib)
{
    for (int type : {INTERFACE_GPIB, INTERFACE_GPIB_BUFFERED})
    {
        SCOPED_TRACE(type);
        ModelOnSim m("VXM360", true, {"--set", "wiring=3,-1"}, "", type);
        m.Dev().Send("FILT 5,1");
        m.Mark();
        std::vector<int32_t> filters;
        ASSERT_TRUE(m.Dev().QueryChannelInts("FILT", filters));
        // Only group 1 was set, so the 5 stands second and the other groups read 0.
        EXPECT_THAT(filters, ElementsAre(0, 5, 0, 0));
        EXPECT_DOUBLE_EQ(m.Dev().GetMaxSamplingRate(), 1500000);
        wxArrayString names;
        EXPECT_EQ(m.Dev().QuerySettingNames(names), 0);
        EXPECT_NE(names.Index("GBAS"), wxNOT_FOUND);
        // The rate asked lies below the maximum of 1500000 checked above; on failure the message
        // shows the reason the model kept.
        EXPECT_TRUE(m.Dev().ConfigureSampling(500000, 0.1f)) << m.Dev().GetSetupFailure();
        m.Dev().Send("FRMT 0");
        std::vector<int> channels;
        m.Dev().QueryChannels(channels);
        // The list holds channel numbers, not positions, and may have gaps: 15 follows 11.
        EXPECT_EQ(channels, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15}));
    }
}
