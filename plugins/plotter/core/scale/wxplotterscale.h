// Values to pixel heights and back, linear or logarithmic. A height is measured upwards from
// the origin row; the client row of a value is origin - height.
#pragma once

#include <cstdint>

enum wxPlotterScaleType
{
    wxPLOTTER_SCALE_LINEAR = 1,
    wxPLOTTER_SCALE_LOG = 2
};

class wxPlotterScale
{
public:
    // Heights and rows never go beyond this: far enough for a range of 1e-6 around 1e9 on a
    // plot (1e17 pixels), near enough that the sum of two of them fits 64 bits.
    static constexpr int64_t FarPixels = int64_t(1) << 60;

    // A usable scale: finite and above 0.
    static bool IsValidScale(double scale);

    // The type as stored; every type but the logarithmic one maps linearly.
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    bool IsLog() const { return m_type == wxPLOTTER_SCALE_LOG; }

    double GetScale() const { return m_scale; }
    // False (and nothing changes) for a scale that is not finite and above 0.
    bool SetScale(double scale);

    int64_t GetOrigin() const { return m_origin; }
    void SetOrigin(int64_t origin);

    double GetBase() const { return m_base; }
    void SetBase(double base);
    // Null: the natural logarithm divided by that of the base.
    void SetLogFunction(double (*function)(double)) { m_log = function; }

    // The value on the axis: itself, or its logarithm. Not finite for values the scale cannot
    // place (NaN, and 0 or below in the logarithmic scale).
    double AxisValue(double value) const;
    // Whether the scale can place the value at all.
    bool Admits(double value) const;
    // The nearest integer to scale x axis value, within +-FarPixels; -FarPixels for values of
    // 0 or below in the logarithmic scale, 0 for NaN.
    int64_t ValueToPixels(double value) const;
    // The inverse at a client row (counted downwards).
    double PixelToValue(double row) const;
    // The client row of a value: origin - height, within +-2 FarPixels.
    int64_t ValueToRow(double value) const { return m_origin - ValueToPixels(value); }

private:
    int m_type = wxPLOTTER_SCALE_LINEAR;
    double m_base = 10.0;
    double (*m_log)(double) = nullptr;
    double m_scale = 1.0;
    int64_t m_origin = 0;
};

// The nearest integer to v within +-limit (NaN gives 0).
int64_t wxPlotterClampRound(double v, int64_t limit);
