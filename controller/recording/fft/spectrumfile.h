// The spectrum step after a sampling recording: its spectrum requests
// computed by the harmonic analysis and written as a spectrum recording
// (one column per request, one row per spectral line).
#pragma once

#include "src/recfile/jvrec.h"
#include "src/recheader/jvwaveformparams.h"

#include <wx/string.h>

#include <memory>
#include <vector>

namespace yrk
{

struct SpectrumFileResult
{
    // The written and flushed spectrum recording; none when refused.
    std::unique_ptr<JVRec> recording;
    // Why there is none: a sentence naming the reason.
    wxString error;
    // Written nonetheless, but worth telling the user.
    std::vector<wxString> warnings;

    bool Ok() const { return recording != nullptr; }
};

// The first line of the analysis: the start frequency of a frequency
// analysis over its step (the fundamental frequency), rounded up; 0 without
// one.
unsigned SpectrumFirstBin(const JVWaveformParams& params);

// The sampling recording's path with the extension "jvh".
wxString SpectrumPathFor(const wxString& samplingPath);

// Computes every spectrum request of the sampling recording (opened, its
// rows all in the file) from line firstBin on and writes the spectrum
// recording at `path`. A recording that cannot be analysed, and a request
// that cannot be computed from it, give the reason and no file; a file that
// cannot be written completely is removed again.
SpectrumFileResult WriteSpectrumFile(const JVRec& sampling, const wxString& path,
                                     unsigned firstBin);

} // namespace yrk
