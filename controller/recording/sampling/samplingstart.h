// The sampling dialog's own steps: the recording kind of each page, the measuring mode that
// follows the page, and the start buttons: nothing chosen or values the instrument refused
// keep the dialog open; otherwise the page's set-up is written into the waveform parameters.
#pragma once

#include "controller/recording/sampling/samplingmessages.h"
#include "controller/recording/sampling/spectrumsetup.h"

#include "src/recheader/jvsamplingrq.h"
#include "src/recheader/jvwaveformparams.h"

#include <cstdint>
#include <vector>

namespace yrk
{

class JVVXMBase;

enum SamplingPage
{
    SAMPLING_PAGE_SPECTRUM = 0,
    SAMPLING_PAGE_TRANSIENT = 1,
    SAMPLING_PAGE_FREE = 2
};

// The dialog's button identifiers (the window library's OK, Cancel and Find).
constexpr int kSamplingStart = 5100;
constexpr int kSamplingAbort = 5101;
constexpr int kSamplingWaitForTransient = 5035;

// 1 spectrum, 2 transient, 3 free sampling; 0 for any other page.
int RecordingKindOf(int page);
// The transient page switches the instrument to its sampling mode, the others to mode 0.
void FollowPage(JVVXMBase* device, int page);

// What the pages hold when a start button is pressed.
struct SamplingStartRequest
{
    int page = SAMPLING_PAGE_SPECTRUM;
    int button = kSamplingStart;
    // The sampled quantities of the page (the spectrum page's wave requests).
    std::vector<JVSamplingRq> requests;
    SpectrumSettings spectrum;
    uint32_t samplesBefore = 0;
    uint32_t samplesAfter = 0;
    bool continuous = true;
    uint32_t freeSampleCount = 0;
};

struct SamplingStartResult
{
    // kSamplingStart or kSamplingAbort to end the dialog with; 0 keeps it open.
    int endWith = 0;
    uint32_t sampleCount = 0;
};

SamplingStartResult StartSampling(JVVXMBase* device, JVWaveformParams& params,
                                  const SamplingStartRequest& request,
                                  const SamplingMessages& messages);

} // namespace yrk
