// The sampling operations of each model against its simulated instrument: the commands
// they send (as the instrument's log has them) and their results.
#include "controller/device/models/jvvxm240.h"
#include "tests/controller/device/modelsim.h"
#include "tests/support/waitscale.h"

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

using namespace yrk;
using namespace yrk::test;
using testing::ElementsAre;
using testing::HasSubstr;
using Lines = std::vector<std::string>;

namespace
{

constexpr float kMax240 = 49342.105469f;
constexpr float kMax12 = 99378.882813f;

std::vector<std::string> Set(const std::string& preset)
{
    return {"--set", preset};
}

// The VXM360 asks its channel list once per connection; tables below start after it.
void WarmChannelCache(ModelOnSim& m)
{
    m.Dev().GetChannelCount();
    m.Mark();
}

// The lines with which a VXM360 in the default wiring (0, 0) finds its maximum rate.
const Lines kMaxRate360 = {"WIRE? 0", "WIRE? 1", "FILT? 0", "FILT? 2"};

Lines Concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

TEST(ModelSampling, SampledSignalsAndTheMemoryLeftForEach)
{
    const wxArrayString uii = []
    {
        wxArrayString a;
        a.Add("u1");
        a.Add("i1");
        a.Add("i2");
        return a;
    }();
    struct
    {
        const char* model;
        Lines sent;
        uint32_t memory;
    } cases[] = {
        // 30000 words, three per signal and two signals.
        {"VXM240", {"SSAM 24", "GMEM?", "SSAM?"}, 5000},
        {"VXM12", {"SSAM 24", "GMEM?", "SSAM?"}, 50000},
        // Eight power channels, four in each half: 8388608 / 8 / 4.
        {"VXM360", {"GMEM?"}, 262144},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.model);
        ModelOnSim m(c.model);
        WarmChannelCache(m);
        EXPECT_TRUE(m.Dev().SetSampledSignals(uii));
        EXPECT_EQ(m.Dev().QuerySamplingMemory(), c.memory);
        EXPECT_EQ(m.Sent(), c.sent);
    }
    // No signal bit counts as one signal.
    ModelOnSim m("VXM240");
    EXPECT_TRUE(m.Dev().SetSampledSignals(wxArrayString()));
    EXPECT_EQ(m.Dev().QuerySamplingMemory(), 10000u);
    EXPECT_THAT(m.Sent(), ElementsAre("SSAM 0", "GMEM?", "SSAM?"));
}

TEST(ModelSampling, VXM360MemoryIsSharedByTheLargerHalfOfItsChannels)
{
    struct
    {
        const char* channels;
        uint32_t memory;
    } cases[] = {
        {"1,2,3", 349525},
        {"5", 1048576},
        {"1,5,6", 524288},
        // No power channel at all: nothing to divide by, no memory.
        {"", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.channels);
        ModelOnSim m("VXM360", true, Set(std::string("channels=") + c.channels));
        EXPECT_EQ(m.Dev().QuerySamplingMemory(), c.memory);
    }
    ModelOnSim failing("VXM360", true, {"--hide", "GMEM"});
    EXPECT_EQ(failing.Dev().QuerySamplingMemory(), 0u);
}

TEST(ModelSampling, MemoryAskedInBinaryLeavesTheChannelCacheAlone)
{
    // The power channels are probed with their identities; the wiring, whose answers are
    // read as text, is not asked in binary answers.
    ModelOnSim m("VXM360", true, Set("wiring=10,2"));
    EXPECT_EQ(m.Dev().QuerySamplingMemory(), 262144u);
    EXPECT_THAT(m.Sent(), ElementsAre("GMEM?", "IDNI1?", "IDNI2?", "IDNI3?", "IDNI4?", "IDNI5?",
                                      "IDNI6?", "IDNI7?", "IDNI8?"));
    m.Dev().Send("FRMT 0");
    std::vector<int> channels;
    m.Dev().QueryChannels(channels);
    EXPECT_EQ(channels, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 17, 18}));
}

