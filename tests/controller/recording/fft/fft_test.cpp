// The FFT module: the Kaiser-sinc table against a computation of its own,
// the interpolator's points and reads, the transform's bins and the helpers.
#include "controller/recording/fft/fft.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace yrk::fft
{
namespace
{

// Checks each layer of the FFT module against a reference the test works out itself. Table rows
// are compared with a long double formula, resampled points with the sine they were taken from,
// and spectra with a direct DFT or with known sines. A Resampler picks a table row for each output
// point, and a RealFFT given a Resampler first maps a span of samples onto its N points.
// Magnitudes, Phases and CopyBins then read the resulting bins. Tables and plans are shared across
// objects, so the plan counts depend on what ran earlier in the process.
constexpr double Pi = 3.14159265358979323846;

// I0 by its power series, in long double: no library Bessel function.
long double BesselI0(long double x)
{
    // Term k is the previous term times q / k², so no factorial is formed that could overflow. For
    // x = 0 the first new term is 0 and the loop ends at once with I0 = 1.
    long double sum = 1.0L;
    long double term = 1.0L;
    const long double q = x * x / 4.0L;
    for (int k = 1; k < 500; ++k)
    {
        term *= q / (static_cast<long double>(k) * k);
        sum += term;
        // The terms are positive and may grow first: x = 12.27 gives q of about 37.6, so they rise
        // up to k = 6 and fall after that. Comparing with the sum stops the loop only once a term
        // no longer matters.
        if (term < sum * 1e-21L)
        {
            break;
        }
    }
    return sum;
}

// Tap j of row k (0 < k < P) as the table's definition gives it.
double ExpectedTap(int P, int a, double beta, int k, int j)
{
    // L is the window's length counted in phase steps and n is the tap's place in it, so t equals
    // x / a and stays inside (-1, 1). With P = 3, a = 2, k = 1, j = 1: n = 5, L = 12, t = -1/6 and
    // x = -1/3.
    const long double L = 2.0L * a * P;
    const long double n = static_cast<long double>(j + 1) * P - k;
    const long double t = 2.0L * n / L - 1.0L;
    const long double window = BesselI0(beta * std::sqrt(1.0L - t * t)) / BesselI0(beta);
    const long double x = j + 1 - a - static_cast<long double>(k) / P;
    // k strictly between 0 and P keeps x off the whole numbers; at k = 0 and j = a - 1 this would
    // be 0 / 0.
    const long double sinc = std::sin(static_cast<long double>(Pi) * x) / (Pi * x);
    return static_cast<double>(sinc * window);
}

TEST(KaiserSincTable, HasOneRowPerPhaseAndTheUnitRowsAtItsEnds)
{
    const std::vector<float> table = MakeKaiserSincTable(4096, 10, 120.0);
    // 4097 rows of 20 taps: one row more than there are phases, so that a fraction rounded up to a
    // whole sample still has a row.
    ASSERT_EQ(table.size(), 81940u);
    for (int j = 0; j < 20; ++j)
    {
        // On a whole sample the sinc is 1 at one tap and 0 at the others. That tap is number a - 1
        // = 9 in row 0 and one further in the last row, which stands for the next sample.
        EXPECT_EQ(table[j], j == 9 ? 1.0f : 0.0f) << "row 0, tap " << j;
        EXPECT_EQ(table[4096 * 20 + j], j == 10 ? 1.0f : 0.0f) << "row 4096, tap " << j;
    }
    // Each call falls into another branch of the beta formula: above 50 dB it is 0.1102 x (120 -
    // 8.7) = 12.26526, between 21 and 50 dB it uses 40 - 21 = 19, and below 21 dB the window is
    // flat.
    EXPECT_NEAR(KaiserBeta(120.0), 12.26526, 1e-5);
    EXPECT_NEAR(KaiserBeta(40.0), 0.5842 * std::pow(19.0, 0.4) + 0.07886 * 19.0, 1e-12);
    EXPECT_EQ(KaiserBeta(20.0), 0.0);
}

TEST(KaiserSincTable, EveryRowMatchesAnIndependentComputation)
{
    // The analysis's own parameters, one from the middle band of the beta
    // formula, and phase counts that are no power of two.
    const struct
    {
        int phases;
        int halfWidth;
        double attenuation;
    } sets[] = {{4096, 10, 120.0}, {100, 4, 40.0}, {3, 2, 60.0}, {7, 1, 10.0}};
    for (const auto& s : sets)
    {
        const std::vector<float> table = MakeKaiserSincTable(s.phases, s.halfWidth, s.attenuation);
        const int taps = 2 * s.halfWidth;
        ASSERT_EQ(table.size(), static_cast<size_t>(s.phases + 1) * taps);
        const double beta = KaiserBeta(s.attenuation);
        double worst = 0.0;
        // The two end rows are left out because ExpectedTap is undefined there; their exact values
        // have a test of their own.
        for (int k = 1; k < s.phases; ++k)
        {
            for (int j = 0; j < taps; ++j)
            {
                const double want = ExpectedTap(s.phases, s.halfWidth, beta, k, j);
                worst = std::max(worst, std::fabs(table[k * taps + j] - want));
            }
        }
        // Single-precision window and product: within two float steps of 1.
        EXPECT_LT(worst, 2.5e-7) << s.phases << " phases, half width " << s.halfWidth;
    }
}

TEST(KaiserSincTable, IsSharedAndRefusesSizesWithoutTable)
{
    const Resampler a(4096, 10, 120.0);
    const Resampler b(4096, 10, 120.0);
    const Resampler c(64, 10, 120.0);
    // Equal addresses prove that both resamplers use one table in memory, not two tables with
    // equal contents. Another phase count must lead to another table.
    EXPECT_EQ(&a.GetTable(), &b.GetTable());
    EXPECT_NE(&a.GetTable(), &c.GetTable());
    EXPECT_EQ(a.GetTaps(), 20);
    // The last pair is positive but asks for (2^30 + 1) x 20 taps, about 21 thousand million
    // floats, so the size itself has to be refused before memory is requested.
    for (const auto& [phases, halfWidth] : {std::pair{0, 10}, {4096, 0}, {-1, 3}, {1 << 30, 10}})
    {
        try
        {
            MakeKaiserSincTable(phases, halfWidth, 120.0);
            ADD_FAILURE() << phases << " phases, half width " << halfWidth;
        }
        catch (const FFTError& e)
        {
            EXPECT_TRUE(e.IsSet());
            EXPECT_EQ(e.GetStatus(), StatusSize);
            EXPECT_STRNE(e.GetStatusText(), "");
        }
    }
}

TEST(Resampler, StepOneReproducesTheSamplesFromTheHalfWidthOn)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    // 128 points and the 20 taps around them: the last point sits at index 137 and its taps reach
    // up to 147.
    std::vector<float> in(148);
    for (float& x : in)
    {
        x = value(random);
    }
    // A step of one sample puts each point on a whole sample, where the unit row applies. Its taps
    // are exactly 1 and 0, which is why the results are compared for equality and not within a
    // tolerance.
    const Resampler resampler(4096, 10, 120.0);
    // Span = output count, as a ratio and as the input count (f < 0).
    for (const auto& [count, c, f] : {std::tuple{0, 128.0, 1.0}, {128, 0.0, -1.0}, {0, 256.0, 2.0}})
    {
        std::vector<float> out(128);
        ASSERT_EQ(resampler.Interpolate(in.data(), count, c, out.data(), 128, f, 148), 0);
        for (int m = 0; m < 128; ++m)
        {
            ASSERT_EQ(out[m], in[10 + m]) << m;
        }
    }
}

// Floats that end right before a page the process may not read: a read
// past the last one ends the test program.
class GuardedSamples
{
public:
    // Rounds the bytes up to whole pages, adds one page for the guard and places the data against
    // the guard instead of at the mapping's start. With 4096-byte pages, 100 floats give a mapping
    // of 8192 bytes, a guard at offset 4096 and data from offset 3696. The byte count is a
    // multiple of four, so the pointer stays aligned for float.
    explicit GuardedSamples(size_t count) : m_page(static_cast<size_t>(::sysconf(_SC_PAGESIZE)))
    {
        const size_t bytes = count * sizeof(float);
        m_size = (bytes + m_page - 1) / m_page * m_page + m_page;
        m_base =
            ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        char* guard = static_cast<char*>(m_base) + m_size - m_page;
        ::mprotect(guard, m_page, PROT_NONE);
        m_data = reinterpret_cast<float*>(guard - bytes);
    }
    // m_size includes the guard page, so this one call releases both parts; pointers from Data()
    // end with the object.
    ~GuardedSamples() { ::munmap(m_base, m_size); }
    float* Data() { return m_data; }

private:
    size_t m_page;
    size_t m_size = 0;
    void* m_base = nullptr;
    float* m_data = nullptr;
};

TEST(Resampler, GivesExactlyTheOutputCountAndReadsNothingPastTheBuffer)
{
    const Resampler resampler(4096, 10, 120.0);
    // Spans of the analysis and awkward ones: a non-integer rate, a step far
    // below one sample and a million points (where summing the step in single
    // precision drifts by whole rows).
    const struct
    {
        int points;
        double rate;
        double spacing;
    } cases[] = {{4096, 100000.0, 50.0},   {4096, 100000.0, 25.0}, {8192, 99999.37, 49.98},
                 {1 << 20, 104857.3, 1.0}, {4096, 3.0, 1.0},       {1, 57.5, 1.0}};
    for (const auto& c : cases)
    {
        // Rate over spacing is the length of one period in samples. The first case gives 2000
        // samples in steps of 2000 / 4096 = 0.488, so the last point's taps end at floor(20 + 2000
        // - 0.488) = 2019 and 2020 samples must be held.
        const double span = c.rate / c.spacing;
        const int64_t held = resampler.LastIndexRead(span, c.points) + 1;
        ASSERT_GT(held, 0);
        EXPECT_EQ(held, static_cast<int64_t>(std::floor(20.0 + span - span / c.points)) + 1);
        GuardedSamples samples(static_cast<size_t>(held));
        // A sine of 0.01 cycles per sample, so that every point can be checked
        // against the sine at its own position.
        for (int64_t k = 0; k < held; ++k)
        {
            samples.Data()[k] = static_cast<float>(std::sin(2.0 * Pi * 0.01 * k));
        }
        // The extra element keeps its marker value unless more than c.points results are written.
        std::vector<float> out(static_cast<size_t>(c.points) + 1, 12345.0f);
        // One sample fewer than needed must be refused up front, before the first output is
        // stored.
        EXPECT_EQ(resampler.Interpolate(samples.Data(), 0, c.rate, out.data(), c.points, c.spacing,
                                        held - 1),
                  StatusRange);
        EXPECT_EQ(out[0], 12345.0f) << "a refused span writes nothing";
        ASSERT_EQ(
            resampler.Interpolate(samples.Data(), 0, c.rate, out.data(), c.points, c.spacing, held),
            0);
        EXPECT_EQ(out[c.points], 12345.0f) << "one point too many for span " << span;
        double worst = 0.0;
        const double step = span / c.points;
        // Large cases are sampled at about 4096 places: a million points are visited in strides of
        // 256. The final point is checked separately because a stride can miss it, and a drifting
        // position would be furthest off there.
        for (int m = 0; m < c.points; m += std::max(1, c.points / 4096))
        {
            const double p = 10.0 + m * step;
            worst = std::max(worst, std::fabs(out[m] - std::sin(2.0 * Pi * 0.01 * p)));
        }
        const double p = 10.0 + (c.points - 1) * step;
        worst = std::max(worst, std::fabs(out[c.points - 1] - std::sin(2.0 * Pi * 0.01 * p)));
        EXPECT_LT(worst, 2e-5) << "span " << span;
    }
}

TEST(Resampler, RefusesSpansThatAreNoPositiveNumber)
{
    const Resampler resampler(4096, 10, 120.0);
    std::vector<float> in(4096, 1.0f);
    std::vector<float> out(16, 3.0f);
    // The span is c / f unless f is negative, so these give infinity, 0, -5, NaN, infinity and 0.
    // An f of 0 must not fall back to the input count of 100, which would be a usable span.
    for (const auto& [c, f] : {std::pair{100.0, 0.0},
                               {0.0, 1.0},
                               {-5.0, 1.0},
                               {NAN, 1.0},
                               {INFINITY, 1.0},
                               {100.0, INFINITY}})
    {
        EXPECT_EQ(resampler.Interpolate(in.data(), 100, c, out.data(), 16, f, 4096), StatusRange)
            << c << " / " << f;
    }
    EXPECT_EQ(resampler.Interpolate(in.data(), 100, 100.0, out.data(), 0, 1.0, 4096), StatusRange);
    EXPECT_EQ(out[0], 3.0f);
}

TEST(RealFFT, SineOfEightPeriodsGivesItsRmsValueAtBinEight)
{
    RealFFT transform(10, DivFwdByN, 2, nullptr);
    ASSERT_EQ(transform.GetSize(), 1024);
    std::vector<float> in(1024);
    for (int k = 0; k < 1024; ++k)
    {
        in[k] = 0.3f + static_cast<float>(std::sin(2.0 * Pi * 8.0 * k / 1024.0));
    }
    ASSERT_EQ(transform.Forward(in.data(), 1024, 0.0, nullptr, 0.0, 1024), 0);
    std::vector<float> amplitude(513);
    ASSERT_EQ(Magnitudes(transform.GetSpectrum(), 0, 513, amplitude.data()), 0);
    // Forward divides by N, so a sine of amplitude 1 leaves 0.5 in bin 8. Magnitudes doubles that
    // for the mirrored bin and divides by sqrt(2). Bin 0 has no mirror and is only divided by
    // sqrt(2).
    EXPECT_NEAR(amplitude[8], 0.70710678, 1e-5);
    EXPECT_NEAR(amplitude[0], 0.3 / 1.4142135, 1e-6);
    for (int k = 1; k < 513; ++k)
    {
        if (k != 8)
        {
            EXPECT_LT(amplitude[k], 1e-5) << k;
        }
    }
    std::vector<float> scaled(2);
    // Starts at bin 7, so element 1 is bin 8. The factor applies to the plain magnitude: 0.5 x 2 =
    // 1, with no RMS conversion.
    ScaledMagnitudes(transform.GetSpectrum(), 7, 2, scaled.data(), 2.0f);
    EXPECT_NEAR(scaled[1], 1.0, 1e-5);
}

TEST(RealFFT, ExactlyNSamplesAreTransformedAsTheyAre)
{
    // Against a direct DFT in double precision; the block's own values, not
    // what an earlier block left in the work buffer.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    RealFFT transform(6, DivFwdByN, 2, nullptr);
    // The second round reuses the transform with new values, so anything kept from the first block
    // would show as a difference.
    for (int round = 0; round < 2; ++round)
    {
        std::vector<float> in(64);
        for (float& x : in)
        {
            x = value(random);
        }
        // 64 real samples give 33 bins of two floats each, real part first.
        std::vector<float> out(66);
        ASSERT_EQ(transform.Forward(in.data(), 64, 0.0, out.data(), 0.0, 64), 0);
        for (int k = 0; k <= 32; ++k)
        {
            std::complex<double> sum;
            for (int n = 0; n < 64; ++n)
            {
                sum += static_cast<double>(in[n]) * std::polar(1.0, -2.0 * Pi * k * n / 64.0);
            }
            sum /= 64.0;
            EXPECT_NEAR(out[2 * k], sum.real(), 1e-6) << k;
            EXPECT_NEAR(out[2 * k + 1], sum.imag(), 1e-6) << k;
        }
        EXPECT_EQ(0, std::memcmp(out.data(), transform.GetSpectrum(), sizeof(float) * 66));
    }
    // Without interpolation all N samples are needed, so 63 available ones are refused.
    EXPECT_EQ(transform.Forward(std::vector<float>(64).data(), 64, 0.0, nullptr, 0.0, 63),
              StatusRange);
}

TEST(RealFFT, InterpolatedBlocksLandOnTheChosenFrequencies)
{
    // 2000 samples of one 50 Hz period at 100 kHz onto 4096 points: bin k is
    // k x 50 Hz, whatever N.
    Resampler resampler(4096, 10, 120.0);
    RealFFT transform(12, DivFwdByN, 2, &resampler);
    std::vector<float> in(3000);
    for (int k = 0; k < 3000; ++k)
    {
        // The first interpolated point lies at index 10, the half width. Shifting the sine by 10
        // samples makes it start at phase 0 there, and the transform's cosine phases show that as
        // -90 degrees.
        in[k] = static_cast<float>(2.0 * std::sin(2.0 * Pi * 150.0 * (k - 10) / 100000.0));
    }
    // With a positive spacing the span is 100000 / 50 = 2000 samples and the count of 2980 plays
    // no part. The taps need 2020 samples, which is why a limit of 2019 fails further down.
    ASSERT_EQ(transform.Forward(in.data(), 2980, 100000.0, nullptr, 50.0, 3000), 0);
    std::vector<float> amplitude(6);
    Magnitudes(transform.GetSpectrum(), 0, 6, amplitude.data());
    EXPECT_NEAR(amplitude[3], std::sqrt(2.0), 1e-5);
    EXPECT_LT(amplitude[2] + amplitude[4], 1e-5);
    std::vector<float> phase(6);
    Phases(transform.GetSpectrum(), 0, 6, phase.data(), 1);
    EXPECT_NEAR(phase[3], -90.0, 1e-3) << "a sine starting at the window's start";
    // A span that reads beyond the block fails the transform.
    EXPECT_EQ(transform.Forward(in.data(), 2980, 100000.0, nullptr, 50.0, 2019), StatusRange);
    EXPECT_EQ(
        RealFFT(12, DivFwdByN, 2, nullptr).Forward(in.data(), 2980, 100000.0, nullptr, 50.0, 3000),
        StatusRange)
        << "no resampler";
}

TEST(RealFFT, CopyBinsRefusesRangesPastHalfN)
{
    // Order 4 means N = 16 and bins 0 to 8.
    RealFFT transform(4, DivFwdByN, 2, nullptr);
    std::vector<float> in(16, 1.0f);
    ASSERT_EQ(transform.Forward(in.data(), 16, 0.0, nullptr, 0.0, 16), 0);
    std::vector<float> dest(40, -7.0f);
    EXPECT_EQ(transform.CopyBins(0, 10, dest.data()), StatusRange) << "N/2 + 2";
    EXPECT_EQ(transform.CopyBins(9, 1, dest.data()), StatusRange);
    EXPECT_EQ(transform.CopyBins(10, 0, dest.data()), StatusRange);
    // First bin plus count wraps around to 0 here, so a range test on the plain sum would let this
    // request through.
    EXPECT_EQ(transform.CopyBins(1, SIZE_MAX, dest.data()), StatusRange);
    for (float x : dest)
    {
        ASSERT_EQ(x, -7.0f) << "nothing copied";
    }
    EXPECT_EQ(transform.CopyBins(0, 9, dest.data()), 0);
    EXPECT_EQ(dest[0], 1.0f);
    // Nine bins fill 18 floats. Element 17 is the imaginary part of bin 8, which is 0 for real
    // input, and element 18 must stay untouched.
    EXPECT_EQ(dest[17], 0.0f);
    EXPECT_EQ(dest[18], -7.0f);
    // An empty range directly behind the last bin is accepted, while one starting at bin 10 is
    // not.
    EXPECT_EQ(transform.CopyBins(9, 0, dest.data()), 0);
}

TEST(Phases, BinZeroHasNoneAndTheOthersAreAtan2)
{
    const float bins[] = {5.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f, -1.0f, 1.0f};
    float out[4] = {};
    ASSERT_EQ(Phases(bins, 0, 4, out, 1), 0);
    EXPECT_TRUE(std::isnan(out[0]));
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    EXPECT_FLOAT_EQ(out[2], -90.0f);
    EXPECT_FLOAT_EQ(out[3], 135.0f);
    // The last argument selects degrees (1) or radians (0). The missing phase belongs to bin 0 and
    // not to the first output element, so a list from bin 1 starts with a number.
    ASSERT_EQ(Phases(bins, 1, 3, out, 0), 0);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], static_cast<float>(-Pi / 2));
}

