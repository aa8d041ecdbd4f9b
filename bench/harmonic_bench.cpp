// The harmonic analysis of one channel: a fresh HarmonicAnalysis over a
// 4096-row block in memory (100000 samples/s, 50 Hz, one interharmonic, 40
// harmonics) giving U and I amplitude and phase, P, Q and S, beside the work
// no analysis can skip: Interpolate plus fftwf_execute of a ready plan on the
// same two columns. The analysis should stay within 1.5 times the baseline.
#include "controller/recording/fft/harmonicanalysis.h"

#include "tests/controller/recording/fft/signals.h"

#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <vector>

using namespace yrk;

namespace
{

constexpr uint32_t kRows = 4096;
constexpr float kRate = 100000.0f;
constexpr float kFundamental = 50.0f;

const MemorySampleColumns& Block()
{
    static const MemorySampleColumns block =
        test::Channel1(test::Voltage(), test::Current(), kRate, kFundamental, kRows);
    return block;
}

void BM_HarmonicAnalysisOneChannel(benchmark::State& state)
{
    const JVWaveformParams params = test::Params(kRate, kFundamental, 40, 1, test::AllRequests());
    const std::vector<JVSpectrumRq> requests = {
        JVSpectrumRq('U', 'A', 1), JVSpectrumRq('U', 'P', 1), JVSpectrumRq('I', 'A', 1),
        JVSpectrumRq('I', 'P', 1), JVSpectrumRq('P', 'A', 1), JVSpectrumRq('Q', 'A', 1),
        JVSpectrumRq('S', 'A', 1)};
    std::vector<float> out(82);
    for (auto _ : state)
    {
        HarmonicAnalysis analysis(kRows, Block(), params, 0);
        for (const JVSpectrumRq& rq : requests)
        {
            if (analysis.Compute(rq, out) != 0)
            {
                state.SkipWithError("the analysis refused a request");
                return;
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * kRows);
}
BENCHMARK(BM_HarmonicAnalysisOneChannel);

// Baseline: the two columns already apart, the table and the plan ready.
void BM_BaselineInterpolateAndExecute(benchmark::State& state)
{
    std::vector<std::vector<float>> columns(2, std::vector<float>(kRows));
    for (int c = 0; c < 2; ++c)
    {
        Block().ReadColumn(c, kRows, columns[c].data());
    }
    const fft::Resampler resampler(HarmonicAnalysis::Phases, HarmonicAnalysis::HalfWidth,
                                   HarmonicAnalysis::Attenuation);
    const int n = 4096;
    float* work = fftwf_alloc_real(n);
    fftwf_complex* spectrum = fftwf_alloc_complex(n / 2 + 1);
    const fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, work, spectrum, FFTW_ESTIMATE);
    for (auto _ : state)
    {
        for (const std::vector<float>& column : columns)
        {
            resampler.Interpolate(column.data(), kRows - 20, kRate, work, n, kFundamental / 2.0f,
                                  kRows);
            fftwf_execute(plan);
            benchmark::DoNotOptimize(spectrum);
        }
    }
    fftwf_destroy_plan(plan);
    fftwf_free(spectrum);
    fftwf_free(work);
    state.SetItemsProcessed(state.iterations() * 2 * kRows);
}
BENCHMARK(BM_BaselineInterpolateAndExecute);

} // namespace

BENCHMARK_MAIN();
