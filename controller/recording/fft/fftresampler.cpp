// The Kaiser-windowed sinc table and the polyphase interpolator.
#include "controller/recording/fft/fft.h"

#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>

namespace yrk::fft
{

namespace
{

constexpr double Pi = 3.14159265358979323846;
// 2 x half width x phases window points: beyond this the table would not
// fit any sensible memory, and the int arithmetic of its indexes would wrap.
constexpr int64_t MaxWindowPoints = int64_t(1) << 26;

// w[n] = I0(beta sqrt(1 - (2n/L - 1)^2)) / I0(beta), n = 0 .. L: the window
// whose alpha over L + 1 points is 2 beta / L.
bool KaiserWindow(std::vector<float>& window, double beta)
{
    const size_t L = window.size() - 1;
    double norm = 0.0;
    try
    {
        norm = std::cyl_bessel_i(0.0, beta);
        for (size_t n = 0; n <= L; ++n)
        {
            const double t = 2.0 * static_cast<double>(n) / static_cast<double>(L) - 1.0;
            const double arg = beta * std::sqrt(std::max(0.0, 1.0 - t * t));
            window[n] *= static_cast<float>(std::cyl_bessel_i(0.0, arg) / norm);
        }
    }
    catch (const std::exception&)
    {
        return false;
    }
    return std::isfinite(norm) && norm > 0.0;
}

} // namespace

double KaiserBeta(double attenuation)
{
    if (attenuation > 50.0)
    {
        return 0.1102 * (attenuation - 8.7);
    }
    if (attenuation > 20.0)
    {
        return 0.5842 * std::pow(attenuation - 21.0, 0.4) + 0.07886 * (attenuation - 21.0);
    }
    return 0.0;
}

std::vector<float> MakeKaiserSincTable(int phases, int halfWidth, double attenuation)
{
    if (phases < 1 || halfWidth < 1 ||
        2 * static_cast<int64_t>(halfWidth) * phases > MaxWindowPoints ||
        !std::isfinite(attenuation))
    {
        throw FFTError(StatusSize);
    }
    const int taps = 2 * halfWidth;
    const size_t L = static_cast<size_t>(taps) * static_cast<size_t>(phases);
    std::vector<float> window(L + 1, 1.0f);
    if (!KaiserWindow(window, KaiserBeta(attenuation)))
    {
        throw FFTError(StatusWindow);
    }

    std::vector<float> table((static_cast<size_t>(phases) + 1) * taps, 0.0f);
    table[halfWidth - 1] = 1.0f;
    table[static_cast<size_t>(phases) * taps + halfWidth] = 1.0f;
    // The fraction by the row number, not by summing 1/P: a P that is no
    // power of two would otherwise gain or lose a row at the end.
    for (int k = 1; k < phases; ++k)
    {
        const double o = static_cast<double>(k) / phases;
        float* row = &table[static_cast<size_t>(k) * taps];
        for (int j = 0; j < taps; ++j)
        {
            const double x = j + 1 - halfWidth - o;
            const double sinc = std::sin(Pi * x) / (Pi * x);
            const size_t w = static_cast<size_t>(j + 1) * phases - k;
            row[j] = static_cast<float>(sinc * static_cast<double>(window[w]));
        }
    }
    return table;
}

std::shared_ptr<const std::vector<float>> SharedKaiserSincTable(int phases, int halfWidth,
                                                                double attenuation)
{
    using Key = std::tuple<int, int, double>;
    static std::mutex lock;
    static std::map<Key, std::shared_ptr<const std::vector<float>>> tables;
    const std::lock_guard<std::mutex> hold(lock);
    auto& slot = tables[Key(phases, halfWidth, attenuation)];
    if (!slot)
    {
        try
        {
            slot = std::make_shared<const std::vector<float>>(
                MakeKaiserSincTable(phases, halfWidth, attenuation));
        }
        catch (...)
        {
            tables.erase(Key(phases, halfWidth, attenuation));
            throw;
        }
    }
    return slot;
}

Resampler::Resampler(int phases, int halfWidth, double attenuation)
    : m_phases(phases), m_taps(2 * halfWidth), m_attenuation(attenuation),
      m_table(SharedKaiserSincTable(phases, halfWidth, attenuation))
{
}

double Resampler::Span(int count, double spanNum, double spanDen)
{
    return spanDen >= 0.0 ? spanNum / spanDen : static_cast<double>(count);
}

int64_t Resampler::LastIndexRead(double span, int outCount) const
{
    if (outCount < 1 || !std::isfinite(span) || span <= 0.0)
    {
        return -1;
    }
    const int a = GetHalfWidth();
    const double step = span / outCount;
    const double last = a + (outCount - 1) * step;
    if (last >= 9.0e18)
    {
        return INT64_MAX;
    }
    return static_cast<int64_t>(std::floor(last)) + a;
}

int Resampler::Interpolate(const float* in, int count, double spanNum, float* out, int outCount,
                           double spanDen, int64_t held) const
{
    const double span = Span(count, spanNum, spanDen);
    const int64_t last = LastIndexRead(span, outCount);
    if (!in || !out || last < 0 || last >= held)
    {
        return StatusRange;
    }
    const int a = GetHalfWidth();
    const double step = span / outCount;
    const double phases = m_phases;
    const float* table = m_table->data();
    for (int m = 0; m < outCount; ++m)
    {
        // Each position from its index: summing the step would drift, and in
        // single precision it would even change the number of points.
        const double p = a + m * step;
        const double whole = std::floor(p);
        const int64_t i0 = static_cast<int64_t>(whole);
        const int64_t row = std::lround((p - whole) * phases);
        const float* taps = table + row * m_taps;
        const float* x = in + (i0 - a + 1);
        float sum = 0.0f;
        for (int j = 0; j < m_taps; ++j)
        {
            sum += x[j] * taps[j];
        }
        out[m] = sum;
    }
    return StatusOk;
}

} // namespace yrk::fft