TEST(ModelSampling, FiltersWiringAndMaximumRateOfTheVXM360)
{
    struct
    {
        const char* wiring;
        Lines filters; // set before
        Lines sent;
        double rate;
    } cases[] = {
        {"0,0", {}, kMaxRate360, 3000000},
        {"0,0", {"FILT 5,2"}, kMaxRate360, 1500000},
        // Group 1 does not count in wiring 0.
        {"0,0", {"FILT 12,1"}, kMaxRate360, 3000000},
        {"3,-1", {"FILT 12,1"}, {"WIRE? 0", "WIRE? 1", "FILT? 0", "FILT? 1"}, 100000},
        {"15,10",
         {"FILT 3,3"},
         {"WIRE? 0", "WIRE? 1", "FILT? 0", "FILT? 1", "FILT? 2", "FILT? 3"},
         1500000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.wiring);
        ModelOnSim m("VXM360", true, Set(std::string("wiring=") + c.wiring));
        for (const auto& f : c.filters)
            m.Dev().Send(f);
        m.Mark();
        EXPECT_DOUBLE_EQ(m.Dev().GetMaxSamplingRate(), c.rate);
        EXPECT_EQ(m.Sent(), c.sent);
    }
    // The other models have one fixed maximum and ask nothing.
    for (const auto& [model, rate] :
         {std::pair<const char*, double>{"VXM12", 99378.882813}, {"VXM240", 49342.105469}})
    {
        ModelOnSim fixed(model);
        EXPECT_DOUBLE_EQ(fixed.Dev().GetMaxSamplingRate(), rate);
        EXPECT_DOUBLE_EQ(fixed.Dev().GetMaxSamplingRateForFilter(3), rate);
        EXPECT_TRUE(fixed.Sent().empty());
    }
    // A filter query that fails makes the rate unknown.
    ModelOnSim m("VXM360", true, {"--hide", "FILT"});
    EXPECT_DOUBLE_EQ(m.Dev().GetMaxSamplingRate(), -1);
}

TEST(ModelSampling, FilterOfAGroupAndWiringOfAChannel)
{
    struct
    {
        const char* model;
        const char* setFilter;
        Lines sent;
        double cutoff;
        double rate;
    } cases[] = {
        {"VXM12", "FILT 5", {"FILT?", "FILT?"}, 18000, 25000},
        {"VXM240", "FILT 5,1", {"FILT? 1", "FILT? 1"}, 18000, 24000},
        {"VXM360", "FILT 9,1", {"FILT? 1", "FILT? 1"}, 11000, 23437.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.model);
        ModelOnSim m(c.model);
        m.Dev().Send(c.setFilter);
        m.Mark();
        EXPECT_DOUBLE_EQ(m.Dev().QueryFilterCutoff(1), c.cutoff);
        EXPECT_DOUBLE_EQ(m.Dev().QueryFilterSamplingRate(1), c.rate);
        EXPECT_EQ(m.Sent(), c.sent);
    }

    struct
    {
        const char* model;
        const char* wiring;
        std::vector<int> perChannel; // channels 1 to 8
    } wirings[] = {
        {"VXM12", "", {0, 0, 0, 0, 0, 0, 0, 0}},      {"VXM240", "0", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"VXM240", "2", {0, 0, 1, 1, 0, 0, 0, 0}},    {"VXM240", "3", {0, 0, 0, 1, 0, 0, 0, 0}},
        {"VXM360", "10,2", {0, 1, 0, 1, 0, 2, 3, 3}}, {"VXM360", "15,0", {0, 0, 1, 0, 0, 2, 2, 2}},
    };
    for (const auto& w : wirings)
    {
        SCOPED_TRACE(testing::Message() << w.model << " wiring " << w.wiring);
        ModelOnSim m(w.model, true, *w.wiring ? Set(std::string("wiring=") + w.wiring) : Lines{});
        std::vector<int> got;
        for (int channel = 1; channel <= 8; ++channel)
            got.push_back(m.Dev().QueryWiring(channel));
        EXPECT_EQ(got, w.perChannel);
    }
}

