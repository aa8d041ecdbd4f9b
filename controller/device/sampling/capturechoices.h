// What a capture of sampling values is asked to do: the kind (spectrum, transient search, or
// the samples only), the quantities in column order, the number of samples, the counts around
// a transient's trigger, whether the search goes on after its first event, and the file. The
// sampling dialog fills it; until it does, the last choices given stand.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "src/recheader/jvsamplingrq.h"

namespace yrk
{

enum class JVCaptureKind
{
    Spectrum = 1,
    Transient = 2,
    Samples = 3
};

struct JVCaptureChoices
{
    JVCaptureKind kind = JVCaptureKind::Samples;
    std::vector<JVSamplingRq> quantities;
    // The latest samples a spectrum or samples-only capture records and transfers.
    uint32_t count = 0;
    // Samples before and after a transient's trigger; unset keeps what the instrument's
    // trigger settings gave.
    std::optional<int32_t> preCount;
    std::optional<int32_t> postCount;
    bool continuedSearch = false;
    wxString path;
    // A spectrum capture's analysis as the sampling dialog's start left it: the spectra with
    // the frequency first, the fundamental, the harmonics and interharmonics.
    std::vector<JVSpectrumRq> spectra;
    float fundamentalFrequency = 50.0f;
    int32_t maximumHarmonic = 40;
    // Interharmonics between two harmonics of a harmonic analysis.
    int32_t interharmonics = 0;
    // A spectrum of the span after a transient's trigger instead of the latest samples.
    bool waitForTransient = false;
};

// "u1,i1,p1": the quantity letters with their channels, in order; false on any other text.
bool JVParseSamplingQuantities(const wxString& text, std::vector<JVSamplingRq>& quantities);

} // namespace yrk
