#pragma once
// The signals the simulated instrument measures. Every value it reports comes
// from here, so values agree with each other (P = U·I·cos φ, the harmonics of the
// sampled waveform are the harmonic values, ...).
//
// Per channel c (1 based):
//   u(t) = U·√2·sin(2π f t + φu) + 3 % third harmonic
//   i(t) = I·√2·sin(2π f t + φu − φc) + 20 % fifth harmonic
//   f = 50 Hz, U = 230 V, I = 5 A · c, φu = 0, φc = 30° · c.
//
// With --deterministic the reported values instead follow one fixed formula of
// value name, channel, list index and record number, so that a recording can
// be checked value by value (see Deterministic below).
#include <cstdint>
#include <random>
#include <string>

namespace yrk::sim
{

enum class Quantity
{
    VoltageRms,
    CurrentRms,
    ActivePower,
    ReactivePower,
    ApparentPower,
    PowerFactor,
    PhaseDeg,        // phase of the current against the voltage, fundamental, degrees
    Frequency,       // Hz
    VoltageHarmonic, // RMS of voltage harmonic `order` (order 0 = DC)
    CurrentHarmonic,
    VoltageHarmonicPhase, // degrees
    CurrentHarmonicPhase,
    HarmonicPower, // active power of harmonic `order`
    VoltagePeak,
    CurrentPeak,
    VoltageCrestFactor,
    CurrentCrestFactor,
    VoltageThd, // total harmonic distortion, percent of the fundamental
    CurrentThd,
    Dc,   // the signals have no DC component
    Other // a value the model does not describe: a steady, plausible number
};

// The quantity a measuring value of the command database stands for, by its
// short name; Other for names the model does not describe.
Quantity QuantityOf(const std::string& shortName);

class SignalModel
{
public:
    static constexpr double kFrequency = 50.0;
    static constexpr double kVoltage = 230.0;
    static constexpr double kCurrentPerChannel = 5.0;
    static constexpr double kPhaseStepDeg = 30.0;
    static constexpr double kVoltageH3 = 0.03;
    static constexpr double kCurrentH5 = 0.20;

    // The exact model value, without noise.
    static double Value(Quantity quantity, int channel, int order = 1);
    // Instantaneous values at time t (seconds).
    static double Voltage(int channel, double t);
    static double Current(int channel, double t);

    // Deterministic value of a named value:
    //   v = (S mod 100) · 10000 + c · 1000 + k + (n mod 8) / 8
    // S = sum of the bytes of the upper-case name, c = channel (0 when none),
    // k = list index (0 when none), n = record number (0 for a single query,
    // counting from 0 in continuous output). Integer values take trunc(v).
    // All of it is exact in a float32.
    static double Deterministic(const std::string& name, int channel, int index, int64_t record);

    // The digital inputs ("DIST") change with every record of the output, in both modes:
    //   word = (n >> 6·(w − 1)) mod 64
    // n = record number (as above), w = the word: 1 for DIST on the VXM12 (no channel) and for
    // DIST1 on the VXM240 and VXM360, 2 for DIST2. Input k of a word is bit k−1, so inputs 1
    // to 6 count the records modulo 64, and DIST2 × 64 + DIST1 is the record number modulo
    // 4096. A formula "D4=1 AND D6=1" first holds at record 40.
    static uint32_t DigitalInputs(int channel, int64_t record);
    static bool IsDigitalInputs(const std::string& name);

    explicit SignalModel(bool deterministic, unsigned seed = 1)
        : m_deterministic(deterministic), m_random(seed)
    {
    }
    bool IsDeterministic() const { return m_deterministic; }

    // What a query reports: the deterministic formula, or the model value with a
    // relative noise of about 1e-4.
    double Report(Quantity quantity, const std::string& name, int channel, int index,
                  int64_t record);

private:
    bool m_deterministic;
    std::mt19937 m_random;
};

} // namespace yrk::sim