TEST(ModelSampling, ConfigureSamplingOfEachModel)
{
    struct
    {
        const char* model;
        float rate;
        float duration;
        Lines sent;
    } cases[] = {
        // Divisor 49, 4.934 samples per memory word: 194 cycles of 50 ms still fit.
        {"VXM240", 1000, 1, {"GMEM?", "SSAM?", "CYCL 0.05", "GMUL 194"}},
        {"VXM12", 5000, 2, {"GMEM?", "SSAM?", "CYCL 0.05", "GMUL 362"}},
        {"VXM360", 1000000, 0.05f,
         Concat({{"FRZ OFF", "GMEM?"},
                 kMaxRate360,
                 {"CYCL 0.05", "FRZ ON", "FRZ OFF", "GBAS 0.000200", "*OPC?", "GBAS?", "GFRQ?",
                  "GFRQ?"}})},
        // The next whole divisor of the fastest rate, 7: 428571.4/s.
        {"VXM360", 420000, 0.1f,
         Concat({{"FRZ OFF", "GMEM?"},
                 kMaxRate360,
                 {"CYCL 0.05", "FRZ ON", "FRZ OFF", "GBAS 0.000467", "*OPC?", "GBAS?", "GFRQ?",
                  "GFRQ?"}})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.rate << "/s " << c.duration << " s");
        ModelOnSim m(c.model);
        WarmChannelCache(m);
        EXPECT_TRUE(m.Dev().ConfigureSampling(c.rate, c.duration)) << m.Dev().GetSetupFailure();
        EXPECT_EQ(m.Dev().GetSetupFailure(), "");
        EXPECT_EQ(m.Sent(), c.sent);
    }
}

TEST(ModelSampling, ConfigureSamplingRefusesWhatTheMemoryCannotHold)
{
    struct
    {
        const char* model;
        Lines args;
        float rate;
        float duration;
        Lines sent;
        const char* why;
    } cases[] = {
        // 1.5 s at 10000/s in 10000 samples: nothing is set.
        {"VXM240", {}, 10000, 1.5f, {"GMEM?", "SSAM?"}, "cannot hold 1.5 s"},
        // No memory size (the unanswered question rechecked): no division by it, nothing is set.
        {"VXM12", {"--hide", "GMEM"}, 1000, 1, {"GMEM?", "ERRALL?", "*CLS"}, "cannot be used"},
        {"VXM240", {}, 0, 1, {"GMEM?", "SSAM?"}, "cannot be used"},
        {"VXM360", {}, 3000000, 0.1f, Concat({{"FRZ OFF", "GMEM?"}, kMaxRate360}), "cannot hold"},
        {"VXM360", {}, 4000000, 0.01f, Concat({{"FRZ OFF", "GMEM?"}, kMaxRate360}), "above"},
        {"VXM360", {}, 0, 0.01f, Concat({{"FRZ OFF", "GMEM?"}, kMaxRate360}), "cannot be used"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.rate << "/s " << c.duration << " s");
        ModelOnSim m(c.model, true, c.args);
        WarmChannelCache(m);
        EXPECT_FALSE(m.Dev().ConfigureSampling(c.rate, c.duration));
        EXPECT_THAT(m.Dev().GetSetupFailure().ToStdString(), HasSubstr(c.why));
        EXPECT_EQ(m.Sent(), c.sent);
    }
}

TEST(ModelSampling, AFailedCheckSaysWhichStepFailed)
{
    // The rate check gets no answer: the time base is programmed, the result is false.
    ModelOnSim m("VXM360", true, {"--hide", "GFRQ"});
    WarmChannelCache(m);
    EXPECT_FALSE(m.Dev().ConfigureSampling(1000000, 0.05f));
    EXPECT_THAT(m.Dev().GetSetupFailure().ToStdString(), HasSubstr("\"GFRQ?\" was not answered"));
    const Lines sent = m.Sent();
    EXPECT_THAT(sent, testing::Contains("GBAS 0.000200"));

    // Without any "GFRQ?" answer the recording rate is unknown: no success with rate 0.
    float rate = 500000;
    EXPECT_FALSE(m.Dev().SetRecordingRate(rate));
    EXPECT_THAT(m.Dev().GetSetupFailure().ToStdString(), HasSubstr("GFRQ?"));
    EXPECT_NE(rate, 0.0f);
}

