/*
 * Computes readings from a synthetic signal: a voltage with orders 1 and 3 and a current with
 * orders 1 and 5 that lags it by a phase growing with the channel. Report is the path for a named
 * reading and picks one of three sources: the digital input pattern, a number coded from the
 * arguments, or Value with a little noise. Value works from closed formulas except for peaks and
 * crest factors, which scan the waveforms of Voltage and Current. Both routes use the same
 * amplitude helpers, so formulas and waveforms agree.
 */
#include "tools/vxmsim/model/signalmodel.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace yrk::sim
{

namespace
{

constexpr double kPi = 3.14159265358979323846;

double Radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// Amplitudes here are RMS values; the waveform functions multiply by the square root of 2 to reach
// the crest.
double VoltageAmplitude(int order)
{
    if (order == 1)
        return SignalModel::kVoltage;
    if (order == 3)
        return SignalModel::kVoltage * SignalModel::kVoltageH3;
    return 0.0;
}

double CurrentAmplitude(int channel, int order)
{
    const double fundamental = SignalModel::kCurrentPerChannel * channel;
    if (order == 1)
        return fundamental;
    if (order == 5)
        return fundamental * SignalModel::kCurrentH5;
    return 0.0;
}

double ChannelPhaseDeg(int channel)
{
    return SignalModel::kPhaseStepDeg * channel;
}

double Peak(bool voltage, int channel)
{
    // Sampled over one period: fine enough for 7 digits at the crest.
    double peak = 0;
    // Each peak or crest factor reading evaluates the waveform this many times, so it costs far
    // more than the other quantities.
    const int n = 20000;
    for (int k = 0; k < n; ++k)
    {
        const double t = k / (SignalModel::kFrequency * n);
        const double v =
            voltage ? SignalModel::Voltage(channel, t) : SignalModel::Current(channel, t);
        peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

} // namespace

// Matching is exact and case-sensitive. An unknown name becomes Other, for which Value returns the
// channel number.
Quantity QuantityOf(const std::string& shortName)
{
    static const struct
    {
        const char* name;
        Quantity quantity;
    } kNames[] = {
        {"UTRMS", Quantity::VoltageRms},
        {"ITRMS", Quantity::CurrentRms},
        {"P", Quantity::ActivePower},
        {"Q", Quantity::ReactivePower},
        {"S", Quantity::ApparentPower},
        {"PF", Quantity::PowerFactor},
        {"PHI", Quantity::PhaseDeg},
        {"FREQ", Quantity::Frequency},
        {"UDC", Quantity::Dc},
        {"IDC", Quantity::Dc},
        {"UPK", Quantity::VoltagePeak},
        {"IPK", Quantity::CurrentPeak},
        {"UCF", Quantity::VoltageCrestFactor},
        {"ICF", Quantity::CurrentCrestFactor},
        {"UTHD", Quantity::VoltageThd},
        {"ITHD", Quantity::CurrentThd},
        {"UHARM", Quantity::VoltageHarmonic},
        {"IHARM", Quantity::CurrentHarmonic},
        {"PHARM", Quantity::HarmonicPower},
        {"UHPHI", Quantity::VoltageHarmonicPhase},
        {"IHPHI", Quantity::CurrentHarmonicPhase},
        {"UCEH", Quantity::VoltageHarmonic},
        {"ICEH", Quantity::CurrentHarmonic},
    };
    for (const auto& entry : kNames)
        if (shortName == entry.name)
            return entry.quantity;
    return Quantity::Other;
}

double SignalModel::Value(Quantity quantity, int channel, int order)
{
    // Channel 0 would make the current zero, and the power factor and current crest factor would
    // divide by it.
    if (channel < 1)
        channel = 1;
    const double u1 = VoltageAmplitude(1);
    const double i1 = CurrentAmplitude(channel, 1);
    const double urms = std::sqrt(u1 * u1 + std::pow(VoltageAmplitude(3), 2));
    const double irms = std::sqrt(i1 * i1 + std::pow(CurrentAmplitude(channel, 5), 2));
    const double phi = Radians(ChannelPhaseDeg(channel));
    // Only equal orders carry power: the voltage has orders 1 and 3, the current
    // 1 and 5, so active and reactive power come from the fundamental alone.
    const double p = u1 * i1 * std::cos(phi);
    const double q = u1 * i1 * std::sin(phi);
    switch (quantity)
    {
    case Quantity::VoltageRms:
        return urms;
    case Quantity::CurrentRms:
        return irms;
    case Quantity::ActivePower:
        return p;
    case Quantity::ReactivePower:
        return q;
    case Quantity::ApparentPower:
        return urms * irms;
    case Quantity::PowerFactor:
        return p / (urms * irms);
    case Quantity::PhaseDeg:
        return ChannelPhaseDeg(channel);
    case Quantity::Frequency:
        return kFrequency;
    case Quantity::VoltageHarmonic:
        return VoltageAmplitude(order);
    case Quantity::CurrentHarmonic:
        return CurrentAmplitude(channel, order);
    case Quantity::VoltageHarmonicPhase:
        return 0.0;
    case Quantity::CurrentHarmonicPhase:
        // The waveform shifts the whole argument, 5 * (w - phi), so order 5 lags by five times the
        // channel's phase. The sign is opposite to PhaseDeg, and the angle is not wrapped into one
        // turn.
        return order == 1 || order == 5 ? -ChannelPhaseDeg(channel) * order : 0.0;
    case Quantity::HarmonicPower:
        // Only the fundamental is in both signals.
        return order == 1 ? p : 0.0;
    case Quantity::VoltagePeak:
        return Peak(true, channel);
    case Quantity::CurrentPeak:
        return Peak(false, channel);
    case Quantity::VoltageCrestFactor:
        return Peak(true, channel) / urms;
    case Quantity::CurrentCrestFactor:
        return Peak(false, channel) / irms;
    case Quantity::VoltageThd:
        // With a single harmonic the distortion is just that harmonic's ratio to the fundamental,
        // in percent.
        return 100.0 * kVoltageH3;
    case Quantity::CurrentThd:
        return 100.0 * kCurrentH5;
    case Quantity::Dc:
        return 0.0;
    case Quantity::Other:
        return 1.0 * channel;
    }
    return 0.0;
}

double SignalModel::Voltage(int channel, double t)
{
    const double w = 2 * kPi * kFrequency * t;
    return std::sqrt(2.0) *
           (VoltageAmplitude(1) * std::sin(w) + VoltageAmplitude(3) * std::sin(3 * w));
}

double SignalModel::Current(int channel, double t)
{
    const double w = 2 * kPi * kFrequency * t;
    const double phi = Radians(ChannelPhaseDeg(channel));
    // Shifting the time argument rather than each order alone keeps the wave shape the same for
    // all channels; only its size and delay change.
    return std::sqrt(2.0) * (CurrentAmplitude(channel, 1) * std::sin(w - phi) +
                             CurrentAmplitude(channel, 5) * std::sin(5 * (w - phi)));
}

double SignalModel::Deterministic(const std::string& name, int channel, int index, int64_t record)
{
    unsigned sum = 0;
    for (char c : name)
        sum += static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
    const int c = channel < 0 ? 0 : channel;
    const int k = index < 0 ? 0 : index;
    const int64_t n = record < 0 ? 0 : record;
    // For "P", channel 2, index 3 and record 5 this is 80 * 10000 + 2000 + 3 + 0.625 = 802003.625.
    // Eighths are exact in binary, so the value can be compared exactly. The digits stay separate
    // while the channel is below 10 and the index below 1000, and the fraction repeats every 8
    // records.
    return (sum % 100) * 10000.0 + c * 1000.0 + k + static_cast<double>(n % 8) / 8.0;
}

uint32_t SignalModel::DigitalInputs(int channel, int64_t record)
{
    const int word = channel < 1 ? 1 : channel;
    const int64_t n = record < 0 ? 0 : record;
    // The words together count the records in base 64, six bits each: record 130 gives 2 in word 1
    // and 2 in word 2.
    return static_cast<uint32_t>((n >> (6 * (word - 1))) % 64);
}

bool SignalModel::IsDigitalInputs(const std::string& name)
{
    return name.size() == 4 && (name[0] == 'D' || name[0] == 'd') &&
           (name[1] == 'I' || name[1] == 'i') && (name[2] == 'S' || name[2] == 's') &&
           (name[3] == 'T' || name[3] == 't');
}

double SignalModel::Report(Quantity quantity, const std::string& name, int channel, int index,
                           int64_t record)
{
    // Tested before either mode, because noise would spoil a bit pattern.
    if (IsDigitalInputs(name))
        return DigitalInputs(channel, record);
    if (m_deterministic)
        return Deterministic(name, channel, index, record);
    std::normal_distribution<double> noise(0.0, 1e-4);
    // A negative index means the fundamental, while index 0 is passed on as order 0 and has no
    // amplitude. The noise is relative, with a standard deviation of 0.01 percent, so a value of 0
    // stays exactly 0. Each such report advances m_random, which makes results depend on the order
    // of calls.
    return Value(quantity, channel, index < 0 ? 1 : index) * (1.0 + noise(m_random));
}

} // namespace yrk::sim
