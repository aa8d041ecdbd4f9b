/*
 * Answers the grid from the application and its current source, and gives an empty table when
 * there is no source. The only things it works out for itself are whether the rows belong to a
 * spectrum and how many make up one harmonic, both settled in BindSource and used for the row
 * labels. JVGridUpdateFor holds the rule by which the frame brings the grid up to date.
 */
#include "plugins/addon_grid/jvgridtable.h"

#include "src/plugin/jvplugin.h"
#include "src/plugin/sources/jvplugrecsrc.h"
#include "src/recfile/jvrec.h"
#include "src/recheader/jvwaverecordheader.h"

namespace yrk
{

namespace
{
int ToInt(uint32_t n)
{
    // A count of 3000000000 becomes 2147483647; a plain cast would turn it negative.
    return n > uint32_t(INT32_MAX) ? INT32_MAX : int(n);
}
} // namespace

JVGridTable::JVGridTable(JVPlugApp& app, JVPlugSrc* source) : m_app(app), m_source(source)
{
}

void JVGridTable::BindSource(JVPlugSrc* source)
{
    m_source = source;
    // Reset first, so that each early return below leaves ordinary row labels.
    m_isSpectrum = false;
    m_spectrumRowSize = 0;
    if (!source || source->GetSourceName() == "SHARED_MEMORY")
        return;
    auto* recording = dynamic_cast<JVPlugRecSrc*>(source);
    if (!recording || recording->GetRecType() != JVREC_SPECTRUM)
        return;
    m_isSpectrum = true;
    if (const auto* header = dynamic_cast<const JVSpectrumRecordHeader*>(recording->GetHeader()))
    {
        // A damaged header's count must not make labels divide by nothing or overflow.
        const int32_t lines = header->GetWaveformParams().m_numberOfInterharmonics;
        // 9 interharmonics give 10 rows per harmonic, 0 give 1, and a negative count gives 0.
        m_spectrumRowSize = lines >= 0 && lines < INT32_MAX ? lines + 1 : 0;
    }
}

int JVGridTable::GetNumberRows()
{
    return m_source ? ToInt(m_source->GetNumRows()) : 0;
}

int JVGridTable::GetNumberCols()
{
    return m_source ? int(m_app.GetColumns().size()) : 0;
}

bool JVGridTable::IsEmptyCell(int row, int col)
{
    // Negative indexes are caught before the cast, which would make -1 a huge row or column.
    if (!m_source || row < 0 || col < 0)
        return true;
    // A row may hold fewer values than the table has columns.
    return uint32_t(col) >= m_source->GetNumValues(uint32_t(row));
}

wxString JVGridTable::GetValue(int row, int col)
{
    if (!m_source || row < 0 || col < 0)
        return wxString();
    return m_app.GetValueText(uint32_t(row), uint32_t(col));
}

wxString JVGridTable::GetRowLabelValue(int row)
{
    return JVGridRowLabel(row, m_isSpectrum, m_spectrumRowSize);
}

wxString JVGridTable::GetColLabelValue(int col)
{
    if (!m_source || col < 0)
        return wxString();
    return m_source->GetColumnName(uint32_t(col));
}

wxString JVGridRowLabel(int row, bool spectrum, int spectrumRowSize)
{
    if (!spectrum)
        return wxString::Format("%i", row + 1);
    // With 10 rows per harmonic, row 23 is "[2,3]". Sizes 0 and 1 fall through, which also avoids
    // dividing by zero.
    if (spectrumRowSize >= 2)
        return wxString::Format("[%i,%i]", row / spectrumRowSize, row % spectrumRowSize);
    return wxString::Format("%i.", row);
}

JVGridUpdate JVGridUpdateFor(int shownRows, int shownCols, int rows, int cols)
{
    // Going from 100 rows to 40 means other data, not growth, so appending cannot express it.
    if (cols != shownCols || rows < shownRows)
        return JVGridUpdate::Reattach;
    return rows > shownRows ? JVGridUpdate::AppendRows : JVGridUpdate::None;
}

} // namespace yrk