TEST(ModelSampling, SetRecordingRateOfEachModel)
{
    struct
    {
        const char* model;
        Lines before;
        float rate;
        Lines sent;
        float result;
    } cases[] = {
        {"VXM240",
         {},
         1000,
         {"GMEM?", "SSAM?", "MODE?", "CYCL 0.05", "GMUL 194", "GFRQ?"},
         kMax240 / 49},
        // In the sampling mode only the multiplier is set.
        {"VXM240", {"MODE 4"}, 1000, {"GMEM?", "SSAM?", "MODE?", "GMUL 49", "GFRQ?"}, kMax240 / 49},
        {"VXM12",
         {},
         kMax12,
         {"GMEM?", "SSAM?", "MODE?", "CYCL 0.05", "GMUL 1", "GFRQ?"},
         kMax12 / 2},
        {"VXM12", {"MODE 4"}, 1, {"GMEM?", "SSAM?", "MODE?", "GMUL 999", "GFRQ?"}, kMax12 / 999},
        {"VXM360",
         {},
         500000,
         Concat(
             {{"FRZ OFF", "GMEM?"},
              kMaxRate360,
              {"CYCL?", "FRZ ON", "FRZ OFF", "GBAS 0.000400", "*OPC?", "GBAS?", "GFRQ?", "GFRQ?"}}),
         500000},
        // Above the maximum: the maximum.
        {"VXM360",
         {"CYCL 0.05"},
         5000000,
         Concat(
             {{"FRZ OFF", "GMEM?"},
              kMaxRate360,
              {"CYCL?", "FRZ ON", "FRZ OFF", "GBAS 0.000067", "*OPC?", "GBAS?", "GFRQ?", "GFRQ?"}}),
         3000000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.rate << "/s");
        ModelOnSim m(c.model);
        for (const auto& line : c.before)
            m.Dev().Send(line);
        WarmChannelCache(m);
        float rate = c.rate;
        EXPECT_TRUE(m.Dev().SetRecordingRate(rate)) << m.Dev().GetSetupFailure();
        EXPECT_FLOAT_EQ(rate, c.result);
        EXPECT_EQ(m.Sent(), c.sent);
        // What the instrument reports afterwards.
        float reported = 0;
        ASSERT_EQ(m.Dev().QueryFloat("GFRQ?", reported), 0);
        EXPECT_FLOAT_EQ(reported, rate);
    }
}

TEST(ModelSampling, SetRecordingRateRefusals)
{
    // The default cycle of 0.2 s: 1.7 cycles at 1000000/s exceed the 262144 samples.
    ModelOnSim m("VXM360");
    WarmChannelCache(m);
    float rate = 1000000;
    EXPECT_FALSE(m.Dev().SetRecordingRate(rate));
    EXPECT_THAT(m.Dev().GetSetupFailure().ToStdString(), HasSubstr("1.7 cycles"));
    EXPECT_THAT(m.Sent(), testing::Not(testing::Contains(testing::HasSubstr("GBAS "))));

    ModelOnSim m240("VXM240", true, {"--hide", "MODE"});
    rate = 1000;
    EXPECT_FALSE(m240.Dev().SetRecordingRate(rate));
    EXPECT_THAT(m240.Dev().GetSetupFailure().ToStdString(), HasSubstr("MODE?"));
    // The question left unanswered is rechecked with the error query, whose queue is cleared.
    EXPECT_THAT(m240.Sent(), ElementsAre("GMEM?", "SSAM?", "MODE?", "ERRALL?", "*CLS"));
    rate = 0;
    EXPECT_FALSE(m240.Dev().SetRecordingRate(rate));
}

TEST(ModelSampling, ModeStartStopAndStateOfEachModel)
{
    struct
    {
        const char* model;
        Lines start;
        const char* stateQuery;
        int idle;
        const char* stop;
    } cases[] = {
        {"VXM12", {"MODE 4", "START"}, "FRZ?", 1, "STOP"},
        {"VXM240", {"MODE 4", "START"}, "FRZ?", 1, "STOP"},
        {"VXM360", {"MODE 0", "TCTL 1"}, "TSTA?", 0, "TCTL 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.model);
        ModelOnSim m(c.model);
        EXPECT_EQ(m.Dev().QuerySamplingState(), c.idle);
        EXPECT_THAT(m.Sent(), ElementsAre(c.stateQuery));
        EXPECT_TRUE(m.Dev().SetSamplingMode());
        EXPECT_TRUE(m.Dev().SetSamplingRunning(true));
        EXPECT_EQ(m.Sent(), c.start);
        // The simulated event comes a moment after the search was armed.
        int state = -1;
        const auto until = yrk::test::DeadlineIn(std::chrono::seconds(20));
        while ((state = m.Dev().QuerySamplingState()) != 3 &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(state, 3);
        m.Mark();
        EXPECT_TRUE(m.Dev().SetSamplingRunning(false));
        EXPECT_THAT(m.Sent(), ElementsAre(c.stop));
    }
    JVVXM240 offline;
    EXPECT_EQ(offline.QuerySamplingState(), -1);
    EXPECT_FALSE(offline.SetSamplingMode());
}
