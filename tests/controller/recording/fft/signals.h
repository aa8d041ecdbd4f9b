#pragma once
// Waveforms of a known spectrum and the waveform parameters around them,
// for the tests and the benchmark of the harmonic analysis.

#include "controller/recording/fft/samplecolumns.h"
#include "src/recheader/jvsamplingrq.h"
#include "src/recheader/jvwaveformparams.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace yrk::test
{

// One sine line: its order in multiples of the fundamental (a fraction for
// an interharmonic), RMS value and sine phase in degrees at the window's
// start, sample 10.
struct Tone
{
    double order;
    double rms;
    double phase;
};

struct Wave
{
    double dc = 0.0;
    std::vector<Tone> tones;
};

inline std::vector<float> Samples(const Wave& wave, double rate, double fundamental, uint32_t rows)
{
    constexpr double Pi = 3.14159265358979323846;
    std::vector<float> x(rows);
    for (uint32_t k = 0; k < rows; ++k)
    {
        const double t = (static_cast<double>(k) - 10.0) / rate;
        double v = wave.dc;
        for (const Tone& tone : wave.tones)
        {
            v += std::sqrt(2.0) * tone.rms *
                 std::sin(2.0 * Pi * tone.order * fundamental * t + tone.phase * Pi / 180.0);
        }
        x[k] = static_cast<float>(v);
    }
    return x;
}

// 230 V with a 3rd harmonic, 5 A 30 degrees behind with a 5th, both with a
// constant component.
inline Wave Voltage()
{
    return Wave{2.0, {{1, 230.0, 20.0}, {3, 6.9, -40.0}}};
}
inline Wave Current()
{
    return Wave{0.1, {{1, 5.0, -10.0}, {5, 1.0, 70.0}}};
}

inline JVWaveformParams Params(float rate, float fundamental, int32_t maxHarmonic,
                               int32_t interharmonics, std::vector<JVSpectrumRq> requests)
{
    JVWaveformParams p;
    p.m_recordRate = rate;
    p.m_fundamentalFrequency = fundamental;
    p.m_maximumHarmonic = maxHarmonic;
    p.m_numberOfInterharmonics = interharmonics;
    p.m_spectrumRequests = std::move(requests);
    return p;
}

// Every kind of request of channel 1, the frequency axis first.
inline std::vector<JVSpectrumRq> AllRequests(int32_t channel = 1)
{
    return {JVSpectrumRq('F', 'F', 1),       JVSpectrumRq('U', 'A', channel),
            JVSpectrumRq('U', 'P', channel), JVSpectrumRq('I', 'A', channel),
            JVSpectrumRq('I', 'P', channel), JVSpectrumRq('P', 'A', channel),
            JVSpectrumRq('Q', 'A', channel), JVSpectrumRq('S', 'A', channel)};
}

// u and i of channel 1 (lower case, as sampling columns are named).
inline MemorySampleColumns Channel1(const Wave& u, const Wave& i, double rate, double fundamental,
                                    uint32_t rows)
{
    const uint32_t last = rows - 1;
    return MemorySampleColumns::FromColumns(
        {JVSamplingRq('u', 1, 0, static_cast<int32_t>(last)),
         JVSamplingRq('i', 1, 0, static_cast<int32_t>(last))},
        {Samples(u, rate, fundamental, rows), Samples(i, rate, fundamental, rows)});
}

} // namespace yrk::test
