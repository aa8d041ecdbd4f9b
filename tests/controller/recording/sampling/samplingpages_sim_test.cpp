// The sampling pages' steps and the spectrum recording set-up against the simulator, per
// model: what each sends (the simulator's --log), what it reads back, the texts it shows, and
// an empty error queue at the end. Bad entries are refused before anything is sent.
#include "controller/recording/sampling/samplingpages.h"
#include "controller/recording/sampling/spectrumsetup.h"

#include "controller/device/sampling/samplingsetup.h"
#include "tests/controller/device/modelsim.h"
#include "tests/controller/recording/sampling/samplingsim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace yrk::test
{
namespace
{

// Runs the pages' steps against a simulated instrument and compares three things: the commands it
// received, the values it reports, and the messages the user would get. ModelOnSim supplies the
// device, and Door collects errors, warnings and questions and answers the questions with its yes
// flag. Mark sets the point from which Sent lists commands, so tests call it just before the step
// they look at. Tests on PagesOnSim with a parameter run once per model, the others name the model
// they need. Several end by reading the error queue, which shows that the instrument accepted what
// was sent. This request, u of channel 1, is the smallest valid choice of values.
const std::vector<JVSamplingRq> kU1{{'u', 1, 0, 0}};

// The parameter is the model name handed to ModelOnSim. The fixture itself holds nothing, so every
// test starts its own simulator.
class PagesOnSim : public ::testing::TestWithParam<std::string>
{
};

TEST_P(PagesOnSim, ARateIsSnappedToADecimationOfTheFastestAndReadBack)
{
    ModelOnSim sim(GetParam());
    JVWaveformParams params;
    Door door;
    FreeSamplingSteps page(&sim.Dev(), params, door.Messages());
    ASSERT_TRUE(page.ProgramValues(kU1));
    // Read before the rate is changed, because the expected rate below is worked out from it.
    const float fastest = float(sim.Dev().GetMaxSamplingRate());
    ASSERT_TRUE(page.ApplyRate(20500.0, kU1));
    const float snapped = SnappedRate(fastest, 20500.0f);
    // Snapping goes up to the next decimation, so the user never gets fewer samples per second
    // than requested.
    EXPECT_GE(snapped, 20500.0f);
    float reported = 0.0f;
    ASSERT_EQ(sim.Dev().QueryFloat("GFRQ?", reported), 0);
    // The page keeps the rate the instrument reports, not the one it asked for. The two may differ
    // slightly, hence the exact comparison here and the 1 % margin against the snapped rate.
    EXPECT_EQ(page.GetRecordRate(), reported);
    EXPECT_NEAR(reported, snapped, 0.01 * snapped);
    EXPECT_EQ(page.GetRateText(), wxString::FromCDouble(reported, 2));
    // The longest duration and its count at that rate, from the memory read afresh.
    const float longest = MaxRecordingDuration(reported, sim.Dev().QuerySamplingMemory(), fastest);
    EXPECT_GT(longest, 0.0f);
    // The largest count is rate × longest duration with the fraction dropped, worked out from the
    // reported rate and not from the request.
    EXPECT_EQ(page.Duration().Span().GetMaximum(), SaturatedCount(double(reported) * longest));

    // Above the fastest rate: the VXM240 and the VXM12 take the fastest without asking (and
    // set what the measuring mode allows of it).
    if (GetParam() != "VXM360")
    {
        ASSERT_TRUE(page.ApplyRate(5.0e6, kU1));
        EXPECT_TRUE(door.questions.empty());
        float direct = fastest;
        // The rate is passed in a variable and compared afterwards, so the page has to end at the
        // same rate as a direct device call for the fastest one.
        ASSERT_TRUE(sim.Dev().ApplySamplingRate(direct));
        EXPECT_EQ(page.GetRecordRate(), direct);
    }
    EXPECT_TRUE(door.errors.empty()) << door.errors.front();
    EXPECT_EQ(ErrorQueue(sim), "0,\"No error\"");
}

TEST_P(PagesOnSim, ADurationNoRateCanHoldEndsWithTooLowAndAFeasibleOneLowersTheRate)
{
    ModelOnSim sim(GetParam());
    JVWaveformParams params;
    Door door;
    FreeSamplingSteps page(&sim.Dev(), params, door.Messages());
    ASSERT_TRUE(page.ProgramValues(kU1));
    ASSERT_TRUE(page.ApplyRate(20500.0, kU1));
    const float before = page.GetRecordRate();
    // The longest duration at the present rate is the measure for the request below, so the test
    // holds for every model whatever its memory.
    const double longest = page.Duration().Span().GetMaxSeconds();
    ASSERT_GT(longest, 0.0);

    sim.Mark();
    // No rate is low enough for 1e15 s. The step fails with a message, and the page must still be
    // usable for the next request.
    EXPECT_FALSE(page.LowerRateFor(1e15, kU1));
    ASSERT_EQ(door.errors.size(), 1u);
    EXPECT_EQ(door.errors[0], "The required recording rate is too low to be set.");

    // Three times the longest duration cannot be held at the present rate but can at a lower one.
    ASSERT_TRUE(page.LowerRateFor(3.0 * longest, kU1));
    EXPECT_LT(page.GetRecordRate(), before);
    // The margin of 0.1 % allows for rounding in the reported rate.
    EXPECT_GE(page.GetMaxDuration(page.GetRecordRate(), false), 3.0 * longest * 0.999);
    // Still the one error from the refused request, so the successful step added none.
    EXPECT_EQ(door.errors.size(), 1u);
    EXPECT_EQ(ErrorQueue(sim), "0,\"No error\"");
}

TEST_P(PagesOnSim, BadEntriesAreRefusedBeforeAnythingIsSent)
{
    ModelOnSim sim(GetParam());
    JVWaveformParams params;
    // A recognizable rate, checked again at the end: a refused step must not change the stored
    // parameters either.
    params.m_recordRate = 1000.0f;
    Door door;
    FreeSamplingSteps free(&sim.Dev(), params, door.Messages());
    TransientSteps transient(&sim.Dev(), params, door.Messages());
    // Brings the spectrum set-up into the same form as the page steps, so that the table can hold
    // both kinds.
    const auto spectrum = [&](SpectrumSettings s)
    { return ApplySpectrumSettings(&sim.Dev(), params, s, false, door.Messages()).ok; };
    // Each of these three settings has one fault and is otherwise left at its defaults, so the
    // expected message can have only one cause.
    SpectrumSettings abc;
    abc.fundamental = std::nullopt;
    SpectrumSettings step0;
    step0.harmonicAnalysis = false;
    step0.stepSize = 0.0;
    SpectrumSettings backwards;
    backwards.harmonicAnalysis = false;
    backwards.fromFrequency = 100.0;
    backwards.toFrequency = 50.0;
    const wxString rate0 = "The recording rate must be above 0.";
    // An empty entry and one that holds only a prefix or a comma both arrive as nullopt and get
    // the same message as 0. Where nothing is chosen, the rate and the duration are valid, so the
    // empty list alone leads to the refusal.
    const struct
    {
        const char* entry;
        std::function<bool()> step;
        wxString error;
    } cases[] = {
        {"free rate 0", [&] { return free.ApplyRate(0.0, kU1); }, rate0},
        {"free rate empty", [&] { return free.ApplyRate(std::nullopt, kU1); }, rate0},
        {"free rate negative", [&] { return free.ApplyRate(-20.0, kU1); }, rate0},
        {"free rate, nothing chosen", [&] { return free.ApplyRate(20500.0, {}); },
         "You must select at least one value type first."},
        {"lower the rate, nothing chosen", [&] { return free.LowerRateFor(50.0, {}); },
         "You must select at least one value type first."},
        {"transient rate k", [&] { return transient.ApplyRate(std::nullopt); }, rate0},
        {"transient rate ,", [&] { return transient.ApplyRate(std::nullopt); }, rate0},
        {"transient rate 0", [&] { return transient.ApplyRate(0.0); }, rate0},
        {"fundamental abc", [&] { return spectrum(abc); },
         "The fundamental frequency must be above 0 Hz."},
        {"step 0", [&] { return spectrum(step0); },
         "The step size must be above 0 Hz and the end above the start frequency."},
        {"from above to", [&] { return spectrum(backwards); },
         "The step size must be above 0 Hz and the end above the start frequency."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.entry);
        // Errors and sent commands are both reset for each case, so a message or command from one
        // case cannot be counted in the next.
        door.errors.clear();
        sim.Mark();
        EXPECT_FALSE(c.step());
        EXPECT_EQ(door.errors, std::vector<wxString>{c.error});
        // The check has to come before the first command. Otherwise a refused entry would leave
        // the instrument half set up.
        EXPECT_TRUE(sim.Sent().empty()) << Joined(sim.Sent());
    }
    EXPECT_EQ(params.m_recordRate, 1000.0f);
}

// 50 Hz with 40 harmonics (0 and 9 interharmonics), 50 to 100 Hz by 1 Hz, and no filter: the
// rate, the filter on every channel, the duration and the count, and what the analysis reads.
TEST_P(PagesOnSim, TheSpectrumSetUpWorksOutRateFilterDurationAndCount)
{
    ModelOnSim sim(GetParam());
    JVVXMBase& dev = sim.Dev();
    SpectrumSettings harmonic;
    harmonic.chosen = {JVSpectrumRq('U', 'A', 1)};
    // The variants are copies of the harmonic settings with one change each, so a difference in
    // the results comes from that change.
    SpectrumSettings nine = harmonic;
    nine.interharmonics = 9;
    SpectrumSettings band = harmonic;
    band.harmonicAnalysis = false;
    SpectrumSettings unfiltered = harmonic;
    unfiltered.noFilter = true;
    // The rate before the filter is twice the highest frequency: 2 × 50 × 40 = 4000, or 2 × 100 =
    // 200 for the band. The duration is one period of the frequency step: 1 / 50 = 0.02 s, ten
    // times that with 9 interharmonics, and 1 s for steps of 1 Hz. The band is treated as
    // harmonics of its step size, so its fundamental is 1 and its highest harmonic 100 / 1 = 100.
    const struct
    {
        const char* what;
        SpectrumSettings settings;
        float rateBeforeFilter;
        float duration;
        float fundamental;
        int32_t maximumHarmonic;
        int32_t interharmonics;
    } cases[] = {
        {"40 harmonics", harmonic, 4000.0f, 0.02f, 50.0f, 40, 0},
        {"9 interharmonics", nine, 4000.0f, 0.2f, 50.0f, 40, 9},
        {"50 to 100 Hz by 1 Hz", band, 200.0f, 1.0f, 1.0f, 100, 0},
        {"no filter", unfiltered, 4000.0f, 0.02f, 50.0f, 40, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        JVWaveformParams params;
        // What an earlier analysis of the other kind left.
        params.m_numberOfInterharmonics = 7;
        params.m_startFrequency = 30.0f;
        Door door;
        sim.Mark();
        const SpectrumSetupResult r =
            ApplySpectrumSettings(&dev, params, c.settings, false, door.Messages());
        ASSERT_TRUE(r.ok) << (door.errors.empty() ? wxString() : door.errors[0]);
        const std::vector<std::string> sent = sim.Sent();
        ASSERT_FALSE(sent.empty());
        // The mode has to be the first command of the set-up, ahead of the filter and the rate.
        EXPECT_EQ(sent.front(), "MODE 0");

        // The filter is chosen for the highest frequency to be analysed, half the rate: 2000 Hz
        // for the 40 harmonics.
        int filter = dev.GetFilterIndex(c.rateBeforeFilter / 2.0f);
        float rate = c.rateBeforeFilter;
        // Switching the filter off is allowed but costs a warning, and filter index 0 stands for
        // it.
        if (c.settings.noFilter)
        {
            filter = 0;
            EXPECT_EQ(door.warnings,
                      std::vector<wxString>{"Filter deactivated. Aliasing effects may occur."});
        }
        // With a filter, the rate follows from the filter, at twice the value the device gives for
        // it. Without one, the rate is raised by half, so 4000 becomes 6000.
        if (filter > 0)
            rate = float(2.0 * dev.GetSamplingRateForFilter(filter));
        else
            rate *= 1.5f;
        EXPECT_EQ(r.filter, filter);
        EXPECT_TRUE(HasLine(sent, FilterLine(dev, filter))) << Joined(sent);
        EXPECT_FLOAT_EQ(r.rate, rate);
        EXPECT_FLOAT_EQ(r.duration, c.duration);

        float reported = 0.0f;
        ASSERT_EQ(dev.QueryFloat("GFRQ?", reported), 0);
        // The stored rate is the one the instrument reports, compared exactly. The sample count
        // below is worked out from it, not from the requested rate.
        EXPECT_EQ(params.m_recordRate, reported);
        // The duration in samples is rounded up and 20 are added. At exactly 6000 samples/s, 0.02
        // s would give 120 + 20 = 140. The product is formed in float before it is widened; doing
        // it in double could move the result of ceil by one sample.
        EXPECT_EQ(r.sampleCount, uint32_t(std::ceil(double(reported * c.duration))) + 20u);
        EXPECT_FLOAT_EQ(params.m_fundamentalFrequency, c.fundamental);
        EXPECT_EQ(params.m_maximumHarmonic, c.maximumHarmonic);
        EXPECT_EQ(params.m_numberOfInterharmonics, c.interharmonics);
        // A harmonic analysis has no start frequency, so the 30 left from before must become 0.
        // The band starts at its own 50 Hz.
        EXPECT_EQ(params.m_startFrequency, c.settings.harmonicAnalysis ? 0.0f : 50.0f);
        // The chosen value plus the frequency request, which comes first.
        ASSERT_EQ(params.m_spectrumRequests.size(), 2u);
        EXPECT_EQ(params.m_spectrumRequests[0].GetName(), "HFRQ");
        EXPECT_FALSE(params.m_useTransientRecording);
        EXPECT_TRUE(door.errors.empty());
        EXPECT_EQ(ErrorQueue(sim), "0,\"No error\"");
    }

    // The maximum rate itself is allowed.
    SpectrumSettings fastest = harmonic;
    fastest.useMaximumRate = true;
    // Without a filter the result has to be the device's maximum itself, neither taken from a
    // filter nor raised by half.
    fastest.noFilter = true;
    JVWaveformParams params;
    Door door;
    const SpectrumSetupResult r =
        ApplySpectrumSettings(&dev, params, fastest, false, door.Messages());
    EXPECT_TRUE(r.ok) << (door.errors.empty() ? wxString() : door.errors[0]);
    EXPECT_FLOAT_EQ(r.rate, float(dev.GetMaxSamplingRate()));
}

// Runs every TEST_P above once for each of the three models. A new model added here has to meet
// all of those expectations.
INSTANTIATE_TEST_SUITE_P(Models, PagesOnSim, ::testing::Values("VXM12", "VXM240", "VXM360"));

TEST(PagesOnVXM360, ARateAboveWhatTheFilterAllowsAsksForAWiderFilter)
{
    ModelOnSim sim("VXM360");
    JVVXMBase& dev = sim.Dev();
    dev.Send(FilterLine(dev, 10)); // a narrow filter: 100000 samples/s at most
    // The filter must have taken effect before the maximum rate is read, since that maximum
    // depends on it.
    ASSERT_TRUE(dev.WaitOperationComplete(3000));
    const float limited = float(dev.GetMaxSamplingRate());
    // The rest of the test means something only if the filter really keeps the maximum below the
    // 200000 requested later.
    ASSERT_LT(limited, 200000.0f);
    JVWaveformParams params;
    Door door;
    FreeSamplingSteps page(&dev, params, door.Messages());
    ASSERT_TRUE(page.ProgramValues(kU1));

    // No is not a failure: the step still succeeds and records at the fastest rate the present
    // filter allows.
    door.yes = false; // keep the filter: the fastest rate it allows
    ASSERT_TRUE(page.ApplyRate(200000.0, kU1));
    ASSERT_EQ(door.questions.size(), 1u);
    EXPECT_EQ(door.questions[0],
              "Filter selection: The selected recording rate cannot be used, because a filter is "
              "set on the VXM. Should a filter with higher frequency be set?");
    EXPECT_NEAR(page.GetRecordRate(), limited, 0.001 * limited);

    // The same request again, now answered with yes, so only the answer makes the difference. Mark
    // comes after the first attempt, so its commands do not appear in the list.
    door.yes = true; // a wider filter, set on every channel
    sim.Mark();
    ASSERT_TRUE(page.ApplyRate(200000.0, kU1));
    const std::vector<std::string> sent = sim.Sent();
    // The filter is looked up for the requested rate of 200000, not for the rate that was in
    // force.
    EXPECT_TRUE(HasLine(sent, FilterLine(dev, dev.GetFilterIndex(200000.0f)))) << Joined(sent);
    // The maximum is read again because the wider filter has raised it. The expected rate is
    // snapped from this new value, and the old one would give a wrong decimation.
    const float wider = float(dev.GetMaxSamplingRate());
    EXPECT_GT(wider, limited);
    EXPECT_NEAR(page.GetRecordRate(), SnappedRate(wider, 200000.0f),
                0.001 * SnappedRate(wider, 200000.0f));
    EXPECT_TRUE(door.errors.empty());
    EXPECT_EQ(ErrorQueue(sim), "0,\"No error\"");
}

// The VXM360 reads every filter in use to tell its maximum rate: a spectrum set-up asks it
// before programming the filter only when it is to record at that rate, so that a filter query
// that fails once does not refuse a start that needs no maximum.
TEST(PagesOnVXM360, TheMaximumRateIsAskedOnlyForARecordingAtIt)
{
    // The second and the last case make the first filter query fail. The harmonics' rate does not
    // depend on that answer and still succeeds, while a recording at the maximum rate has to stop
    // with the communication error.
    const struct
    {
        const char* what;
        bool maximum;
        std::vector<std::string> simArgs;
        bool ok;
    } cases[] = {
        {"the rate of the harmonics", false, {}, true},
        {"the first filter query fails", false, {"--set", "failquery=FILT:1"}, true},
        {"the maximum rate", true, {}, true},
        {"the maximum rate, its filter query fails", true, {"--set", "failquery=FILT:1"}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ModelOnSim sim("VXM360", true, c.simArgs);
        SpectrumSettings s;
        s.chosen = {JVSpectrumRq('U', 'A', 1)};
        s.useMaximumRate = c.maximum;
        JVWaveformParams params;
        Door door;
        const SpectrumSetupResult r =
            ApplySpectrumSettings(&sim.Dev(), params, s, false, door.Messages());
        EXPECT_EQ(r.ok, c.ok) << (door.errors.empty() ? wxString() : door.errors[0]);
        EXPECT_EQ(door.errors, c.ok ? std::vector<wxString>{}
                                    : std::vector<wxString>{"Error communicating with VXM."});
        // What was asked before the filter line (or before the set-up gave up).
        const std::vector<std::string> sent = sim.Sent();
        // The space after FILT matters: it matches the command that sets a filter and not the
        // query "FILT?".
        const auto filter =
            std::find_if(sent.begin(), sent.end(),
                         [](const std::string& l) { return l.rfind("FILT ", 0) == 0; });
        // A set-up that gave up must not have programmed a filter, and a successful one must have.
        EXPECT_EQ(filter == sent.end(), !c.ok) << Joined(sent);
        // Only the lines ahead of the filter command are searched. If there is none, the iterator
        // is the end of the list and everything sent is searched.
        const bool asked = std::any_of(sent.begin(), filter,
                                       [](const std::string& l) {
                                           return l.find("WIRE?") != std::string::npos ||
                                                  l.find("FILT?") != std::string::npos;
                                       });
        EXPECT_EQ(asked, c.maximum) << Joined(sent);
    }
}

TEST(PagesOnSim, TransientSpansComeFromTheTriggerSetUpOfEachModel)
{
    {
        ModelOnSim sim("VXM360");
        SamplingSetup setup(&sim.Dev());
        // The trigger set-up fills the parameters that the page reads, so it has to run before the
        // page is refreshed.
        ASSERT_TRUE(setup.SetupTrigger());
        Door door;
        TransientSteps page(&sim.Dev(), setup.GetWaveformParams(), door.Messages());
        page.Refresh();
        // The two maxima add up to 262144 samples, with the span after the event two samples
        // longer than the one before.
        EXPECT_EQ(page.Spans().Before().GetMaximum(), 131071u);
        EXPECT_EQ(page.Spans().After().GetMaximum(), 131073u);
        const double rate = page.GetRecordingRate();
        ASSERT_GT(rate, 0.0);
        // After a refresh the spans stand at their maximum, so the time shown is the full count
        // divided by the rate.
        EXPECT_DOUBLE_EQ(page.Spans().Before().GetSeconds(), 131071 / rate);
        // Two values of 1000 before and 3000 after: ceil(8000 / 2650) seconds.
        page.Spans().TypeSamples(true, 1000);
        page.Spans().TypeSamples(false, 3000);
        // 2 × (1000 + 3000) = 8000 values need a little over 3 s at 2650 per second, rounded up to
        // 4.
        EXPECT_EQ(page.GetTransferSeconds(2), 4u);
        EXPECT_EQ(TransferText(page.GetTransferSeconds(2)),
                  "transfer of values requires ca. 00m 04s");
        EXPECT_EQ(ErrorQueue(sim), "0,\"No error\"");
    }
    ModelOnSim sim("VXM240");
    // Prepares the instrument with 25 % of the recording before the trigger and a duration of 0.1
    // s, which the set-up then reads back.
    sim.Dev().Send("TPRE 25;TREC 0.1");
    SamplingSetup setup(&sim.Dev());
    ASSERT_TRUE(setup.SetupTrigger());
    EXPECT_FLOAT_EQ(setup.GetWaveformParams().m_transientParams.m_pretrigger, 25.0f);
    // Sets a round rate by hand so that the spans can be worked out: 0.1 s × 10000 = 1000 samples,
    // a quarter of them before the event and 750 after.
    setup.GetWaveformParams().m_transientParams.m_recordingRate = 10000.0f;
    Door door;
    TransientSteps page(&sim.Dev(), setup.GetWaveformParams(), door.Messages());
    page.Refresh();
    EXPECT_EQ(page.Spans().Before().GetSamples(), 250u);
    EXPECT_EQ(page.Spans().After().GetSamples(), 750u);

    // The rate the instrument sets in its sampling mode (the page's), and the spans at it.
    sim.Dev().SetSamplingMode();
    ASSERT_TRUE(page.ApplyRate(20000.0));
    float reported = 0.0f;
    ASSERT_EQ(sim.Dev().QueryFloat("GFRQ?", reported), 0);
    EXPECT_EQ(page.GetRecordingRate(), reported);
    // The total follows the rate the instrument reported. At exactly 20000 it would be 2000
    // samples, 500 of them before the event.
    const uint32_t total = SaturatedCount(double(0.1f * reported));
    EXPECT_EQ(page.Spans().Before().GetMaximum(), SaturatedCount(total * 0.25));

    page.Spans().TypeSamples(true, 1000);
    page.Spans().TypeSamples(false, 3000);
    // Read back instead of assumed, because the typed 1000 and 3000 may be cut to the maxima at
    // this rate.
    const uint32_t before = page.Spans().Before().GetSamples();
    const uint32_t after = page.Spans().After().GetSamples();
    // Adding 2649 before the integer division rounds the seconds up without floating point.
    EXPECT_EQ(page.GetTransferSeconds(2), (2 * (before + after) + 2649) / 2650);
    EXPECT_TRUE(door.errors.empty());
    EXPECT_EQ(ErrorQueue(sim), "0,\"No error\"");
}

TEST(PagesOnSim, TransientSpectrumStartsWithinTheMemoryAndAMinute)
{
    SpectrumSettings harmonic;
    harmonic.chosen = {JVSpectrumRq('U', 'A', 1)};
    // One period of a 0.01 Hz step is 1 / 0.01 = 100 s, which is past the limit of 60 s.
    SpectrumSettings slow; // 100 s for one step
    slow.harmonicAnalysis = false;
    slow.fromFrequency = 0.0;
    slow.stepSize = 0.01;
    slow.toFrequency = 1.0;
    slow.chosen = harmonic.chosen;
    const wxString durationError = "The required recording duration could not be set!\nPlease "
                                   "reduce the fundamental frequency or the number of "
                                   "interharmonics.";
    // The two refusals have different causes, too little memory and too long a duration, but the
    // user gets the same message for both.
    const struct
    {
        const char* what;
        std::vector<std::string> simArgs;
        SpectrumSettings settings;
        bool ok;
    } cases[] = {
        {"fits", {}, harmonic, true},
        {"memory too small", {"--set", "memory=300"}, harmonic, false},
        {"past 60 s", {}, slow, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case gets a fresh simulator, because the memory size is given when it starts.
        ModelOnSim sim("VXM240", true, c.simArgs);
        JVWaveformParams params;
        Door door;
        sim.Mark();
        const SpectrumSetupResult r =
            ApplySpectrumSettings(&sim.Dev(), params, c.settings, true, door.Messages());
        const std::vector<std::string> sent = sim.Sent();
        EXPECT_EQ(r.ok, c.ok);
        // The pretrigger goes out even in the refused cases: the duration is checked after this
        // command and before TREC.
        EXPECT_TRUE(HasLine(sent, "TPRE 0.0")) << Joined(sent);
        const auto trec =
            std::find_if(sent.begin(), sent.end(),
                         [](const std::string& l) { return l.rfind("TREC ", 0) == 0; });
        if (c.ok)
        {
            EXPECT_TRUE(door.errors.empty());
            ASSERT_NE(trec, sent.end()) << Joined(sent);
            const float window = params.m_transientParams.m_recordingDuration;
            // The command carries the stored window with eight decimals. FromCDouble writes a
            // decimal point whatever the locale, and the expected text has to be built the same
            // way.
            EXPECT_EQ(*trec, "TREC " + std::string(wxString::FromCDouble(window, 8).utf8_str()));
            EXPECT_TRUE(params.m_useTransientRecording);
            // A spectrum needs only samples from after the event, so the count before it is 0.
            EXPECT_EQ(params.m_transientParams.m_preCount, 0);
            EXPECT_FALSE(params.m_transientParams.m_continuedSearch);
            // ceil(duration × the rate set) + 20 samples after the event.
            EXPECT_EQ(params.m_transientParams.m_postCount,
                      int32_t(std::ceil(double(r.duration * params.m_recordRate))) + 20);
            EXPECT_GT(r.sampleCount, 0u);
        }
        else
        {
            EXPECT_EQ(door.errors, std::vector<wxString>{durationError});
            EXPECT_EQ(trec, sent.end()) << "nothing past the refusal is sent";
        }
        EXPECT_EQ(ErrorQueue(sim), "0,\"No error\"");
    }
}

TEST(PagesOnSim, ReadingsOfNothingGiveTheCommunicationErrorAndLimitsZero)
{
    {
        // An instrument whose "GFRQ?" stays silent: the set-up stops without a message.
        ModelOnSim sim("VXM240", true, {"--hide", "GFRQ"});
        JVWaveformParams params;
        SpectrumSettings s;
        s.chosen = {JVSpectrumRq('U', 'A', 1)};
        Door door;
        EXPECT_FALSE(ApplySpectrumSettings(&sim.Dev(), params, s, false, door.Messages()).ok);
        EXPECT_TRUE(door.errors.empty()) << door.errors.front();

        // The free page keeps its rate and shows the error.
        params.m_recordRate = 1234.0f;
        FreeSamplingSteps page(&sim.Dev(), params, door.Messages());
        page.Refresh();
        // Comparing the whole list also shows that a refresh reports the failure once, not once
        // per reading.
        EXPECT_EQ(door.errors, std::vector<wxString>{"Error communicating with VXM."});
        EXPECT_EQ(page.GetRecordRate(), 1234.0f);
    }
    // A memory of 0 words: limits 0, nothing divided.
    ModelOnSim sim("VXM240", true, {"--set", "memory=0"});
    JVWaveformParams params;
    Door door;
    FreeSamplingSteps page(&sim.Dev(), params, door.Messages());
    page.Refresh();
    EXPECT_FALSE(door.errors.empty());
    EXPECT_EQ(door.errors.back(), "Error communicating with VXM.");
    // With no memory the longest count and the duration are both 0, so the page offers nothing
    // that could not be recorded.
    EXPECT_EQ(page.Duration().Span().GetMaximum(), 0u);
    EXPECT_EQ(page.Duration().Span().GetSeconds(), 0.0);
    // Even an ordinary rate passed in directly gives a longest duration of 0, because the memory
    // is what is missing.
    EXPECT_EQ(page.GetMaxDuration(10000.0f, false), 0.0f);
}

} // namespace
} // namespace yrk::test
