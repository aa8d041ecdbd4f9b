/*
 * Serves one column of the application's current data source to a plotter. Each read asks the
 * application for the source again, so no source is kept for reading; without one, values are NaN
 * and the count is 0.
 */
#include "plugins/shared/rows/jvplotcolumnsource.h"

#include <cmath>
#include <cstdio>

#include "src/plugin/jvplugin.h"
#include "src/plugin/sources/jvplugsrc.h"

namespace yrk
{

JVPlotColumnSource::JVPlotColumnSource(JVPlugApp& app, uint32_t column)
    : m_app(app), m_column(column)
{
}

double JVPlotColumnSource::GetValue(unsigned index)
{
    JVPlugSrc* source = m_app.GetSource();
    return source ? source->GetValue(index, m_column) : std::nan("");
}

// The text lives in this object's buffer, so the next call overwrites it.
const char* JVPlotColumnSource::GetLabel(unsigned index)
{
    std::snprintf(m_label, sizeof m_label, "%u", index);
    return m_label;
}

void JVPlotColumnSource::GetValues(unsigned first, unsigned count, double* out)
{
    JVPlugSrc* source = m_app.GetSource();
    if (!source)
    {
        for (unsigned i = 0; i < count; ++i)
            out[i] = std::nan("");
        return;
    }
    source->GetColumnValues(first, count, m_column, out);
}

void JVPlotColumnSource::Update()
{
    JVPlugSrc* source = m_app.GetSource();
    // The remembered pointer is only compared, never followed, so it may outlive its source.
    if (source != m_last)
    {
        m_last = source;
        Changed();
    }
    SetCount(source ? source->GetNumRows() : 0);
}

void JVPlotColumnSource::SetColumn(uint32_t column)
{
    if (column != m_column)
        Changed();
    m_column = column;
}

} // namespace yrk
