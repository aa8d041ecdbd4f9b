// The real forward FFT over FFTW's single-precision planner, and the helpers
// for amplitudes and phases of its bins.
#include "controller/recording/fft/fft.h"

#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <new>

namespace yrk::fft
{

namespace
{

// 2^30 points (4 GiB of work buffers) is far beyond any sampling memory; the
// int sizes of the planner end at 2^31.
constexpr int MaxOrder = 30;

std::mutex& PlanLock()
{
    static std::mutex lock;
    return lock;
}

// The plans live as long as the process: a thread may still transform while the process's
// statics are destroyed, so the table is never destroyed (and stays reachable to leak checks).
std::map<int, fftwf_plan>& Plans()
{
    static auto* plans = new std::map<int, fftwf_plan>;
    return *plans;
}

// The plan of size n, made on the first call with these (library-aligned)
// buffers. FFTW_ESTIMATE leaves the buffers alone while planning and gives
// the same plan in every run.
fftwf_plan PlanFor(int n, float* in, float* out)
{
    const std::lock_guard<std::mutex> hold(PlanLock());
    fftwf_plan& plan = Plans()[n];
    if (!plan)
    {
        plan = fftwf_plan_dft_r2c_1d(n, in, reinterpret_cast<fftwf_complex*>(out), FFTW_ESTIMATE);
        if (!plan)
        {
            Plans().erase(n);
            return nullptr;
        }
    }
    return plan;
}

} // namespace

const char* StatusText(int status)
{
    switch (status)
    {
    case StatusOk:
        return "no error";
    case StatusRange:
        return "range beyond the data";
    case StatusSize:
        return "size out of range";
    case StatusPlan:
        return "the FFT library made no plan";
    case StatusWindow:
        return "the Kaiser window could not be computed";
    default:
        return "unknown status";
    }
}

int OrderFor(uint64_t n)
{
    int order = 0;
    while (order < 64 && (uint64_t(1) << order) < n)
    {
        ++order;
    }
    return order;
}

size_t PlanCount()
{
    const std::lock_guard<std::mutex> hold(PlanLock());
    return Plans().size();
}

void AlignedFree::operator()(float* p) const
{
    fftwf_free(p);
}

AlignedFloats AllocateAligned(size_t count)
{
    float* p = count ? fftwf_alloc_real(count) : nullptr;
    if (!p)
    {
        throw std::bad_alloc();
    }
    return AlignedFloats(p);
}

RealFFT::RealFFT(int order, int flag, int hint, Resampler* resampler)
    : m_order(order), m_n(0), m_flag(flag), m_resampler(resampler)
{
    if (order < 0 || order > MaxOrder)
    {
        throw FFTError(StatusSize);
    }
    m_n = 1 << order;
    // The buffers free themselves when a later step throws.
    m_work = AllocateAligned(static_cast<size_t>(m_n));
    m_spectrum = AllocateAligned(static_cast<size_t>(m_n) + 2);
    m_plan = PlanFor(m_n, m_work.get(), m_spectrum.get());
    if (!m_plan)
    {
        throw FFTError(StatusPlan);
    }
}

RealFFT::~RealFFT()
{
    if (m_ownsResampler)
    {
        delete m_resampler;
    }
}

int RealFFT::Forward(const float* in, int count, double spanNum, float* out, double spanDen,
                     int64_t held)
{
    if (!in)
    {
        return StatusRange;
    }
    if (count == m_n)
    {
        if (held < m_n)
        {
            return StatusRange;
        }
        std::memcpy(m_work.get(), in, sizeof(float) * static_cast<size_t>(m_n));
    }
    else
    {
        if (!m_resampler)
        {
            return StatusRange;
        }
        const int status =
            m_resampler->Interpolate(in, count, spanNum, m_work.get(), m_n, spanDen, held);
        if (status != StatusOk)
        {
            return status;
        }
    }
    // The shared plan runs on this object's buffers: executing with new
    // arrays is the part of FFTW that is safe from several threads.
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(m_plan), m_work.get(),
                          reinterpret_cast<fftwf_complex*>(m_spectrum.get()));
    float scale = 1.0f;
    if (m_flag & DivFwdByN)
    {
        scale = 1.0f / static_cast<float>(m_n);
    }
    else if (m_flag & DivBySqrtN)
    {
        scale = 1.0f / std::sqrt(static_cast<float>(m_n));
    }
    const size_t floats = static_cast<size_t>(m_n) + 2;
    float* spectrum = m_spectrum.get();
    if (scale != 1.0f)
    {
        for (size_t i = 0; i < floats; ++i)
        {
            spectrum[i] *= scale;
        }
    }
    if (out)
    {
        std::memcpy(out, spectrum, sizeof(float) * floats);
    }
    return StatusOk;
}

int RealFFT::CopyBins(size_t first, size_t count, float* dest) const
{
    const size_t bins = static_cast<size_t>(m_n) / 2 + 1;
    if (first > bins || count > bins - first)
    {
        return StatusRange;
    }
    if (count)
    {
        std::memcpy(dest, m_spectrum.get() + 2 * first, sizeof(float) * 2 * count);
    }
    return StatusOk;
}

int Magnitudes(const float* bins, size_t start, size_t count, float* out)
{
    size_t i = 0;
    if (start == 0 && count > 0)
    {
        out[0] = bins[0] / Sqrt2;
        i = 1;
    }
    for (; i < count; ++i)
    {
        const float* x = bins + 2 * (start + i);
        out[i] = std::hypot(x[0], x[1]) * Sqrt2;
    }
    return StatusOk;
}

int ScaledMagnitudes(const float* bins, size_t start, size_t count, float* out, float factor)
{
    for (size_t i = 0; i < count; ++i)
    {
        const float* x = bins + 2 * (start + i);
        out[i] = std::hypot(x[0], x[1]) * factor;
    }
    return StatusOk;
}

int Phases(const float* bins, size_t start, size_t count, float* out, int degrees)
{
    size_t i = 0;
    if (start == 0 && count > 0)
    {
        out[0] = std::numeric_limits<float>::quiet_NaN();
        i = 1;
    }
    for (; i < count; ++i)
    {
        const float* x = bins + 2 * (start + i);
        const float angle = std::atan2(x[1], x[0]);
        out[i] = degrees == 1 ? angle * DegreesPerRadian : angle;
    }
    return StatusOk;
}

} // namespace yrk::fft
