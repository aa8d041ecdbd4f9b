/*
 * Turns the plug-in's data source into the points of a bar chart. Update decides between live and
 * spectrum data, copies the newest live row and sets the point count; GetValues then serves live
 * points from that copy and spectrum points straight from the data source. Values read on either
 * path pass through Magnitude, which also raises the maximum, so the maximum says something only
 * once points have been read after an Update.
 */
#include "plugins/addon_bars/core/jvharmsource.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <wx/filename.h>

#include "src/plugin/jvplugin.h"
#include "src/plugin/sources/jvplugsrc.h"

namespace yrk
{

namespace
{
// The first value column that holds a spectrum line's value rather than its frequency; -1 when
// there is none.
int MagnitudeColumn(const JVPlugSrc& source)
{
    const uint32_t columns = source.GetNumColumns();
    for (uint32_t c = 0; c < columns; ++c)
        if (!source.GetColumnName(c).StartsWith("HFRQ"))
            return int(c);
    return -1;
}
} // namespace

JVHarmSource::JVHarmSource(JVPlugApp& app) : m_app(app)
{
}

JVPlugSrc* JVHarmSource::GetDataSource() const
{
    return m_app.GetSource();
}

// NaN returns before the comparison and so never touches the maximum. -3.5 gives 3.5 and 0 gives
// 1e-6, while a tiny value such as 1e-9 is passed on as it is, below the floor.
double JVHarmSource::Magnitude(double value)
{
    if (std::isnan(value))
        return value;
    const double magnitude = value == 0.0 ? Floor : std::fabs(value);
    if (magnitude > m_maximum)
        m_maximum = magnitude;
    return magnitude;
}

double JVHarmSource::GetValue(unsigned index)
{
    double v = std::numeric_limits<double>::quiet_NaN();
    GetValues(index, 1, &v);
    return v;
}

void JVHarmSource::GetValues(unsigned first, unsigned count, double* out)
{
    JVPlugSrc* source = GetDataSource();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (!source || source->GetNumRows() == 0)
    {
        for (unsigned i = 0; i < count; ++i)
            out[i] = nan;
        return;
    }
    if (m_spectrum)
    {
        if (m_barColumn < 0)
        {
            for (unsigned i = 0; i < count; ++i)
                out[i] = nan;
            return;
        }
        source->GetColumnValues(first, count, uint32_t(m_barColumn), out);
    }
    else
        for (unsigned i = 0; i < count; ++i)
        {
            // With 50 columns and a newest row of 40 values, points 40 to 49 get NaN.
            const size_t column = size_t(first) + i;
            out[i] = column < m_row.size() ? m_row[column] : nan;
        }
    for (unsigned i = 0; i < count; ++i)
        out[i] = Magnitude(out[i]);
}

// The text lives in one member buffer that the next call overwrites, so a caller that keeps a
// label must copy it.
const char* JVHarmSource::GetLabel(unsigned index)
{
    std::snprintf(m_label, sizeof m_label, "%u", index);
    return m_label;
}

void JVHarmSource::Update()
{
    JVPlugSrc* source = GetDataSource();
    m_maximum = Floor;
    // New values behind the same points with every row.
    Changed();
    m_barColumn = -1;
    if (!source)
    {
        m_spectrum = false;
        m_lastRow = 0;
        m_row.clear();
        SetCount(0);
        return;
    }
    const wxString name = source->GetSourceName();
    m_spectrum = name != "SHARED_MEMORY" && wxFileName(name).GetExt().Lower() == "jvh";
    const uint32_t rows = source->GetNumRows();
    m_lastRow = rows > 0 ? int(rows - 1) : 0;
    m_row.clear();
    if (!m_spectrum && rows > 0)
    {
        // The newest row as long as it is: rows stored before values were added are shorter
        // than the column list, and what they lack has no bar.
        const uint32_t length = source->GetNumValues(uint32_t(m_lastRow));
        m_row.assign(length, std::numeric_limits<double>::quiet_NaN());
        if (length > 0)
            source->CopyRow(uint32_t(m_lastRow), m_row.data());
    }
    if (m_spectrum)
        m_barColumn = MagnitudeColumn(*source);
    // Live, the count is the whole column list even when the newest row is shorter or there is no
    // row yet; GetValues fills the gap with NaN.
    SetCount(m_spectrum ? (m_barColumn < 0 ? 0 : rows) : source->GetNumColumns());
}

} // namespace yrk
