// The point source a plot window draws from, and one entry of its column cache. Both are plain
// data: no window, no toolkit.
#pragma once

#include <cstdint>
#include <string>

// The series a plot window shows, read by index. The program that uses the window owns it and
// keeps its point count current; the window only reads.
class wxPlotterSource
{
public:
    virtual ~wxPlotterSource() = default;

    // NaN marks a point without a value.
    virtual double GetValue(unsigned index) = 0;
    // A NUL-terminated text that stays valid until the next call.
    virtual const char* GetLabel(unsigned index) = 0;
    // count values from first on into out; every index is below the point count. A source that
    // takes a lock per value reads many under one lock here.
    virtual void GetValues(unsigned first, unsigned count, double* out);

    unsigned GetCount() const { return m_count; }
    void SetCount(unsigned count) { m_count = count; }

    // Tells the windows that points already counted may hold other values now (a new data
    // source behind the same object, or a series that is recomputed as a whole): what they keep
    // of the old values is thrown away. Appending points needs no call.
    void Changed() { ++m_revision; }
    uint64_t GetRevision() const { return m_revision; }

private:
    unsigned m_count = 0;
    uint64_t m_revision = 0;
};

// The points that fall into one pixel column (or, zoomed in, one point).
struct wxPlotterColumn
{
    std::string m_firstLabel;
    std::string m_lastLabel;
    // Pixel heights above the origin of the maximum and the minimum. Kept wide: a value far
    // outside the plot (1e300, or 1e9 at 40 pixels per unit) has a height no int holds; the
    // painters clamp when they draw.
    int64_t m_top = 0;
    int64_t m_bottom = 0;
    double m_max = 0.0;
    double m_min = 0.0;
    // Every point was NaN (or not positive in the logarithmic scale), or the column has none.
    bool m_empty = true;
};
