// The sampling pages' numbers without a window or an instrument: snapped rates, the longest
// duration, the spans and their clamping, counts that saturate, the transfer time, the value
// names and the spectrum page's refusals.
#include "controller/recording/sampling/samplingnumbers.h"
#include "controller/recording/sampling/spectrumsetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace yrk
{
namespace
{

// Checks the arithmetic and the rules behind the sampling pages with plain values, so no window or
// instrument is needed. The tests go from single functions (rates, counts, transfer time) to the
// objects that keep a span within its limits, and then to value names, channel choice and spectrum
// settings. Many tables mix ordinary input with zero, negative, NaN or oversized numbers, which
// must give 0, the largest count or a refusal text. The span objects keep state, so the steps
// within those tests depend on their order. This constant is 4294967295, where counts saturate.
constexpr uint32_t kMaxCount = std::numeric_limits<uint32_t>::max();
const double kNaN = std::nan("");

// Joining the names lets one string comparison check their number, their order and their spelling
// together.
wxString Joined(const wxArrayString& names)
{
    return wxJoin(names, ',');
}

TEST(SamplingNumbers, RatesSnapToAWholeDecimationAndUnusableNumbersNeverDivide)
{
    // The fastest rate is divided by a whole number, rounded down so that the result is not below
    // the request: 100000 / 20500 = 4.88 gives 4, and 100000 / 4 = 25000. A rate or a fastest rate
    // that is not above 0, or a NaN, gives 0.
    const struct
    {
        float fastest, rate, snapped;
    } cases[] = {
        {100000.0f, 20500.0f, 25000.0f},   // the next decimation at or above the request
        {100000.0f, 25000.0f, 25000.0f},   // a decimation itself
        {100000.0f, 250000.0f, 100000.0f}, // above the fastest: the fastest
        {100000.0f, 0.0f, 0.0f},           {100000.0f, -5.0f, 0.0f},
        {100000.0f, float(kNaN), 0.0f},    {0.0f, 20500.0f, 0.0f},
        {-1.0f, 20500.0f, 0.0f}, // a VXM360 that could not read its filters
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.fastest) + " / " + std::to_string(c.rate));
        EXPECT_FLOAT_EQ(SnappedRate(c.fastest, c.rate), c.snapped);
    }
    // 0.95 × n × memory / fastest.
    EXPECT_FLOAT_EQ(MaxRecordingDuration(25000.0f, 100000, 100000.0f), 0.95f * 4 * 1.0f);
    // A request above the fastest rate counts as the fastest, so n is 1 and the result is 0.95 ×
    // 100000 / 100000.
    EXPECT_FLOAT_EQ(MaxRecordingDuration(250000.0f, 100000, 100000.0f), 0.95f);
    // One unusable argument is enough to give a duration of exactly 0, whichever of the three it
    // is. No infinity or NaN may come out of the division.
    for (const auto& [rate, memory, fastest] :
         {std::tuple<float, uint32_t, float>{0.0f, 100000, 100000.0f},
          {25000.0f, 0, 100000.0f},
          {25000.0f, 100000, 0.0f},
          {25000.0f, 100000, -1.0f},
          {float(kNaN), 100000, 100000.0f}})
        EXPECT_EQ(MaxRecordingDuration(rate, memory, fastest), 0.0f);
}

