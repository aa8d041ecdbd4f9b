// The spectra a sampling recording asks for in its spectrum requests:
// amplitude and phase of U and I, active, reactive and apparent power per
// spectral line, and the line frequencies. Lines are the harmonics of the
// fundamental with the chosen number of interharmonics between them.
#pragma once

#include "controller/recording/fft/fft.h"
#include "controller/recording/fft/samplecolumns.h"
#include "src/recfile/jvrec.h"
#include "src/recheader/jvwaveformparams.h"

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace yrk
{

// The phase reference of one analysis: taken once, from the fundamental of
// the first phase list that has it, and then applied to every list, so that
// all phases of one recording are sine phases relative to that fundamental.
class PhaseReference
{
public:
    // Lines of a spectrum from bin 0 with this many interharmonics between
    // harmonics (the fundamental is line interharmonics + 1).
    explicit PhaseReference(unsigned interharmonics) : m_fundamental(interharmonics + 1) {}

    // phases: cosine phases in degrees (atan2), line 0 the constant
    // component (left alone). Takes the reference r = the fundamental's
    // phase + 90 when none is set yet, then turns line k to its sine phase
    // less k x r / (ih + 1), in -180 .. 180. Without a reference (a list that
    // holds no fundamental) the lines become plain sine phases.
    void Apply(std::vector<float>& phases);
    bool IsSet() const { return m_set; }
    float Get() const { return m_reference; }

private:
    unsigned m_fundamental;
    // A reference of 0 is a reference like any other: whether one was taken
    // is kept apart from its value.
    bool m_set = false;
    float m_reference = 0.0f;
};

class HarmonicAnalysis
{
public:
    static constexpr int Phases = 4096;
    static constexpr int HalfWidth = 10;
    static constexpr double Attenuation = 120.0;
    // More lines than any frequency analysis of the instruments asks for; a
    // damaged header asking for more is refused before anything is allocated.
    static constexpr uint64_t MaxLines = uint64_t(1) << 24;

    // n rows of a recording with a sampling-value header, whose waveform
    // parameters say what to analyse. The recording must outlive the object.
    HarmonicAnalysis(uint32_t n, const JVRec& recording, unsigned firstBin);
    // n rows of any column source, with the parameters of the acquisition.
    HarmonicAnalysis(uint32_t n, const SampleColumns& columns, const JVWaveformParams& params,
                     unsigned firstBin);
    ~HarmonicAnalysis();
    HarmonicAnalysis(const HarmonicAnalysis&) = delete;
    HarmonicAnalysis& operator=(const HarmonicAnalysis&) = delete;

    // A recording that cannot be analysed is refused at construction: then
    // IsOk is false, the refusal names the reason, and Compute gives -1.
    bool IsOk() const { return m_refusal.empty(); }
    const wxString& GetRefusal() const { return m_refusal; }

    unsigned GetBinCount() const { return m_binCount; }
    unsigned GetFirstBin() const { return m_firstBin; }
    float GetBinSpacing() const { return m_binSpacing; }
    // The transform size N and the rows the analysis window reads.
    int GetSize() const { return m_fft ? m_fft->GetSize() : 0; }
    uint64_t GetRowsRead() const { return m_rowsRead; }
    // Lines of the last spectrum that lie beyond bin N/2: written as NaN.
    unsigned GetUnreachableBins() const { return m_unreachable; }
    const PhaseReference& GetPhaseReference() const { return m_phaseReference; }

    // Why this request cannot be computed from these columns; empty when it can.
    wxString CheckRequest(const JVSpectrumRq& request) const;
    // The request's values for the lines first .. first + count - 1 into the
    // first count places of `out`, which must hold at least count floats.
    // 0, or -1 (out unchanged) for an unknown quantity or component, a phase
    // of P, Q, S or F, an amplitude of F, a missing column or a failed
    // transform.
    int Compute(const JVSpectrumRq& request, std::vector<float>& out);

private:
    struct ChannelSpectra
    {
        std::vector<float> u; // count complex bins, CCS order
        std::vector<float> i;
    };

    void Setup(uint32_t n, const JVWaveformParams& params, unsigned firstBin);
    wxString Validate(uint32_t n, const JVWaveformParams& params) const;
    const float* GetSamples(char letter, int32_t channel);
    int ComputeSpectrum(const float* samples, std::vector<float>& spectrum);
    const std::vector<float>* Spectrum(char letter, int32_t channel);
    bool ComputePower(char kind, int32_t channel, std::vector<float>& result);
    void ComputeFrequencies();
    void ComputePhases(const std::vector<float>& spectrum, std::vector<float>& result);

    std::unique_ptr<SampleColumns> m_ownColumns;
    const SampleColumns* m_columns = nullptr;
    std::unique_ptr<fft::Resampler> m_resampler;
    std::unique_ptr<fft::RealFFT> m_fft;
    wxString m_refusal;
    uint32_t m_n = 0;
    std::vector<float> m_samples;
    float m_rate = 0.0f;
    float m_binSpacing = 0.0f;
    unsigned m_interharmonics = 0;
    unsigned m_firstBin = 0;
    unsigned m_binCount = 0;
    uint64_t m_rowsRead = 0;
    unsigned m_unreachable = 0;
    PhaseReference m_phaseReference{0};
    std::vector<float> m_frequencies;
    std::map<int32_t, ChannelSpectra> m_channels;
};

} // namespace yrk
