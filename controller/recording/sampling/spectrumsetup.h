// The spectrum page's settings turned into an instrument set-up: a rate high enough for the
// highest analysed frequency, a filter that suits it, a recording long enough for the
// resolution; written into the waveform parameters the capture and the analysis read.
#pragma once

#include "controller/recording/sampling/samplingmessages.h"

#include "src/recheader/jvsamplingrq.h"
#include "src/recheader/jvwaveformparams.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace yrk
{

class JVVXMBase;

// What the spectrum page holds, its entries already read (nullopt: no number).
struct SpectrumSettings
{
    bool harmonicAnalysis = true;
    int32_t autoChannel = -1; // the channel of the automatic fundamental, or -1
    std::optional<double> fundamental = 50.0;
    int32_t harmonics = 40;
    int32_t interharmonics = 0;
    std::optional<double> fromFrequency = 50.0;
    std::optional<double> stepSize = 1.0;
    std::optional<double> toFrequency = 100.0;
    bool noFilter = false;
    bool useMaximumRate = false;
    // The chosen values, without the frequency ("HFRQ" comes first by itself).
    std::vector<JVSpectrumRq> chosen;
};

struct SpectrumSetupResult
{
    bool ok = false;
    // Samples per value to record.
    uint32_t sampleCount = 0;
    // The rate and the duration worked out (before the instrument's answer).
    float rate = 0.0f;
    float duration = 0.0f;
    int filter = -1; // -1 until a filter was sent
};

// The entries' refusal text, or "" when the settings can be worked with. Nothing is sent for
// a refused entry.
wxString CheckSpectrumSettings(const SpectrumSettings& settings);

SpectrumSetupResult ApplySpectrumSettings(JVVXMBase* device, JVWaveformParams& params,
                                          const SpectrumSettings& settings, bool transientStart,
                                          const SamplingMessages& messages);

} // namespace yrk