TEST(SamplingNumbers, CountsSaturateInsteadOfWrapping)
{
    // The fraction is dropped, not rounded: 12.9 gives 12. Negative values and NaN give 0. Values
    // beyond 32 bits, infinity included, give the largest count, because converting them directly
    // would be undefined behaviour in C++.
    const struct
    {
        double value;
        uint32_t count;
    } counts[] = {{0.0, 0},
                  {-3.5, 0},
                  {kNaN, 0},
                  {12.9, 12},
                  {4294967294.5, 4294967294u},
                  {5e9, kMaxCount},
                  {std::numeric_limits<double>::infinity(), kMaxCount}};
    for (const auto& c : counts)
        EXPECT_EQ(SaturatedCount(c.value), c.count) << c.value;
    // Digits are read from the front up to the first other character, so "12a" is 12 and a text
    // without leading digits is 0. 4294967296 is the first number that no longer fits.
    const struct
    {
        const char* text;
        uint32_t count;
    } entries[] = {{"", 0},
                   {"k", 0},
                   {",", 0},
                   {"12a", 12},
                   {"4294967295", kMaxCount},
                   {"4294967296", kMaxCount},
                   {"99999999999999999999", kMaxCount},
                   {"000123", 123}};
    for (const auto& e : entries)
        EXPECT_EQ(ReadCountEntry(e.text), e.count) << e.text;

    EXPECT_EQ(TransferSeconds(2, 1000, 3000), 4u); // ceil(8000 / 2650)
    // 2650 values take exactly one second and one more value starts the next, so the result is
    // rounded up. With no values the time is 0.
    EXPECT_EQ(TransferSeconds(1, 2650, 0), 1u);
    EXPECT_EQ(TransferSeconds(1, 2651, 0), 2u);
    EXPECT_EQ(TransferSeconds(0, 1000, 3000), 0u);
    // The product that wrapped in 32 bits to a few values saturates at the largest count.
    EXPECT_EQ(TransferSeconds(65536, 65536, 0), (kMaxCount + 2649ull) / 2650);
    // Here the sum of the two spans overflows 32 bits as well, before it is multiplied, and must
    // still end at the same limit.
    EXPECT_EQ(TransferSeconds(kMaxCount, kMaxCount, kMaxCount), (kMaxCount + 2649ull) / 2650);
    EXPECT_EQ(TransferText(4), "transfer of values requires ca. 00m 04s");
    // 125 s are split into 2 × 60 + 5, with both parts padded to two digits.
    EXPECT_EQ(TransferText(125), "transfer of values requires ca. 02m 05s");
}

TEST(SamplingNumbers, TransientSpansFollowEachOtherWithinTheirMaxima)
{
    TransientSpans spans;
    // The first limits put each span at its maximum, and the seconds follow from count / rate. In
    // the calls below, true stands for the span before and false for the one after.
    spans.SetLimits(1000, 3000, 10000.0);
    EXPECT_EQ(spans.Before().GetSamples(), 1000u);
    EXPECT_EQ(spans.After().GetSamples(), 3000u);
    EXPECT_DOUBLE_EQ(spans.Before().GetSeconds(), 0.1);
    EXPECT_DOUBLE_EQ(spans.After().GetSeconds(), 0.3);

    spans.TypeSamples(false, 5000); // above the maximum: back to it
    EXPECT_EQ(spans.After().GetSamples(), 3000u);
    EXPECT_DOUBLE_EQ(spans.After().GetSeconds(), 0.3);
    // 0.05 s × 10000 samples/s = 500 samples, which fits below the maximum of 1000.
    spans.TypeTime(true, 0.05);
    EXPECT_EQ(spans.Before().GetSamples(), 500u);
    spans.TypeTime(true, 5.0); // the first keystroke of "50m" is already too long
    EXPECT_EQ(spans.Before().GetSamples(), 1000u);
    EXPECT_DOUBLE_EQ(spans.Before().GetSeconds(), 0.1);
    spans.TypeTime(true, std::nullopt); // an entry that is no number yet counts as 0
    EXPECT_EQ(spans.Before().GetSamples(), 0u);
    spans.TypeSamples(true, 250);
    EXPECT_DOUBLE_EQ(spans.Before().GetSeconds(), 0.025);

    // An instrument that reported no rate: limits 0, nothing divided.
    for (double rate : {0.0, -1.0, kNaN})
    {
        spans.SetLimits(131071, 131073, rate);
        EXPECT_EQ(spans.Before().GetSeconds(), 0.0);
        spans.TypeTime(false, 0.5);
        EXPECT_EQ(spans.After().GetSamples(), 0u);
        EXPECT_EQ(spans.After().GetSeconds(), 0.0);
    }
}

