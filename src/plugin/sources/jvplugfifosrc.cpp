/*
 * Keeps rows in a queue behind one mutex. The reading methods and ClearRows lock it themselves;
 * AddRows, SetTimeStamp and SetRowValues do not, so a writer can hold the lock across all three
 * and no reader sees a half-filled row. The mutex is not recursive: between Lock and Unlock a
 * thread must not call the methods that lock.
 */
#include "src/plugin/sources/jvplugfifosrc.h"

#include <algorithm>
#include <cmath>

namespace yrk
{

void JVPlugFifoSrc::CopyRow(uint32_t row, double* values)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (row >= m_rows.size())
        return;
    const std::vector<double>& v = m_rows[row].m_values;
    // Writes as many doubles as the row was given when added; the caller's array needs room for
    // them.
    std::copy(v.begin(), v.end(), values);
}

double JVPlugFifoSrc::GetValue(uint32_t row, uint32_t column)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (row >= m_rows.size() || column >= m_rows[row].m_values.size())
        return std::nan("");
    return m_rows[row].m_values[column];
}

void JVPlugFifoSrc::GetColumnValues(uint32_t firstRow, uint32_t count, uint32_t column, double* out)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const size_t rows = m_rows.size();
    for (uint32_t i = 0; i < count; ++i)
    {
        // Added as size_t, so that where it has 64 bits a high first row cannot wrap round to an
        // early one.
        const size_t row = size_t(firstRow) + i;
        out[i] = row < rows && column < m_rows[row].m_values.size() ? m_rows[row].m_values[column]
                                                                    : std::nan("");
    }
}

uint32_t JVPlugFifoSrc::GetNumRows()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<uint32_t>(m_rows.size());
}

uint32_t JVPlugFifoSrc::GetNumValues(uint32_t row)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return row < m_rows.size() ? static_cast<uint32_t>(m_rows[row].m_values.size()) : 0;
}

uint64_t JVPlugFifoSrc::GetTimeStamp(uint32_t row)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return row < m_rows.size() ? m_rows[row].m_timeStamp : 0;
}

int JVPlugFifoSrc::GetRecordedValueText(uint32_t, uint32_t, wxString&)
{
    // Nothing is recorded in this mode, so the text stays as the caller passed it.
    return 0;
}

int JVPlugFifoSrc::GetRecordedNumberText(uint32_t, uint32_t, wxString&)
{
    return 0;
}

uint32_t JVPlugFifoSrc::AddRows(uint32_t n)
{
    const uint32_t first = static_cast<uint32_t>(m_rows.size());
    // The width is fixed when a row is added. Rows added under another column count keep their own
    // length, hence the size checks per row in the readers.
    const size_t columns = GetNumColumns();
    for (uint32_t i = 0; i < n; ++i)
    {
        JVPlugRow row;
        row.m_values.assign(columns, 0.0);
        m_rows.push_back(std::move(row));
    }
    return first;
}

void JVPlugFifoSrc::SetTimeStamp(uint32_t row, uint64_t timeStamp)
{
    if (row < m_rows.size())
        m_rows[row].m_timeStamp = timeStamp;
}

void JVPlugFifoSrc::SetRowValues(uint32_t row, const double* values, size_t count)
{
    if (row >= m_rows.size())
        return;
    std::vector<double>& v = m_rows[row].m_values;
    std::copy(values, values + std::min(count, v.size()), v.begin());
}

void JVPlugFifoSrc::ClearRows()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_rows.clear();
}

} // namespace yrk
