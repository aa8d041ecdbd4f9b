// Spectra whose bins fall exactly on chosen frequencies: a polyphase
// Kaiser-windowed sinc interpolator maps a span of input samples onto the
// points of a power-of-two real FFT (FFTW, single precision).
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace yrk::fft
{

constexpr float Sqrt2 = 1.41421354f;
constexpr float DegreesPerRadian = 57.29578f;

// Status codes of the module (0 = success).
enum Status
{
    StatusOk = 0,
    StatusRange = -1,  // a bin range beyond N/2, or reads beyond the input
    StatusSize = -2,   // a size the transform or the table cannot have
    StatusPlan = -3,   // the FFT library gave no plan
    StatusWindow = -4, // the Kaiser window could not be computed
};
// A static text for every status.
const char* StatusText(int status);

class FFTError : public std::exception
{
public:
    explicit FFTError(int status) : m_status(status), m_text(StatusText(status)), m_set(true) {}
    int GetStatus() const { return m_status; }
    const char* GetStatusText() const { return m_text; }
    bool IsSet() const { return m_set; }

private:
    int m_status;
    const char* m_text;
    bool m_set;
};

// The exact smallest power of two not below n, as its exponent (n = 0 and
// 1 give 0). In integers: the single-precision ratio of logarithms rounds
// up one order too many just above 2^21.
int OrderFor(uint64_t n);

// Kaiser beta for a stop-band attenuation in dB (120 dB give 12.26526).
double KaiserBeta(double attenuation);

// (phases + 1) rows of 2 x halfWidth taps; row 0 passes tap halfWidth - 1,
// row `phases` tap halfWidth, row k the windowed sinc at the fraction
// k / phases. Throws FFTError for sizes that make no table.
std::vector<float> MakeKaiserSincTable(int phases, int halfWidth, double attenuation);

// One table per parameter set for the whole process: building it costs
// 80000 Bessel and sine evaluations, which no block of samples should pay.
std::shared_ptr<const std::vector<float>> SharedKaiserSincTable(int phases, int halfWidth,
                                                                double attenuation);

class Resampler
{
public:
    Resampler(int phases, int halfWidth, double attenuation);

    int GetPhases() const { return m_phases; }
    int GetTaps() const { return m_taps; }
    int GetHalfWidth() const { return m_taps / 2; }
    double GetAttenuation() const { return m_attenuation; }
    const std::vector<float>& GetTable() const { return *m_table; }

    // The span in input samples: c / f for f >= 0, else the count.
    static double Span(int count, double spanNum, double spanDen);
    // The highest input index that outCount points over this span read
    // (the first one read is index 1); -1 when no such points exist.
    int64_t LastIndexRead(double span, int outCount) const;

    // outCount points at the positions a + m x span / outCount (a the half
    // width), each the windowed-sinc sum around its position. `held` is the
    // number of samples `in` holds: a span whose reads would pass it, and any
    // span that is not positive and finite, give StatusRange and leave `out`
    // alone.
    int Interpolate(const float* in, int count, double spanNum, float* out, int outCount,
                    double spanDen, int64_t held) const;

private:
    int m_phases;
    int m_taps;
    double m_attenuation;
    std::shared_ptr<const std::vector<float>> m_table;
};

// Library flags of the transform's scaling.
enum ScaleFlag
{
    DivFwdByN = 1,
    DivInvByN = 2,
    DivBySqrtN = 4,
    NoDivByAny = 8,
};

struct AlignedFree
{
    void operator()(float* p) const;
};
using AlignedFloats = std::unique_ptr<float[], AlignedFree>;
// Library-aligned floats; std::bad_alloc when there are none.
AlignedFloats AllocateAligned(size_t count);

class RealFFT
{
public:
    // N = 2^order. The plan of each N is made once per process (under a lock:
    // the planner is not thread-safe) and run on this object's own buffers.
    // Throws FFTError when no plan can be made, std::bad_alloc without memory.
    RealFFT(int order, int flag, int hint, Resampler* resampler);
    ~RealFFT();
    RealFFT(const RealFFT&) = delete;
    RealFFT& operator=(const RealFFT&) = delete;

    int GetOrder() const { return m_order; }
    int GetSize() const { return m_n; }
    void SetOwnsResampler(bool owns) { m_ownsResampler = owns; }

    // Exactly N samples are transformed as they are; any other count has the
    // resampler fill the N points (see Resampler::Interpolate, `held` the
    // samples `in` holds). The spectrum in CCS order (N/2 + 1 complex bins)
    // goes to `out`, or to the object's own buffer when `out` is null.
    int Forward(const float* in, int count, double spanNum, float* out, double spanDen,
                int64_t held);
    // count complex bins from `first` out of the last spectrum; StatusRange
    // (nothing copied) when they pass bin N/2.
    int CopyBins(size_t first, size_t count, float* dest) const;
    const float* GetSpectrum() const { return m_spectrum.get(); }

private:
    int m_order;
    int m_n;
    int m_flag;
    bool m_ownsResampler = false;
    Resampler* m_resampler;
    void* m_plan = nullptr; // shared, never destroyed
    AlignedFloats m_work;
    AlignedFloats m_spectrum;
};

// Plans made so far in this process.
size_t PlanCount();

// Amplitudes of `count` bins from bins[start]: RMS values sqrt(2) x |X|;
// when start is 0 the first output is the constant component's real part
// divided by sqrt(2). Returns 0.
int Magnitudes(const float* bins, size_t start, size_t count, float* out);
// factor x |X| for `count` bins from bins[start]. Returns 0.
int ScaledMagnitudes(const float* bins, size_t start, size_t count, float* out, float factor);
// atan2(im, re) of `count` bins from bins[start], in degrees when `degrees`
// is 1; when start is 0 the first output is NaN (bin 0 has no phase).
int Phases(const float* bins, size_t start, size_t count, float* out, int degrees);

} // namespace yrk::fft
