// The harmonic analysis over columns in memory and in recording files: its
// lines, amplitudes, phases and powers, the requests it refuses, and the
// recordings it refuses to analyse.
#include "controller/recording/fft/harmonicanalysis.h"

#include "tests/controller/recording/fft/signals.h"
#include "tests/support/vxmsimprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace yrk
{
namespace
{

using test::Current;
using test::Tone;
using test::Voltage;
using test::Wave;

// Samples waves made of known tones, hands them as columns or as a recording to a HarmonicAnalysis
// and compares the computed lists with values worked out from the tones. A test first asks IsOk,
// then sizes its output from GetBinCount and calls Compute once per quantity, component and
// channel. The analysis keeps state between calls: the first phase list fixes the reference angle
// for later ones, so the order of phase requests matters. Requests that cannot be met return -1
// and leave the output alone, while unusable parameters or too few rows turn down the whole
// analysis.
constexpr float Rate = 100000.0f;
constexpr float Fundamental = 50.0f;

// Fills the list with -999 first, so that a line Compute leaves out stands out in the comparison.
// It uses EXPECT because the fatal ASSERT macros work only in functions returning void.
std::vector<float> Values(HarmonicAnalysis& analysis, char quantity, char kind, int32_t channel = 1)
{
    std::vector<float> out(analysis.GetBinCount(), -999.0f);
    EXPECT_EQ(analysis.Compute(JVSpectrumRq(quantity, kind, channel), out), 0)
        << quantity << kind << channel;
    return out;
}

// Relative to the value, 1e-4; values about 0 within 1e-4 of the scale.
void ExpectNear(double got, double want, double scale, const std::string& what)
{
    // The larger of value and scale sets the tolerance: 6.9 V on a scale of 230 V may be off by
    // 0.023, not by 0.00069.
    EXPECT_NEAR(got, want, 1e-4 * std::max(std::fabs(want), scale)) << what;
}

void ExpectPhase(double got, double want, const std::string& what)
{
    // fmod leaves a difference between -360 and 360, and the next line folds it into -180 to 180.
    // So 179.995 against -180 counts as -0.005 degrees and passes. A NaN phase fails, since no
    // comparison with NaN is true.
    double d = std::fmod(got - want, 360.0);
    d = d > 180.0 ? d - 360.0 : (d < -180.0 ? d + 360.0 : d);
    EXPECT_LT(std::fabs(d), 0.01) << what << ": " << got << " for " << want;
}

TEST(HarmonicAnalysis, LinesAndTheirFrequencies)
{
    const auto columns = test::Channel1(Voltage(), Current(), Rate, Fundamental, 4096);
    const struct
    {
        int32_t interharmonics;
        int32_t maxHarmonic;
        unsigned wantedFirst;
        unsigned count;
        float firstFrequency;
        float spacing;
    } cases[] = {
        {0, 40, 0, 41, 0.0f, 50.0f},     // 0, 50, ..., 2000 Hz
        {1, 40, 0, 82, 0.0f, 25.0f},     // 0, 25, ..., 2025 Hz
        {0, 40, 100, 1, 2000.0f, 50.0f}, // a first line past the end: the last alone
        {0, 40, 40, 1, 2000.0f, 50.0f},  {1, 40, 5, 77, 125.0f, 25.0f},
        {0, 0, 0, 1, 0.0f, 50.0f},       {9, 3, 0, 40, 0.0f, 5.0f},
    };
    for (const auto& c : cases)
    {
        HarmonicAnalysis analysis(
            4096, columns, test::Params(Rate, Fundamental, c.maxHarmonic, c.interharmonics, {}),
            c.wantedFirst);
        // Ten periods take 20000 samples. This case leaves the loop before any list is requested,
        // as a refused analysis has none to give.
        if (c.interharmonics == 9)
        {
            // 10 periods of 50 Hz do not fit 4096 rows at 100 kHz.
            EXPECT_FALSE(analysis.IsOk());
            continue;
        }
        ASSERT_TRUE(analysis.IsOk()) << analysis.GetRefusal();
        ASSERT_EQ(analysis.GetBinCount(), c.count);
        const std::vector<float> f = Values(analysis, 'F', 'F');
        for (unsigned k = 0; k < c.count; ++k)
        {
            // The expected frequencies are small whole numbers that a float holds exactly, so
            // equality is required.
            ASSERT_EQ(f[k], c.firstFrequency + c.spacing * k) << k;
        }
        // U with component F gives the frequency axis too.
        EXPECT_EQ(Values(analysis, 'U', 'F'), f);
    }
}

TEST(HarmonicAnalysis, AmplitudesPowersAndTheConstantComponent)
{
    // One interharmonic: the harmonics are every second line, the third at 6.
    for (const int32_t ih : {0, 1})
    {
        // One period needs 2020 rows and two periods need 4020, including the interpolator's 20.
        // Both row counts lead to a transform of 4096 points, 3000 being rounded up to the next
        // power of two.
        const uint32_t rows = ih == 0 ? 3000 : 4096;
        const auto columns = test::Channel1(Voltage(), Current(), Rate, Fundamental, rows);
        HarmonicAnalysis analysis(rows, columns, test::Params(Rate, Fundamental, 40, ih, {}), 0);
        ASSERT_TRUE(analysis.IsOk()) << analysis.GetRefusal();
        EXPECT_EQ(analysis.GetSize(), 4096);
        // The line number of the fundamental; harmonic n is then line n x h.
        const unsigned h = static_cast<unsigned>(ih) + 1;
        const std::vector<float> u = Values(analysis, 'U', 'A');
        const std::vector<float> i = Values(analysis, 'I', 'A');
        const std::vector<float> p = Values(analysis, 'P', 'A');
        const std::vector<float> q = Values(analysis, 'Q', 'A');
        const std::vector<float> s = Values(analysis, 'S', 'A');
        const std::string ctx = "interharmonics " + std::to_string(ih);
        // Line 0: the mean divided by sqrt(2); its powers the products of means.
        ExpectNear(u[0], 2.0 / std::sqrt(2.0), 230.0, ctx + " U0");
        ExpectNear(i[0], 0.1 / std::sqrt(2.0), 5.0, ctx + " I0");
        // Means of 2 V and 0.1 A give 0.2, while the product of the two listed amplitudes would be
        // half of that, as each was divided by sqrt(2).
        ExpectNear(p[0], 0.2, 1150.0, ctx + " P0");
        ExpectNear(s[0], 0.2, 1150.0, ctx + " S0");
        EXPECT_EQ(q[0], 0.0f);
        ExpectNear(u[h], 230.0, 230.0, ctx + " U1");
        ExpectNear(u[3 * h], 6.9, 230.0, ctx + " U3");
        ExpectNear(i[h], 5.0, 5.0, ctx + " I1");
        ExpectNear(i[5 * h], 1.0, 5.0, ctx + " I5");
        // The voltage fundamental stands at 20 degrees and the current's at -10, so they are 30
        // degrees apart: P is 1150 x 0.866, or about 996, and Q is 575.
        const double cos30 = std::cos(30.0 * M_PI / 180.0);
        ExpectNear(p[h], 1150.0 * cos30, 1150.0, ctx + " P1");
        ExpectNear(q[h], 1150.0 * 0.5, 1150.0, ctx + " Q1");
        ExpectNear(s[h], 1150.0, 1150.0, ctx + " S1");
        for (unsigned k = 1; k < analysis.GetBinCount(); ++k)
        {
            // Only the lines that carry a tone in either wave are skipped; the rest must be empty,
            // including the interharmonics lying between them.
            if (k != h && k != 3 * h && k != 5 * h)
            {
                ExpectNear(u[k], 0.0, 230.0, ctx + " U line " + std::to_string(k));
                ExpectNear(s[k], 0.0, 1150.0, ctx + " S line " + std::to_string(k));
            }
        }
        // U's third harmonic meets no current: no power there.
        ExpectNear(p[3 * h], 0.0, 1150.0, ctx + " P3");
    }
}

TEST(HarmonicAnalysis, InPhaseVoltageAndCurrent)
{
    // A wave is its mean followed by tones of order, RMS value and phase in degrees. With both
    // phases equal, all the apparent power is active: P = S = 230 x 1 and Q = 0.
    const Wave u{0.0, {{1, 230.0, 0.0}}};
    const Wave i{0.0, {{1, 1.0, 0.0}}};
    const auto columns = test::Channel1(u, i, Rate, Fundamental, 3000);
    HarmonicAnalysis analysis(3000, columns, test::Params(Rate, Fundamental, 40, 0, {}), 0);
    ASSERT_TRUE(analysis.IsOk());
    // The step is 2000 / 4096 = 0.488 samples, so the last tap reads index floor(20 + 2000 -
    // 0.488) = 2019. Rows behind it are not fetched, although the columns hold 3000.
    EXPECT_EQ(analysis.GetRowsRead(), 2020u) << "samples 1 to 2019: the period 10 .. 2009 and taps";
    EXPECT_NEAR(Values(analysis, 'P', 'A')[1], 230.0, 0.01);
    EXPECT_NEAR(Values(analysis, 'S', 'A')[1], 230.0, 0.01);
    EXPECT_NEAR(Values(analysis, 'Q', 'A')[1], 0.0, 0.01);
}

TEST(HarmonicAnalysis, PhasesAreRelativeToTheFirstPhaseRequested)
{
    const auto columns = test::Channel1(Voltage(), Current(), Rate, Fundamental, 3000);
    const JVWaveformParams params = test::Params(Rate, Fundamental, 40, 0, {});
    {
        // Each block builds its own analysis, because a reference once set stays with the object
        // and would decide the other block's results.
        HarmonicAnalysis analysis(3000, columns, params, 0);
        const std::vector<float> u = Values(analysis, 'U', 'P');
        EXPECT_TRUE(std::isnan(u[0]));
        ExpectPhase(u[1], 0.0, "U1 is the reference");
        // Referring to U1 at 20 degrees amounts to a shift in time, which turns harmonic k by k x
        // 20 degrees. U3 goes from -40 to -100, and I5 from 70 to -30.
        ExpectPhase(u[3], -40.0 - 3 * 20.0, "U3");
        const std::vector<float> i = Values(analysis, 'I', 'P');
        EXPECT_TRUE(std::isnan(i[0]));
        ExpectPhase(i[1], -30.0, "I1 behind U1");
        ExpectPhase(i[5], 70.0 - 5 * 20.0, "I5");
        // A repeated request must not take its reference from the phases already turned, nor turn
        // them a second time.
        ExpectPhase(Values(analysis, 'U', 'P')[1], 0.0, "asked again");
    }
    {
        HarmonicAnalysis analysis(3000, columns, params, 0);
        // Now I1 at -10 degrees is the reference, so the voltage's fundamental moves from 20 to 30
        // degrees and its third harmonic from -40 to -10.
        ExpectPhase(Values(analysis, 'I', 'P')[1], 0.0, "I1 first");
        ExpectPhase(Values(analysis, 'U', 'P')[1], 30.0, "then U1");
        ExpectPhase(Values(analysis, 'U', 'P')[3], -40.0 - 3 * -10.0, "then U3");
    }
}

TEST(HarmonicAnalysis, WithInterharmonicsTheReferenceIsTheFundamental)
{
    // Line 1 of two periods is the 25 Hz interharmonic: here a small one of
    // its own phase, elsewhere mostly noise. Referring to it would turn every
    // phase by an arbitrary angle.
    Wave u = Voltage();
    // Order 0.5 of 50 Hz is the 25 Hz line, with an RMS value of 0.4 and a phase of its own.
    u.tones.push_back(Tone{0.5, 0.4, 77.0});
    const auto columns = test::Channel1(u, Current(), Rate, Fundamental, 4096);
    HarmonicAnalysis analysis(4096, columns, test::Params(Rate, Fundamental, 40, 1, {}), 0);
    ASSERT_TRUE(analysis.IsOk());
    const std::vector<float> up = Values(analysis, 'U', 'P');
    ExpectPhase(up[2], 0.0, "the fundamental");
    ExpectPhase(up[6], -40.0 - 3 * 20.0, "the third harmonic");
    ExpectPhase(up[1], 77.0 - 0.5 * 20.0, "the interharmonic turns by half the angle");
    ExpectPhase(Values(analysis, 'I', 'P')[2], -30.0, "I's fundamental");
    EXPECT_NEAR(Values(analysis, 'U', 'A')[1], 0.4, 1e-4);
}

TEST(PhaseReference, AReferenceOfZeroIsKept)
{
    // The argument is the number of interharmonics. With 0, the fundamental is element 1 of the
    // list.
    PhaseReference reference(0);
    // Cosine phases: a fundamental at -90 degrees is a sine at 0, so r = 0.
    std::vector<float> first = {NAN, -90.0f, 10.0f};
    reference.Apply(first);
    // IsSet has to be tracked apart from the angle, since 0 degrees is a valid reference and
    // cannot also mean that there is none.
    ASSERT_TRUE(reference.IsSet());
    EXPECT_EQ(reference.Get(), 0.0f);
    EXPECT_FLOAT_EQ(first[1], 0.0f);
    // Nothing is turned at a reference of 0, but the change from cosine to sine phases still adds
    // 90 degrees: 10 becomes 100.
    EXPECT_FLOAT_EQ(first[2], 100.0f);
    // The next list keeps that reference instead of taking its own.
    std::vector<float> second = {NAN, -60.0f, 100.0f};
    reference.Apply(second);
    EXPECT_EQ(reference.Get(), 0.0f);
    // -60 + 90 = 30. Had the list set a reference of its own, this would be 0.
    EXPECT_FLOAT_EQ(second[1], 30.0f);
    // 100 + 90 = 190 is wrapped back into the range of -180 to 180.
    EXPECT_FLOAT_EQ(second[2], -170.0f);
    EXPECT_TRUE(std::isnan(second[0]));

    // With one interharmonic the fundamental is line 2, and line k turns by
    // k / 2 of its angle.
    PhaseReference halves(1);
    std::vector<float> lines = {NAN, 0.0f, -30.0f, 50.0f};
    halves.Apply(lines);
    EXPECT_FLOAT_EQ(halves.Get(), 60.0f);
    EXPECT_FLOAT_EQ(lines[1], 60.0f);
    EXPECT_FLOAT_EQ(lines[2], 0.0f);
    EXPECT_FLOAT_EQ(lines[3], 50.0f);
    // A list without its fundamental sets none.
    PhaseReference none(1);
    std::vector<float> short_ = {NAN, 10.0f};
    // The fundamental would be element 2, which this list does not have. The phases are still
    // converted to sine phases, 10 to 100, but no reference may be recorded for later lists.
    none.Apply(short_);
    EXPECT_FALSE(none.IsSet());
    EXPECT_FLOAT_EQ(short_[1], 100.0f);
}

TEST(HarmonicAnalysis, FromAFirstLineAboveZeroEveryLineIsAnAcLine)
{
    // A frequency analysis in 10 Hz steps from 30 Hz: 50 Hz is line 2.
    const auto columns = test::Channel1(Voltage(), Current(), Rate, Fundamental, 10100);
    HarmonicAnalysis analysis(10100, columns, test::Params(Rate, 10.0f, 100, 0, {}), 3);
    ASSERT_TRUE(analysis.IsOk()) << analysis.GetRefusal();
    ASSERT_EQ(analysis.GetBinCount(), 98u);
    const std::vector<float> u = Values(analysis, 'U', 'A');
    ExpectNear(u[2], 230.0, 230.0, "U at 50 Hz");
    ExpectNear(u[0], 0.0, 230.0, "U at 30 Hz");
    ExpectNear(u[12], 6.9, 230.0, "U at 150 Hz");
    const std::vector<float> up = Values(analysis, 'U', 'P');
    const std::vector<float> ip = Values(analysis, 'I', 'P');
    // A missing phase and undoubled powers belong to the constant component, not to whatever comes
    // first in the list. The first element here is an ordinary line.
    EXPECT_TRUE(std::isfinite(up[0])) << "line 0 is 30 Hz and has a phase";
    // With a first line above zero no reference is taken: voltage and current keep their own
    // angles of 20 and -10 degrees, and the 150 Hz line stays at -40.
    ExpectPhase(up[2], 20.0, "sine phase at the window's start");
    ExpectPhase(ip[2], -10.0, "the same, unreferenced");
    ExpectPhase(up[12], -40.0, "U at 150 Hz");
    ExpectNear(Values(analysis, 'P', 'A')[2], 1150.0 * std::cos(M_PI / 6), 1150.0, "P doubled");
    ExpectNear(Values(analysis, 'Q', 'A')[2], 575.0, 1150.0, "Q doubled");
    ExpectNear(Values(analysis, 'S', 'A')[2], 1150.0, 1150.0, "S the product of RMS values");
    const std::vector<float> f = Values(analysis, 'F', 'F');
    EXPECT_EQ(f[0], 30.0f);
    EXPECT_EQ(f[97], 1000.0f);
}

TEST(HarmonicAnalysis, UnusableRequestsGiveMinusOneAndLeaveTheOutput)
{
    const auto columns = test::Channel1(Voltage(), Current(), Rate, Fundamental, 3000);
    HarmonicAnalysis analysis(3000, columns, test::Params(Rate, Fundamental, 40, 0, {}), 0);
    ASSERT_TRUE(analysis.IsOk());
    // The reason is a fragment of the text CheckRequest returns. A lower-case quantity is refused,
    // although columns are found in either case, and powers name the first column they miss.
    const struct
    {
        JVSpectrumRq rq;
        const char* reason;
    } cases[] = {
        {JVSpectrumRq('P', 'P', 1), "phase"},
        {JVSpectrumRq('Q', 'P', 1), "phase"},
        {JVSpectrumRq('S', 'P', 1), "phase"},
        {JVSpectrumRq('F', 'P', 1), "phase"},
        {JVSpectrumRq('F', 'A', 1), "amplitude of the frequency axis"},
        {JVSpectrumRq('X', 'A', 1), "unknown quantity"},
        {JVSpectrumRq('u', 'A', 1), "unknown quantity"},
        {JVSpectrumRq('U', 'X', 1), "unknown component"},
        {JVSpectrumRq('U', 'A', 2), "no column u2"},
        {JVSpectrumRq('I', 'P', 2), "no column i2"},
        {JVSpectrumRq('S', 'A', 2), "no column u2"},
    };
    for (const auto& c : cases)
    {
        // 41 elements are exactly what the analysis delivers, so the -1 can only come from the
        // request itself. The sevens show that nothing was stored before the refusal.
        std::vector<float> out(41, 7.0f);
        EXPECT_EQ(analysis.Compute(c.rq, out), -1) << c.rq.GetName();
        EXPECT_EQ(out, std::vector<float>(41, 7.0f)) << c.rq.GetName();
        EXPECT_NE(analysis.CheckRequest(c.rq).Find(c.reason), wxNOT_FOUND)
            << c.rq.GetName() << ": " << analysis.CheckRequest(c.rq);
    }
    for (const JVSpectrumRq& rq : test::AllRequests())
    {
        EXPECT_TRUE(analysis.CheckRequest(rq).empty()) << rq.GetName();
    }
    // One element short of the 41 lines: a valid request is refused as well when its output cannot
    // hold the list.
    std::vector<float> tooShort(40);
    EXPECT_EQ(analysis.Compute(JVSpectrumRq('F', 'F', 1), tooShort), -1);
}

TEST(HarmonicAnalysis, FindsColumnsWhateverTheirCaseAndChannelOrder)
{
    // Sampling columns are named "u" and "i"; the requests ask for "U" and
    // "I". Channel 2 comes first, and a column of upper-case name is found too.
    const Wave u2{0.0, {{1, 100.0, 0.0}}};
    const Wave i2{0.0, {{1, 2.0, 0.0}}};
    // The lists of names and samples run in parallel. With channel 2 in front, a lookup that
    // ignored the channel would return 100 V where 230 V is expected.
    const auto columns = MemorySampleColumns::FromColumns(
        {JVSamplingRq('u', 2, 0, 2999), JVSamplingRq('i', 2, 0, 2999),
         JVSamplingRq('u', 1, 0, 2999), JVSamplingRq('I', 1, 0, 2999)},
        {test::Samples(u2, Rate, Fundamental, 3000), test::Samples(i2, Rate, Fundamental, 3000),
         test::Samples(Voltage(), Rate, Fundamental, 3000),
         test::Samples(Current(), Rate, Fundamental, 3000)});
    HarmonicAnalysis analysis(3000, columns, test::Params(Rate, Fundamental, 40, 0, {}), 0);
    ASSERT_TRUE(analysis.IsOk());
    EXPECT_NEAR(Values(analysis, 'U', 'A', 1)[1], 230.0, 0.01);
    EXPECT_NEAR(Values(analysis, 'I', 'A', 1)[1], 5.0, 1e-4);
    EXPECT_NEAR(Values(analysis, 'U', 'A', 2)[1], 100.0, 0.01);
    // 100 V x 2 A. The power needs both columns of one channel, so this fails if either is taken
    // from channel 1.
    EXPECT_NEAR(Values(analysis, 'S', 'A', 2)[1], 200.0, 0.02);
    // -1 means that there is no such column, either because the channel is missing or because the
    // quantity was not sampled.
    EXPECT_EQ(columns.FindColumn('U', 3), -1);
    EXPECT_EQ(columns.FindColumn('P', 1), -1);
}

TEST(HarmonicAnalysis, LinesBeyondTheTransformHaveNoValue)
{
    // 3000 rows give 4096 points: bins up to 2048 x 50 Hz. 2100 harmonics ask
    // for 52 lines more.
    const auto columns = test::Channel1(Voltage(), Current(), Rate, Fundamental, 3000);
    HarmonicAnalysis analysis(3000, columns, test::Params(Rate, Fundamental, 2100, 0, {}), 0);
    ASSERT_TRUE(analysis.IsOk());
    const std::vector<float> u = Values(analysis, 'U', 'A');
    const std::vector<float> p = Values(analysis, 'P', 'A');
    const std::vector<float> phase = Values(analysis, 'I', 'P');
    EXPECT_EQ(analysis.GetUnreachableBins(), 52u);
    for (unsigned k = 0; k < 2101; ++k)
    {
        ASSERT_EQ(std::isnan(u[k]), k > 2048) << k;
        ASSERT_EQ(std::isnan(p[k]), k > 2048) << k;
        ASSERT_EQ(std::isnan(phase[k]), k == 0 || k > 2048) << k;
    }
    EXPECT_NEAR(u[1], 230.0, 0.01);
    // The frequency axis is complete even where the spectrum has no value, because 2100 x 50 Hz
    // follows from the parameters alone.
    EXPECT_EQ(Values(analysis, 'F', 'F')[2100], 105000.0f);
}

TEST(HarmonicAnalysis, RefusesWhatItCannotAnalyse)
{
    using Change = std::function<void(JVWaveformParams&)>;
    // Each case takes a request that would be accepted and spoils one thing, through the change to
    // the parameters or through the row count. The reason must then name that thing.
    const struct
    {
        const char* what;
        Change change;
        uint32_t rows;
        const char* reason;
    } cases[] = {
        {"rate 0", [](JVWaveformParams& p) { p.m_recordRate = 0.0f; }, 3000, "recordrate"},
        {"rate < 0", [](JVWaveformParams& p) { p.m_recordRate = -1e5f; }, 3000, "recordrate"},
        {"rate NaN", [](JVWaveformParams& p) { p.m_recordRate = NAN; }, 3000, "recordrate"},
        {"rate inf", [](JVWaveformParams& p) { p.m_recordRate = INFINITY; }, 3000, "recordrate"},
        {"fundamental 0", [](JVWaveformParams& p) { p.m_fundamentalFrequency = 0.0f; }, 3000,
         "fundamentalfrequency"},
        {"fundamental NaN", [](JVWaveformParams& p) { p.m_fundamentalFrequency = NAN; }, 3000,
         "fundamentalfrequency"},
        {"fundamental < 0", [](JVWaveformParams& p) { p.m_fundamentalFrequency = -50.0f; }, 3000,
         "fundamentalfrequency"},
        {"harmonics < 0", [](JVWaveformParams& p) { p.m_maximumHarmonic = -1; }, 3000,
         "maximumharmonic"},
        {"interharmonics < 0", [](JVWaveformParams& p) { p.m_numberOfInterharmonics = -1; }, 3000,
         "numberofinterharmonics"},
        {"channel < 0",
         [](JVWaveformParams& p) { p.m_spectrumRequests.push_back(JVSpectrumRq('U', 'A', -1)); },
         3000, "channel -1"},
        {"too many lines",
         [](JVWaveformParams& p)
         {
             // Each number is possible by itself, but together they ask for (2^20 + 1) x 1025
             // lines, more than a thousand million.
             p.m_maximumHarmonic = 1 << 20;
             p.m_numberOfInterharmonics = 1 << 10;
         },
         3000, "spectral lines"},
        {"one row too few", [](JVWaveformParams&) {}, 2019, "2020"},
        {"no window", [](JVWaveformParams& p) { p.m_fundamentalFrequency = 1e-38f; }, 3000,
         "window"},
        {"more rows than the columns hold", [](JVWaveformParams&) {}, 3001, "3000 rows"},
    };
    const auto columns = test::Channel1(Voltage(), Current(), Rate, Fundamental, 3000);
    for (const auto& c : cases)
    {
        // Built anew for each case, so that one case's change does not carry over into the next.
        JVWaveformParams params = test::Params(Rate, Fundamental, 40, 0, test::AllRequests());
        c.change(params);
        HarmonicAnalysis analysis(c.rows, columns, params, 0);
        EXPECT_FALSE(analysis.IsOk()) << c.what;
        EXPECT_NE(analysis.GetRefusal().Find(c.reason), wxNOT_FOUND)
            << c.what << ": " << analysis.GetRefusal();
        // 64 elements would hold the 41 lines, so the failure comes from the refused analysis.
        // Even the frequency axis, which needs no samples, is not delivered.
        std::vector<float> out(64, 1.0f);
        EXPECT_EQ(analysis.Compute(JVSpectrumRq('F', 'F', 1), out), -1) << c.what;
    }
    // The F request of a frequency axis carries no channel that matters.
    HarmonicAnalysis fine(2020, columns,
                          test::Params(Rate, Fundamental, 40, 0, {JVSpectrumRq('F', 'F', -1)}), 0);
    // 2020 rows are the exact minimum for one period, the counterpart to the 2019 refused above.
    EXPECT_TRUE(fine.IsOk()) << fine.GetRefusal();
}

TEST(HarmonicAnalysis, ReadsARecordingInBlocksOfRows)
{
    // The destructor removes the folder even when an ASSERT leaves the test early. Declared first,
    // it is destroyed last, after the recordings that use the file.
    struct Folder
    {
        std::string path = test::MakeTempDir("harmonic");
        ~Folder() { std::filesystem::remove_all(path); }
    } folder;
    const std::string path = folder.path + "/samples.jvs";
    // Five columns of 9000 rows: 252000 bytes, several blocks of rows.
    const uint32_t rows = 9000;
    const std::vector<JVSamplingRq> sampling = {
        JVSamplingRq('u', 1, 0, rows - 1), JVSamplingRq('i', 1, 0, rows - 1),
        JVSamplingRq('u', 2, 0, rows - 1), JVSamplingRq('i', 2, 0, rows - 1),
        JVSamplingRq('p', 1, 0, rows - 1)};
    std::vector<std::vector<float>> values;
    for (size_t c = 0; c < sampling.size(); ++c)
    {
        // Column c gets an RMS value of 10 x (c + 1) and its own phase, so a mix-up of columns
        // shows. At 20 Hz one period is 5000 samples long.
        values.push_back(
            test::Samples(Wave{0.0, {{1, 10.0 * (c + 1), 5.0 * c}}}, Rate, 20.0f, rows));
    }
    {
        auto* header = new JVWaveRecordHeader(sampling);
        // The parameters are stored in the header and come back with the file: the analysis
        // further down is given only the recording.
        header->SetWaveformParams(test::Params(Rate, 20.0f, 40, 0, test::AllRequests(2)));
        JVRec rec(JVREC_SAMPLING, header);
        ASSERT_TRUE(rec.Create(path));
        std::vector<std::vector<uint8_t>> columns;
        for (const auto& v : values)
        {
            std::vector<uint8_t> bytes(4 * v.size());
            for (size_t k = 0; k < v.size(); ++k)
            {
                uint32_t bits = 0;
                // The float's bits are copied into an integer and then written in little-endian
                // order, so the bytes do not depend on the machine's own order.
                std::memcpy(&bits, &v[k], 4);
                PutU32LE(&bytes[4 * k], bits);
            }
            columns.push_back(bytes);
        }
        ASSERT_TRUE(rec.AppendColumns(0, columns));
        // The file must be complete before the second JVRec loads it; the writing one also goes
        // out of scope first.
        ASSERT_TRUE(rec.Flush());
    }
    JVRec rec;
    ASSERT_TRUE(rec.LoadFile(path));
    RecSampleColumns reader(rec);
    ASSERT_TRUE(reader.IsOk());
    EXPECT_EQ(reader.GetNumRows(), rows);
    EXPECT_EQ(reader.FindColumn('I', 2), 3);
    EXPECT_EQ(reader.FindColumn('p', 1), 4);
    EXPECT_EQ(reader.FindColumn('U', 3), -1);
    std::vector<float> column(rows);
    for (int c = 0; c < 5; ++c)
    {
        ASSERT_TRUE(reader.ReadColumn(c, rows, column.data()));
        // The floats pass through the file as raw bits, so they must come back equal, across the
        // borders of the blocks too.
        ASSERT_EQ(column, values[c]) << c;
    }
    // There are columns 0 to 4 and 9000 rows. A request beyond either is refused as a whole,
    // without reading the part that exists.
    EXPECT_FALSE(reader.ReadColumn(5, rows, column.data()));
    EXPECT_FALSE(reader.ReadColumn(0, rows + 1, column.data()));

    HarmonicAnalysis analysis(rows, rec, 0);
    ASSERT_TRUE(analysis.IsOk()) << analysis.GetRefusal();
    // Current of channel 2 is column 3, whose RMS value is 10 x 4 = 40.
    EXPECT_NEAR(Values(analysis, 'I', 'A', 2)[1], 40.0, 1e-3);
    // The file shrinks under the analysis: what cannot be read is no spectrum.
    std::filesystem::resize_file(path, JVRec::HeaderSize + 28 * 5000);
    std::vector<float> out(analysis.GetBinCount(), 3.0f);
    EXPECT_EQ(analysis.Compute(JVSpectrumRq('U', 'A', 2), out), -1);
    // The output stays as it was, just as for a request that is refused outright.
    EXPECT_EQ(out[1], 3.0f);

    // A recording of continuous values has nothing to analyse.
    JVRec normal(JVREC_NORMAL, new JVRecordHeader());
    HarmonicAnalysis none(100, normal, 0);
    EXPECT_FALSE(none.IsOk());
    EXPECT_NE(none.GetRefusal().Find("sampling"), wxNOT_FOUND);
}

} // namespace
} // namespace yrk