TEST(SamplingNumbers, ARecordingDurationTooLongAsksForALowerRateOrFallsBackToTheLongest)
{
    RecordingDuration d;
    // 100000 samples at 10000 samples/s last 10 s, and a new duration starts at that maximum.
    d.SetLimits(100000, 10000.0);
    EXPECT_DOUBLE_EQ(d.Span().GetSeconds(), 10.0);
    EXPECT_EQ(d.Span().GetSamples(), 100000u);
    EXPECT_EQ(d.MaximumText(), "(maximum 10.000000000s)");
    // The return value tells whether the duration fits. Only then does the sample count follow: 5
    // s × 10000 = 50000.
    EXPECT_TRUE(d.TypeDuration(5.0));
    EXPECT_EQ(d.Span().GetSamples(), 50000u);
    EXPECT_FALSE(d.TypeDuration(20.0)); // yellow; the count stays
    EXPECT_EQ(d.Span().GetSamples(), 50000u);

    int asked = 0;
    // Yes hands the matter to the caller as a rate request and leaves the 20 s pending, which is
    // why the next Enter asks again. No then cuts the duration to the longest, 10 s.
    EXPECT_EQ(d.EnterDuration(
                  [&]
                  {
                      ++asked;
                      return true;
                  }),
              RecordingDuration::Enter::RateRequest);
    EXPECT_EQ(d.EnterDuration(
                  [&]
                  {
                      ++asked;
                      return false;
                  }),
              RecordingDuration::Enter::Clamped);
    EXPECT_EQ(asked, 2);
    EXPECT_DOUBLE_EQ(d.Span().GetSeconds(), 10.0);
    EXPECT_EQ(d.Span().GetSamples(), 100000u);
    // With nothing too long pending, the question must not be called at all. The callback would
    // raise the counter, so asked staying at 2 proves it.
    EXPECT_EQ(d.EnterDuration([&] { return ++asked > 0; }), RecordingDuration::Enter::Nothing);
    EXPECT_EQ(asked, 2);

    // A new, smaller limit keeps the shorter of the two; a duration of 0 takes the longest.
    d.TypeDuration(4.0);
    // 4 s were 40000 samples. The new limit of 20000 allows only 2 s, so the duration shrinks to
    // that.
    d.SetLimits(20000, 10000.0);
    EXPECT_DOUBLE_EQ(d.Span().GetSeconds(), 2.0);
    EXPECT_EQ(d.Span().GetSamples(), 20000u);
    d.TypeSamples(50000);
    EXPECT_EQ(d.Span().GetSamples(), 20000u);
    d.TypeSamples(5000);
    EXPECT_DOUBLE_EQ(d.Span().GetSeconds(), 0.5);

    d.SetLimits(0, 0.0); // a failed reading: limits 0
    EXPECT_EQ(d.Span().GetSamples(), 0u);
    EXPECT_EQ(d.Span().GetSeconds(), 0.0);
    // With limits of 0 no duration fits, not even a short one.
    EXPECT_FALSE(d.TypeDuration(1.0));
}

TEST(SamplingNumbers, ValueNamesAndTheSampledQuantitiesTheyNeed)
{
    JVWaveformParams params;
    params.m_physicalChannels = {1, 2};
    params.m_linkedChannels = {5};
    // Physical channels come first and linked ones after them, repeated for each quantity: i, u,
    // then p.
    EXPECT_EQ(Joined(ShortNames(SampledValues(params))), "i1,i2,i5,u1,u2,u5,p1,p2,p5");
    const wxArrayString spectrum = Names(SpectrumValues(params));
    // Seven series of three channels each make 21 names. Index 10 is the second entry of the
    // fourth series, so it belongs to channel 2, and index 20 is the last series at linked channel
    // 5.
    ASSERT_EQ(spectrum.size(), 21u);
    EXPECT_EQ(spectrum[0], "HIAM1");
    EXPECT_EQ(spectrum[3], "HIPH1");
    EXPECT_EQ(spectrum[10], "HUPH2");
    EXPECT_EQ(spectrum[20], "HSAM5");

    const auto wave = [](std::vector<JVSpectrumRq> chosen)
    { return Joined(ShortNames(GetWaveRequests(chosen))); };
    EXPECT_EQ(wave({{'P', 'A', 2}, {'I', 'A', 2}}), "i2,u2");
    EXPECT_EQ(wave({{'U', 'P', 1}, {'S', 'A', 1}, {'I', 'A', 3}, {'Q', 'A', 3}}), "u1,i1,i3,u3");
    EXPECT_EQ(wave({}), "");
    // The frequency request HFRQ is put in front of the chosen values, so one choice gives two
    // requests.
    const std::vector<JVSpectrumRq> requests = GetHarmonicRequests({{'U', 'A', 1}});
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].GetName(), "HFRQ");
    EXPECT_EQ(requests[1].GetName(), "HUAM1");

    EXPECT_EQ(MaxAnalysedFrequencyText(50.0f, 40), "maximum analyzed frequency: 2000.00 Hz");
}

