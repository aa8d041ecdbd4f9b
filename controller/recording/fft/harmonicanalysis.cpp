// Harmonic analysis of sampling recordings over the FFT module.
#include "controller/recording/fft/harmonicanalysis.h"
#include "src/common/jvcommon.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace yrk
{

namespace
{

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// FromCDouble writes a decimal point whatever the user's locale, so numbers in the refusals look
// the same everywhere.
wxString Number(double value)
{
    return wxString::FromCDouble(value);
}

bool PositiveFinite(float value)
{
    // A NaN would fail the comparison by itself; isfinite is what keeps infinity out, which would
    // otherwise pass as a rate or frequency.
    return std::isfinite(value) && value > 0.0f;
}

// The quantities computed from sample columns. F is left out because the frequency axis follows
// from the line spacing alone and reads no column.
bool NeedsChannel(char quantity)
{
    return quantity == 'U' || quantity == 'I' || quantity == 'P' || quantity == 'Q' ||
           quantity == 'S';
}

// Into -180 .. 180, as subtracting or adding 360 until it fits would.
float WrapDegrees(double degrees)
{
    // fmod keeps the sign of its argument and leaves a value between -360 and 360, so one
    // correction is enough: 190 becomes -170, and -270 becomes 90. Both 180 and -180 stay as they
    // are. A NaN fails both comparisons and comes out as NaN, which keeps lines without a value
    // marked.
    double x = std::fmod(degrees, 360.0);
    if (x > 180.0)
    {
        x -= 360.0;
    }
    else if (x < -180.0)
    {
        x += 360.0;
    }
    return static_cast<float>(x);
}

} // namespace

void PhaseReference::Apply(std::vector<float>& phases)
{
    // With interharmonics line 1 is an interharmonic, mostly noise; the
    // fundamental is line ih + 1, and line k turns by k / (ih + 1) of its angle.
    if (!m_set && m_fundamental < phases.size() && std::isfinite(phases[m_fundamental]))
    {
        m_reference = phases[m_fundamental] + 90.0f;
        m_set = true;
    }
    const double turn = m_set ? static_cast<double>(m_reference) / m_fundamental : 0.0;
    for (size_t k = 1; k < phases.size(); ++k)
    {
        phases[k] = WrapDegrees(static_cast<double>(phases[k]) + 90.0 - k * turn);
    }
}

// On a refusal here m_columns stays null and Setup never runs, so there is no transform either.
// CheckRequest tests for the null pointer; Compute stops at IsOk.
HarmonicAnalysis::HarmonicAnalysis(uint32_t n, const JVRec& recording, unsigned firstBin)
{
    auto columns = std::make_unique<RecSampleColumns>(recording);
    const auto* header = dynamic_cast<const JVWaveRecordHeader*>(recording.GetHeader());
    if (!columns->IsOk() || !header)
    {
        m_refusal = _("The recording is no sampling-value recording.");
        return;
    }
    m_ownColumns = std::move(columns);
    m_columns = m_ownColumns.get();
    Setup(n, header->GetWaveformParams(), firstBin);
}

// Only a pointer to the columns is kept, so the caller's column source must outlive this object.
HarmonicAnalysis::HarmonicAnalysis(uint32_t n, const SampleColumns& columns,
                                   const JVWaveformParams& params, unsigned firstBin)
    : m_columns(&columns)
{
    Setup(n, params, firstBin);
}

HarmonicAnalysis::~HarmonicAnalysis() = default;

// Runs before Setup stores anything, so it works on the raw parameters and needs only m_columns to
// be set. Returns the first problem found, or an empty string. The order matters: negative counts
// are refused before the line product casts them to unsigned.
wxString HarmonicAnalysis::Validate(uint32_t n, const JVWaveformParams& params) const
{
    if (!PositiveFinite(params.m_recordRate))
    {
        return wxString::Format(_("The sampling rate (recordrate) is %s; it must be a positive "
                                  "number."),
                                Number(params.m_recordRate));
    }
    if (!PositiveFinite(params.m_fundamentalFrequency))
    {
        return wxString::Format(_("The fundamental frequency (fundamentalfrequency) is %s; it "
                                  "must be a positive number."),
                                Number(params.m_fundamentalFrequency));
    }
    if (params.m_maximumHarmonic < 0)
    {
        return wxString::Format(_("The maximum harmonic (maximumharmonic) is %d; it must not be "
                                  "negative."),
                                params.m_maximumHarmonic);
    }
    if (params.m_numberOfInterharmonics < 0)
    {
        return wxString::Format(_("The number of interharmonics (numberofinterharmonics) is %d; it "
                                  "must not be negative."),
                                params.m_numberOfInterharmonics);
    }
    for (const JVSpectrumRq& rq : params.m_spectrumRequests)
    {
        if (NeedsChannel(rq.GetLetter()) && rq.GetChannel() < 0)
        {
            return wxString::Format(_("The spectrum request %s has the channel %d; a channel must "
                                      "not be negative."),
                                    rq.GetName(), rq.GetChannel());
        }
    }
    const uint64_t lines = (static_cast<uint64_t>(params.m_maximumHarmonic) + 1) *
                           (static_cast<uint64_t>(params.m_numberOfInterharmonics) + 1);
    if (lines > MaxLines)
    {
        return wxString::Format(_("The analysis asks for %s spectral lines; at most %s are "
                                  "possible."),
                                Number(static_cast<double>(lines)),
                                Number(static_cast<double>(MaxLines)));
    }
    // Setup computes the size as 1 << order in an int, which holds at most order 30.
    if (fft::OrderFor(n) > 30)
    {
        return wxString::Format(_("The recording holds %u rows; the transform takes at most %u."),
                                n, 1u << 30);
    }
    // The row count n comes from the caller and need not match the source; without this check a
    // column read would run past the rows that exist.
    if (m_columns->GetNumRows() < n)
    {
        return wxString::Format(_("The recording holds %u rows, fewer than the %u to analyse."),
                                m_columns->GetNumRows(), n);
    }
    return wxString();
}

// Shared by both constructors, after m_columns is set. Each early return leaves m_refusal filled
// and m_fft null, which is why Compute must test IsOk before it touches the transform.
void HarmonicAnalysis::Setup(uint32_t n, const JVWaveformParams& params, unsigned firstBin)
{
    m_refusal = Validate(n, params);
    if (!m_refusal.empty())
    {
        return;
    }
    m_n = n;
    m_rate = params.m_recordRate;
    m_interharmonics = static_cast<unsigned>(params.m_numberOfInterharmonics);
    m_binSpacing = params.m_fundamentalFrequency / static_cast<float>(m_interharmonics + 1);
    m_phaseReference = PhaseReference(m_interharmonics);
    const unsigned total =
        static_cast<unsigned>(params.m_maximumHarmonic + 1) * (m_interharmonics + 1);
    // Clamped so that at least one line remains: with 255 lines a first bin of 300 becomes 254 and
    // the count 1. The count is therefore never 0 after Setup, and an empty spectrum vector can
    // stand for "not computed yet".
    m_firstBin = std::min(firstBin, total - 1);
    m_binCount = total - m_firstBin;

    // The window: g = rate / spacing input samples from sample 10 onto the N
    // points, so that bin k lies at k x spacing. It reads up to
    // floor(20 + g - g/N); a recording shorter than that is refused.
    const int order = fft::OrderFor(n);
    const int size = 1 << order;
    // Samples per period of the line spacing. At a rate of 10000 and a spacing of 10 Hz this is
    // 1000; with N = 1024 the last index read is floor(20 + 1000 - 0.98) = 1019, so 1020 rows are
    // needed.
    const double span = static_cast<double>(m_rate) / static_cast<double>(m_binSpacing);
    m_resampler = std::make_unique<fft::Resampler>(Phases, HalfWidth, Attenuation);
    const int64_t last = m_resampler->LastIndexRead(span, size);
    if (last < 0)
    {
        m_refusal = wxString::Format(_("The sampling rate %s and the line spacing %s Hz give no "
                                       "analysis window."),
                                     Number(m_rate), Number(m_binSpacing));
        return;
    }
    m_rowsRead = static_cast<uint64_t>(last) + 1;
    if (m_rowsRead > n)
    {
        m_refusal = wxString::Format(_("The recording holds %u rows; its analysis window reads %s "
                                       "(%s samples per period of %s Hz, and 20 more)."),
                                     n, Number(static_cast<double>(m_rowsRead)), Number(span),
                                     Number(m_binSpacing));
        return;
    }
    // The transform is given a bare pointer to the resampler. m_resampler is declared before m_fft
    // and so destroyed after it; keep that order.
    m_fft = std::make_unique<fft::RealFFT>(order, fft::DivFwdByN, 2, m_resampler.get());
    // Sized once for n rows, the number GetSamples asks ReadColumn to write.
    m_samples.resize(n);
}

// The pointer returned is to the shared buffer m_samples and holds this column only until the next
// call. Null means there is no such column or its rows could not be read.
const float* HarmonicAnalysis::GetSamples(char letter, int32_t channel)
{
    const int column = m_columns->FindColumn(letter, channel);
    if (column < 0 || !m_columns->ReadColumn(column, m_n, m_samples.data()))
    {
        return nullptr;
    }
    return m_samples.data();
}

// Fills an empty vector with m_binCount complex bins as pairs of real and imaginary part. On
// failure the vector is left empty, so that a half-made spectrum is never taken for a finished
// one.
int HarmonicAnalysis::ComputeSpectrum(const float* samples, std::vector<float>& spectrum)
{
    if (!spectrum.empty())
    {
        return 0;
    }
    if (m_fft->Forward(samples, static_cast<int>(m_n) - 2 * HalfWidth, m_rate, nullptr,
                       m_binSpacing, m_n) != fft::StatusOk)
    {
        return -1;
    }
    // Lines past bin N/2 have no value: NaN (shown "----"), never a silent 0.
    const size_t bins = static_cast<size_t>(m_fft->GetSize()) / 2 + 1;
    // With N = 1024 there are 513 bins, 0 to 512. A request for 600 lines from bin 0 reaches 513
    // of them and leaves 87 as NaN. The comparison with bins comes first because the unsigned
    // difference would wrap for a first bin past the end.
    const size_t reachable =
        m_firstBin < bins ? std::min<size_t>(m_binCount, bins - m_firstBin) : 0;
    spectrum.assign(2 * static_cast<size_t>(m_binCount), NaN);
    if (m_fft->CopyBins(m_firstBin, reachable, spectrum.data()) != fft::StatusOk)
    {
        spectrum.clear();
        return -1;
    }
    m_unreachable = m_binCount - static_cast<unsigned>(reachable);
    return 0;
}

const std::vector<float>* HarmonicAnalysis::Spectrum(char letter, int32_t channel)
{
    // Creates the entry on first use. References into a std::map survive later insertions, so the
    // pointers returned stay valid while other channels are added.
    ChannelSpectra& spectra = m_channels[channel];
    std::vector<float>& spectrum = letter == 'U' ? spectra.u : spectra.i;
    if (!spectrum.empty())
    {
        return &spectrum;
    }
    const float* samples = GetSamples(letter, channel);
    if (!samples || ComputeSpectrum(samples, spectrum) != 0)
    {
        return nullptr;
    }
    return &spectrum;
}

// Needs both spectra of the channel and gives false when either is missing. Both are cached, so P,
// Q and S of one channel together cost two transforms. Lines marked NaN in the spectra come out as
// NaN in the powers as well.
bool HarmonicAnalysis::ComputePower(char kind, int32_t channel, std::vector<float>& result)
{
    const std::vector<float>* u = Spectrum('U', channel);
    const std::vector<float>* i = u ? Spectrum('I', channel) : nullptr;
    if (!u || !i)
    {
        return false;
    }
    const size_t count = m_binCount;
    result.assign(count, 0.0f);
    // With bin 0 in the range, index 0 is the constant component (a product
    // of the two means); every other index is a line of two halves of a
    // spectrum, so its products are doubled.
    const size_t firstAc = m_firstBin == 0 ? 1 : 0;
    const float* U = u->data();
    const float* I = i->data();
    switch (kind)
    {
    case 'P':
        for (size_t k = 0; k < count; ++k)
        {
            // The real part of U times the conjugate of I. For the AC bins U = 1 + 0i and I = 0.5
            // + 0.5i this is 0.5, doubled to 1.
            const float p = U[2 * k] * I[2 * k] + U[2 * k + 1] * I[2 * k + 1];
            result[k] = k >= firstAc ? 2.0f * p : p;
        }
        break;
    case 'Q':
        for (size_t k = 0; k < count; ++k)
        {
            const float q = std::fabs(U[2 * k] * I[2 * k + 1] - U[2 * k + 1] * I[2 * k]);
            result[k] = k >= firstAc ? 2.0f * q : q;
        }
        break;
    default:
    {
        std::vector<float> mu(count);
        std::vector<float> mi(count);
        if (m_firstBin == 0)
        {
            fft::Magnitudes(U, 0, count, mu.data());
            fft::Magnitudes(I, 0, count, mi.data());
        }
        else
        {
            fft::ScaledMagnitudes(U, 0, count, mu.data(), fft::Sqrt2);
            fft::ScaledMagnitudes(I, 0, count, mi.data(), fft::Sqrt2);
        }
        for (size_t k = 0; k < count; ++k)
        {
            result[k] = mu[k] * mi[k];
        }
        if (m_firstBin == 0 && count > 0)
        {
            result[0] *= 2.0f;
        }
        break;
    }
    }
    return true;
}

// Filled once and kept, since spacing and range are fixed after Setup. Index k stands for line
// m_firstBin + k, so the axis starts at the first line of the range, not at 0 Hz.
void HarmonicAnalysis::ComputeFrequencies()
{
    if (!m_frequencies.empty())
    {
        return;
    }
    m_frequencies.resize(m_binCount);
    for (unsigned k = 0; k < m_binCount; ++k)
    {
        m_frequencies[k] = m_binSpacing * static_cast<float>(m_firstBin + k);
    }
}

// Starts from cosine phases in degrees and ends with sine phases. Only a range from bin 0 goes
// through the shared reference, so its results depend on which phase request was computed first.
void HarmonicAnalysis::ComputePhases(const std::vector<float>& spectrum, std::vector<float>& result)
{
    const size_t count = m_binCount;
    result.assign(count, NaN);
    fft::Phases(spectrum.data(), 0, count, result.data(), 1);
    if (m_firstBin > 0 && count > 0)
    {
        // Every line of the range is an AC line and has a phase; the helper
        // takes its first bin for bin 0 and gives it none.
        result[0] = std::atan2(spectrum[1], spectrum[0]) * fft::DegreesPerRadian;
    }
    if (m_firstBin == 0)
    {
        m_phaseReference.Apply(result);
        return;
    }
    // A range past bin 0 (frequency analysis) holds no fundamental to refer
    // to: sine phases at the window's start.
    for (float& phase : result)
    {
        phase = WrapDegrees(static_cast<double>(phase) + 90.0);
    }
}

// Tests letters first and columns last, so an unknown quantity or component is reported even when
// no columns are at hand. It reads no samples; a request that passes can still fail in Compute
// when a read or the transform fails.
wxString HarmonicAnalysis::CheckRequest(const JVSpectrumRq& request) const
{
    const char quantity = request.GetLetter();
    const char kind = request.GetKind();
    const wxString name = request.GetName();
    if (!NeedsChannel(quantity) && quantity != 'F')
    {
        return wxString::Format(_("The spectrum request %s has the unknown quantity %s."), name,
                                JVByteText(quantity));
    }
    if (kind != 'A' && kind != 'P' && kind != 'F')
    {
        return wxString::Format(_("The spectrum request %s has the unknown component %s."), name,
                                JVByteText(kind));
    }
    if (kind == 'P' && quantity != 'U' && quantity != 'I')
    {
        return wxString::Format(_("The spectrum request %s asks for a phase of %s, which has "
                                  "none."),
                                name, JVByteText(quantity));
    }
    if (kind == 'A' && quantity == 'F')
    {
        return wxString::Format(_("The spectrum request %s asks for an amplitude of the frequency "
                                  "axis."),
                                name);
    }
    if (!NeedsChannel(quantity) || !m_columns)
    {
        return wxString();
    }
    const int32_t channel = request.GetChannel();
    for (const char letter : {'U', 'I'})
    {
        const bool needed = quantity == letter || (quantity != 'U' && quantity != 'I');
        if (needed && m_columns->FindColumn(letter, channel) < 0)
        {
            return wxString::Format(_("The recording has no column %c%d for the spectrum request "
                                      "%s."),
                                    static_cast<char>(letter - 'A' + 'a'), channel, name);
        }
    }
    return wxString();
}

// Works in two steps: the quantity selects the data, then the component selects what is derived
// from it. `out` is written only once nothing can fail any more, which keeps it unchanged on -1.
// It may be longer than the line count; the places beyond are left alone.
int HarmonicAnalysis::Compute(const JVSpectrumRq& request, std::vector<float>& out)
{
    if (!IsOk() || out.size() < m_binCount)
    {
        return -1;
    }
    const char quantity = request.GetLetter();
    const char kind = request.GetKind();
    const int32_t channel = request.GetChannel();
    const std::vector<float>* spectrum = nullptr;
    std::vector<float> power;
    switch (quantity)
    {
    case 'F':
        ComputeFrequencies();
        break;
    case 'U':
    case 'I':
        spectrum = Spectrum(quantity, channel);
        if (!spectrum)
        {
            return -1;
        }
        break;
    case 'P':
    case 'Q':
    case 'S':
        if (!ComputePower(quantity, channel, power))
        {
            return -1;
        }
        break;
    default:
        return -1;
    }

    const size_t count = m_binCount;
    switch (kind)
    {
    case 'A':
        if (quantity == 'F')
        {
            return -1;
        }
        // A null spectrum here means a power quantity, as F has just been turned away; the power
        // values are already final and are only copied.
        if (!spectrum)
        {
            std::copy(power.begin(), power.end(), out.begin());
        }
        else if (m_firstBin == 0)
        {
            fft::Magnitudes(spectrum->data(), 0, count, out.data());
        }
        else
        {
            fft::ScaledMagnitudes(spectrum->data(), 0, count, out.data(), fft::Sqrt2);
        }
        return 0;
    case 'P':
    {
        if (!spectrum)
        {
            return -1;
        }
        std::vector<float> phases;
        ComputePhases(*spectrum, phases);
        std::copy(phases.begin(), phases.end(), out.begin());
        return 0;
    }
    case 'F':
        ComputeFrequencies();
        std::copy(m_frequencies.begin(), m_frequencies.end(), out.begin());
        return 0;
    default:
        return -1;
    }
}

} // namespace yrk