TEST(RealFFT, OrderIsTheExactSmallestPowerOfTwo)
{
    // Values one above a power of two expose rounding: log2 of 2097153 is about 21.0000007, which
    // single precision rounds to 21, although the order must be 22.
    const std::pair<uint64_t, int> cases[] = {
        {0, 0},          {1, 0},        {2, 1},        {3, 2},         {4096, 12},
        {4097, 13},      {2097152, 21}, {2097153, 22}, {1u << 30, 30}, {(1u << 30) + 1, 31},
        {UINT64_MAX, 64}};
    for (const auto& [n, order] : cases)
    {
        EXPECT_EQ(OrderFor(n), order) << n;
    }
    try
    {
        // 2^31 points exceed a 32-bit signed int, so this order is refused even though OrderFor
        // can return it.
        RealFFT transform(31, DivFwdByN, 2, nullptr);
        ADD_FAILURE() << "order 31";
    }
    catch (const FFTError& e)
    {
        EXPECT_EQ(e.GetStatus(), StatusSize);
    }
}

TEST(RealFFT, OnePlanPerSizeForTheProcessEvenFromManyThreads)
{
    const size_t before = PlanCount();
    {
        RealFFT a(9, DivFwdByN, 2, nullptr);
        RealFFT b(9, DivFwdByN, 2, nullptr);
    }
    // The first two transforms are already destroyed here, so an unchanged count shows that the
    // plan outlives its users. The rise by one requires that order 9 was not planned earlier in
    // this process; the same goes for orders 13 to 20 below.
    RealFFT c(9, DivFwdByN, 2, nullptr);
    EXPECT_EQ(PlanCount(), before + 1);

    // Eight sizes (used by no other test) planned and run from sixteen threads at once; each
    // thread's spectrum must be the one a lone transform gives.
    std::vector<std::vector<float>> spectra(16);
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
    {
        threads.emplace_back(
            [t, &spectra]
            {
                // Threads t and t + 8 share an order, for example 0 and 8 both use 13, so two
                // threads can ask for the same new plan at once. The offset 0.01 x t still gives
                // them different spectra.
                const int order = 13 + t % 8;
                RealFFT transform(order, DivFwdByN, 2, nullptr);
                std::vector<float> in(static_cast<size_t>(1) << order);
                for (size_t k = 0; k < in.size(); ++k)
                {
                    in[k] = static_cast<float>(std::cos(0.3 * k) + 0.01 * t);
                }
                spectra[t].resize(in.size() + 2);
                transform.Forward(in.data(), static_cast<int>(in.size()), 0.0, spectra[t].data(),
                                  0.0, static_cast<int64_t>(in.size()));
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(PlanCount(), before + 1 + 8);
    for (int t = 0; t < 16; ++t)
    {
        const int order = 13 + t % 8;
        RealFFT transform(order, DivFwdByN, 2, nullptr);
        std::vector<float> in(static_cast<size_t>(1) << order);
        for (size_t k = 0; k < in.size(); ++k)
        {
            in[k] = static_cast<float>(std::cos(0.3 * k) + 0.01 * t);
        }
        transform.Forward(in.data(), static_cast<int>(in.size()), 0.0, nullptr, 0.0,
                          static_cast<int64_t>(in.size()));
        // Compared byte for byte: any interference between threads, however small, counts as a
        // failure.
        EXPECT_EQ(0, std::memcmp(spectra[t].data(), transform.GetSpectrum(),
                                 sizeof(float) * spectra[t].size()))
            << t;
    }
}

} // namespace
} // namespace yrk::fft