TEST(SamplingNumbers, TheChannelChoiceTakesTheSyncChannelWhenItsFrequencyIsKnown)
{
    JVWaveformParams params;
    params.m_physicalChannels = {1, 2, 3};
    params.m_baseFrequencies = {50.0f, 60.0f, 16.7f};
    params.m_syncChannel = 2;
    // selected is an index into the lines, not a channel number: synchronizing on channel 2
    // selects index 1.
    ChannelChoice c = SpectrumChannelChoice(params);
    EXPECT_EQ(c.lines[1], "channel 2 (60.0000 Hz)");
    EXPECT_EQ(c.selected, 1);
    EXPECT_TRUE(c.frequencyKnown);

    // Without a known frequency the sync channel is passed over and the first channel, still at 50
    // Hz, is taken.
    params.m_baseFrequencies[1] = float(kNaN);
    c = SpectrumChannelChoice(params);
    EXPECT_EQ(c.selected, 0);
    EXPECT_TRUE(c.frequencyKnown);
    params.m_baseFrequencies = {float(kNaN)}; // fewer frequencies than channels: unknown ones
    c = SpectrumChannelChoice(params);
    EXPECT_EQ(c.selected, 0);
    EXPECT_FALSE(c.frequencyKnown);

    params.m_physicalChannels.clear();
    // Without channels there is nothing to select, and the index is -1. Callers have to check for
    // that before using it on the lines.
    c = SpectrumChannelChoice(params);
    EXPECT_EQ(c.selected, -1);
    EXPECT_FALSE(c.frequencyKnown);
}

TEST(SamplingNumbers, SpectrumEntriesThatCannotBeWorkedWithAreRefused)
{
    const wxString fundamental = "The fundamental frequency must be above 0 Hz.";
    const wxString band = "The step size must be above 0 Hz and the end above the start frequency.";
    // Sets only the fundamental and leaves the rest at the defaults, so a refusal can come only
    // from that value.
    const auto harmonic = [](std::optional<double> f)
    {
        SpectrumSettings s;
        s.fundamental = f;
        return s;
    };
    // Switches to the frequency band, where start, step and end are what is checked.
    const auto frequency =
        [](std::optional<double> from, std::optional<double> step, std::optional<double> to)
    {
        SpectrumSettings s;
        s.harmonicAnalysis = false;
        s.fromFrequency = from;
        s.stepSize = step;
        s.toFrequency = to;
        return s;
    };
    // An empty refusal means the settings are accepted. The start may be 0 but not negative, and
    // the end must lie above it, so 50 to 50 is refused. 1e-300 is above 0 as a double but becomes
    // 0 as a float, so it is refused like 0.
    const struct
    {
        const char* what;
        SpectrumSettings settings;
        wxString refusal;
    } cases[] = {
        {"50 Hz", harmonic(50.0), ""},
        {"fundamental 0", harmonic(0.0), fundamental},
        {"fundamental negative", harmonic(-50.0), fundamental},
        {"fundamental abc", harmonic(std::nullopt), fundamental},
        {"fundamental NaN", harmonic(kNaN), fundamental},
        {"fundamental too small for a float", harmonic(1e-300), fundamental},
        {"50 to 100 by 1", frequency(50.0, 1.0, 100.0), ""},
        {"from 0", frequency(0.0, 1.0, 100.0), ""},
        {"step 0", frequency(50.0, 0.0, 100.0), band},
        {"step negative", frequency(50.0, -1.0, 100.0), band},
        {"step unreadable", frequency(50.0, std::nullopt, 100.0), band},
        {"from above to", frequency(100.0, 1.0, 50.0), band},
        {"from equal to", frequency(50.0, 1.0, 50.0), band},
        {"from negative", frequency(-10.0, 1.0, 50.0), band},
        {"to unreadable", frequency(50.0, 1.0, std::nullopt), band},
        {"to infinite", frequency(50.0, 1.0, std::numeric_limits<double>::infinity()), band},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckSpectrumSettings(c.settings), c.refusal) << c.what;
}

} // namespace
} // namespace yrk
