/*
 * Supplies what data sources have in common: column count, captions and formatting come from the
 * application's column list, while values come from the derived class's GetValue.
 */
#include "src/plugin/sources/jvplugsrc.h"

#include <limits>

#include "src/common/jvcommon.h"
#include "src/plugin/jvplugin.h"

namespace yrk
{

namespace
{
const wxString& EmptyText()
{
    // A static object, so that callers can be given a reference for a column out of range.
    static const wxString empty;
    return empty;
}
} // namespace

int JVPlugColumnCount(const JVRq& request)
{
    const int n = request.GetValueCount();
    // A count that is negative or above the limit becomes 0, so callers can size arrays by the
    // result.
    return n >= 0 && n <= JVPLUG_MAX_VALUES ? n : 0;
}

const wxString& JVPlugSrc::GetValueText(uint32_t row, uint32_t column)
{
    std::vector<JVPlugColumn>& columns = m_app->GetColumns();
    if (column >= columns.size())
        return EmptyText();
    const double value = GetValue(row, column);
    return columns[column].m_formatter.Format(value);
}

void JVPlugSrc::GetColumnValues(uint32_t firstRow, uint32_t count, uint32_t column, double* out)
{
    // One virtual call per row; a source that can fetch a column in one go overrides this.
    for (uint32_t i = 0; i < count; ++i)
        out[i] = GetValue(firstRow + i, column);
}

float JVPlugSrc::GetRecordRate() const
{
    return std::numeric_limits<float>::quiet_NaN();
}

uint32_t JVPlugSrc::GetNumColumns() const
{
    return static_cast<uint32_t>(m_app->GetColumns().size());
}

const wxString& JVPlugSrc::GetColumnName(uint32_t column) const
{
    const std::vector<JVPlugColumn>& columns = m_app->GetColumns();
    return column < columns.size() ? columns[column].m_caption : EmptyText();
}

} // namespace yrk
