// The column sources of the harmonic analysis.
#include "controller/recording/fft/samplecolumns.h"

#include "src/common/jvcommon.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace yrk
{

namespace
{

// 30000 bytes per read, the size of a recording's own row buffer.
constexpr size_t BlockBytes = 30000;

} // namespace

// Returns the lowest matching index, so of two requests with the same letter and channel the first
// wins. The casts to unsigned char matter because tolower is undefined for negative char values
// other than EOF.
int SampleColumns::FindIn(const std::vector<JVSamplingRq>& requests, char letter, int32_t channel)
{
    const int wanted = std::tolower(static_cast<unsigned char>(letter));
    for (size_t c = 0; c < requests.size(); ++c)
    {
        if (std::tolower(static_cast<unsigned char>(requests[c].GetLetter())) == wanted &&
            requests[c].GetChannel() == channel)
        {
            return static_cast<int>(c);
        }
    }
    return -1;
}

// The cast gives null for any other kind of header. The methods below test for that and report no
// rows, no column or a failed read.
RecSampleColumns::RecSampleColumns(const JVRec& recording)
    : m_recording(recording),
      m_header(dynamic_cast<const JVWaveRecordHeader*>(recording.GetHeader()))
{
}

uint32_t RecSampleColumns::GetNumRows() const
{
    return m_header ? m_recording.GetNumRows() : 0;
}

int RecSampleColumns::FindColumn(char letter, int32_t channel) const
{
    return m_header ? FindIn(m_header->GetSamplingRequests(), letter, channel) : -1;
}

bool RecSampleColumns::ReadColumn(int column, uint32_t rows, float* out) const
{
    if (!m_header || column < 0 || static_cast<uint32_t>(column) >= m_header->GetNumCols())
    {
        return false;
    }
    const size_t rowSize = m_header->GetRowSize();
    // At least one row per block, even when a row is longer than the block size. Rows of 28 bytes
    // give 30000 / 28 = 1071 rows per read.
    const uint32_t perBlock = static_cast<uint32_t>(std::max<size_t>(1, BlockBytes / rowSize));
    std::vector<uint8_t> block(rowSize * std::min(perBlock, std::max<uint32_t>(rows, 1)));
    // Each row has 8 bytes ahead of its 4-byte cells, so column 3 starts at byte 20.
    const size_t cell = 8 + 4 * static_cast<size_t>(column);
    for (uint32_t first = 0; first < rows;)
    {
        // The last block is shorter. When a later block fails, the rows before it are already in
        // `out`, so the caller must discard them all.
        const uint32_t count = std::min(perBlock, rows - first);
        if (!m_recording.ReadRawRows(first, count, block.data()))
        {
            return false;
        }
        for (uint32_t r = 0; r < count; ++r)
        {
            const uint32_t bits = GetU32LE(&block[r * rowSize + cell]);
            // Copies the bit pattern instead of converting the integer's value; the cell holds a
            // float.
            std::memcpy(&out[first + r], &bits, 4);
        }
        first += count;
    }
    return true;
}

MemorySampleColumns::MemorySampleColumns(std::vector<JVSamplingRq> requests,
                                         std::vector<float> rows)
    : m_requests(std::move(requests)), m_rows(std::move(rows))
{
}

// The first column sets the height: shorter columns are filled up with 0, longer ones cut. There
// must be as many requests as columns, because the readers take the row width from the requests.
MemorySampleColumns MemorySampleColumns::FromColumns(std::vector<JVSamplingRq> requests,
                                                     const std::vector<std::vector<float>>& columns)
{
    const size_t width = columns.size();
    const size_t height = columns.empty() ? 0 : columns[0].size();
    std::vector<float> rows(width * height);
    for (size_t c = 0; c < width; ++c)
    {
        for (size_t r = 0; r < height && r < columns[c].size(); ++r)
        {
            rows[r * width + c] = columns[c][r];
        }
    }
    return MemorySampleColumns(std::move(requests), std::move(rows));
}

uint32_t MemorySampleColumns::GetNumRows() const
{
    // The test for no requests avoids a division by zero. Values left over after the last full row
    // are not counted.
    return m_requests.empty() ? 0 : static_cast<uint32_t>(m_rows.size() / m_requests.size());
}

int MemorySampleColumns::FindColumn(char letter, int32_t channel) const
{
    return FindIn(m_requests, letter, channel);
}

bool MemorySampleColumns::ReadColumn(int column, uint32_t rows, float* out) const
{
    // The row check keeps the index below inside m_rows.
    if (column < 0 || static_cast<size_t>(column) >= m_requests.size() || rows > GetNumRows())
    {
        return false;
    }
    const size_t width = m_requests.size();
    for (uint32_t r = 0; r < rows; ++r)
    {
        out[r] = m_rows[r * width + static_cast<size_t>(column)];
    }
    return true;
}

} // namespace yrk
