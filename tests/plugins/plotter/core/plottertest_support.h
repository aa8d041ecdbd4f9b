// A series in memory for the plot model's tests, and the column cache as the plain scan of every
// point makes it.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "plugins/plotter/core/model/wxplottermodel.h"

namespace plottertest
{

// Backs the plot model with a plain vector and works out independently what its columns must hold.
// A test hands the source to a model, changes the points through Values() or Append, and compares
// the model with PlainScan. Values() changes only the vector, so SetCount must follow; Append does
// both. Reads are counted, and the highest index requested is kept.
class VectorSource : public wxPlotterSource
{
public:
    explicit VectorSource(std::vector<double> values = {}) : m_values(std::move(values))
    {
        SetCount(unsigned(m_values.size()));
    }
    double GetValue(unsigned index) override
    {
        ++m_valueCalls;
        m_highest = std::max<long long>(m_highest, index);
        // at() throws for an index beyond the vector, so a read past the end cannot go unnoticed.
        return m_values.at(index);
    }
    const char* GetLabel(unsigned index) override
    {
        std::snprintf(m_label, sizeof m_label, "%u", index);
        return m_label;
    }
    void GetValues(unsigned first, unsigned count, double* out) override
    {
        ++m_blockCalls;
        // The signed cast matters for count 0 at first 0: the result is -1, not a wrapped unsigned
        // number.
        m_highest = std::max<long long>(m_highest, (long long)first + count - 1);
        for (unsigned i = 0; i < count; ++i)
            out[i] = m_values.at(first + i);
    }
    void Append(double v)
    {
        m_values.push_back(v);
        SetCount(unsigned(m_values.size()));
    }
    std::vector<double>& Values() { return m_values; }

    long long m_valueCalls = 0;
    long long m_blockCalls = 0;
    long long m_highest = -1;

private:
    std::vector<double> m_values;
    char m_label[16] = {};
};

// What one column must hold.
struct RefColumn
{
    bool empty = true;
    double min = 0, max = 0;
    unsigned first = 0, last = 0;
};

// The fill done plainly, point by point: start index (after follow), columns.
inline std::vector<RefColumn> PlainScan(const std::vector<double>& v, unsigned capacity, int zoom,
                                        unsigned& start, bool follow, bool positiveOnly)
{
    const unsigned n = unsigned(v.size());
    // Points per pixel: zoom 4 gives 4, zoom -4 gives 0.25, so 500 pixels show 125 points.
    const double k = zoom >= 0 ? zoom : 1.0 / -zoom;
    const unsigned visible = unsigned(std::ceil(capacity * k));
    // When zoomed in, one point beyond the visible ones is included, 126 instead of 125 above, but
    // never more than capacity.
    const unsigned g = zoom >= 0 ? capacity : std::min(capacity, visible + 1);
    const unsigned p = zoom >= 0 ? unsigned(zoom) : 1;
    if (follow)
        start = visible < n ? n - visible : 0;
    std::vector<RefColumn> columns;
    unsigned i = start;
    while (i < n && columns.size() < g)
    {
        RefColumn c;
        c.first = i;
        for (unsigned j = 0; j < p && i < n; ++j, ++i)
        {
            c.last = i;
            const double x = v[i];
            // NaN, and zero or less with positiveOnly, leave min and max alone but still count in
            // first and last.
            if (std::isnan(x) || (positiveOnly && !(x > 0)))
                continue;
            if (c.empty || x < c.min)
                c.min = x;
            if (c.empty || x > c.max)
                c.max = x;
            c.empty = false;
        }
        columns.push_back(c);
    }
    return columns;
}

// A model of the given plot size without rulers, laid out.
inline void LayOut(wxPlotterModel& model, int width, int height)
{
    model.SetClientSize(width, height);
    model.OnSizeChanged();
}

} // namespace plottertest
