// Reading rows and cells of a recording file, and formatting them.
#include "src/recfile/jvrec.h"

#include "src/recfile/jvrecio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace yrk
{

// Fills all of data whatever happens: bytes the file could not give become 0, and so does the
// whole buffer when no file is open. An 8-byte read that gets only 3 bytes keeps those, zeroes the
// other 5 and returns false. GetValue, GetColumn and GetTimeStamp ignore the result and rely on
// these zeros.
bool JVRec::ReadAt(uint64_t offset, void* data, size_t size) const
{
    if (m_fd < 0)
    {
        std::memset(data, 0, size);
        return false;
    }
    const size_t n = jvrecio::ReadAt(m_fd, data, size, offset);
    if (n < size)
    {
        std::memset(static_cast<char*>(data) + n, 0, size - n);
    }
    return n == size;
}

namespace
{

// Only carries the 32 bits over from their little-endian bytes; how they are read as a number is
// settled later, by the column type given to FromCell.
jv_vxm32_t CellAt(const uint8_t* p)
{
    const uint32_t bits = GetU32LE(p);
    jv_vxm32_t cell;
    std::memcpy(&cell, &bits, 4);
    return cell;
}

} // namespace

double JVRec::GetValue(uint32_t row, uint32_t column) const
{
    if (!m_header || column >= m_header->GetNumCols())
    {
        return 0.0;
    }
    uint8_t bytes[4];
    // A row is an 8-byte time stamp followed by 4-byte cells, so column 3 starts 8 + 4 * 3 = 20
    // bytes into it.
    ReadAt(RowOffset(row) + 8 + 4 * static_cast<uint64_t>(column), bytes, 4);
    return FromCell(CellAt(bytes), m_header->GetColumnType(column));
}

void JVRec::GetColumn(uint32_t firstRow, uint32_t count, uint32_t column, double* out) const
{
    // RowSize() is a divisor below, so 0 must leave here.
    if (!m_header || column >= m_header->GetNumCols() || RowSize() == 0)
    {
        std::fill(out, out + count, 0.0);
        return;
    }
    const int32_t type = m_header->GetColumnType(column);
    const size_t rowSize = RowSize();
    // About 256 KiB per read: a recording of millions of rows in a few hundred reads.
    const uint32_t rowsPerRead = static_cast<uint32_t>(std::max<size_t>(1, (256 * 1024) / rowSize));
    std::vector<uint8_t> bytes;
    const size_t offset = 8 + 4 * static_cast<size_t>(column);
    for (uint32_t done = 0; done < count;)
    {
        // With rows of 48 bytes (10 columns) rowsPerRead is 262144 / 48 = 5461; the last pass
        // takes only what is left.
        const uint32_t rows = std::min(rowsPerRead, count - done);
        bytes.resize(rows * rowSize);
        // Rows beyond the file's end read as 0, as single cells do.
        ReadAt(RowOffset(firstRow + done), bytes.data(), bytes.size());
        for (uint32_t r = 0; r < rows; ++r)
            out[done + r] = FromCell(CellAt(&bytes[r * rowSize + offset]), type);
        done += rows;
    }
}

// The caller provides room for GetNumCols() numbers. Without a header they are left untouched;
// when the file ends within the row they are all set, the lacking cells from zero bytes, and the
// result is false.
bool JVRec::GetRow(uint32_t row, double* values) const
{
    if (!m_header)
    {
        return false;
    }
    const uint32_t columns = m_header->GetNumCols();
    std::vector<uint8_t> bytes(4 * static_cast<size_t>(columns));
    const bool ok = ReadAt(RowOffset(row) + 8, bytes.data(), bytes.size());
    for (uint32_t c = 0; c < columns; ++c)
    {
        values[c] = FromCell(CellAt(&bytes[4 * c]), m_header->GetColumnType(c));
    }
    return ok;
}

// Unlike GetRow, this reads the time stamp too and keeps the cells as raw bits, unconverted.
bool JVRec::ReadRow(uint32_t row, JVRecRow& out) const
{
    if (!m_header)
    {
        return false;
    }
    const uint32_t columns = m_header->GetNumCols();
    std::vector<uint8_t> bytes(RowSize());
    const bool ok = ReadAt(RowOffset(row), bytes.data(), bytes.size());
    out.timeStamp = static_cast<uint64_t>(GetU32LE(&bytes[0])) |
                    (static_cast<uint64_t>(GetU32LE(&bytes[4])) << 32);
    out.cells.resize(columns);
    for (uint32_t c = 0; c < columns; ++c)
    {
        out.cells[c] = CellAt(&bytes[8 + 4 * c]);
    }
    return ok;
}

bool JVRec::ReadRawRows(uint32_t first, uint32_t count, uint8_t* out) const
{
    if (!m_header)
    {
        return false;
    }
    return ReadAt(RowOffset(first), out, static_cast<size_t>(count) * RowSize());
}

uint64_t JVRec::GetTimeStamp(uint32_t row) const
{
    uint8_t bytes[8];
    ReadAt(RowOffset(row), bytes, 8);
    return static_cast<uint64_t>(GetU32LE(bytes)) |
           (static_cast<uint64_t>(GetU32LE(bytes + 4)) << 32);
}

wxDateTime JVRec::GetDateTime(uint32_t row) const
{
    return RowDateTime(GetValue(row, 0), GetTimeStamp(row));
}

// The seconds come from the first cell, the time stamp adds only its milliseconds: if RowHasDate
// accepts 1000.7, a time stamp of 1234567 gives second 1000 and 567 ms.
wxDateTime JVRec::RowDateTime(double firstCell, uint64_t timeStamp)
{
    // Truncated to whole seconds; a row without its date reads as 0.
    const double seconds = RowHasDate(firstCell) ? std::trunc(firstCell) : 0.0;
    wxDateTime when(static_cast<time_t>(seconds));
    when.SetMillisecond(static_cast<wxDateTime::wxDateTime_t>(timeStamp % 1000));
    return when;
}

// BuildFormatters makes one formatter per column; before it has run, or for a column beyond the
// last, the text is empty.
const wxString& JVRec::GetValueText(uint32_t row, uint32_t column)
{
    if (column >= m_formatters.size())
    {
        return m_empty;
    }
    return m_formatters[column].Format(GetValue(row, column));
}

const wxString& JVRec::GetValueNumberText(uint32_t row, uint32_t column)
{
    if (column >= m_formatters.size())
    {
        return m_empty;
    }
    return m_formatters[column].FormatNumber(GetValue(row, column));
}

void JVRec::BuildFormatters()
{
    m_formatters.clear();
    if (!m_header)
    {
        return;
    }
    for (uint32_t c = 0; c < m_header->GetNumCols(); ++c)
    {
        const JVRq& rq = m_header->GetColumnRequest(c);
        m_formatters.emplace_back(6, '.', rq.GetDataType(), rq.GetUnit(), true);
    }
}

// Changes existing formatters only, so it has no effect before BuildFormatters, and a later
// BuildFormatters replaces what was set here.
void JVRec::SetFormat(char separator, int digits, bool showUnit)
{
    for (size_t c = 0; c < m_formatters.size(); ++c)
    {
        m_formatters[c].SetSeparator(separator);
        m_formatters[c].SetDigits(digits);
        if (m_header && c < m_header->GetNumCols())
        {
            m_formatters[c].SetUnit(m_header->GetColumnRequest(static_cast<uint32_t>(c)).GetUnit());
        }
        m_formatters[c].SetShowUnit(showUnit);
    }
}

} // namespace yrk
