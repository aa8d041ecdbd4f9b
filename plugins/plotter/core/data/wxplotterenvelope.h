// The minima and maxima of a series in blocks at a few levels, so that the extremes of any range
// of points cost a few block reads however many points it holds. Complete blocks only: a block
// is made once all its points exist and never changes afterwards, so the envelope grows with the
// series at the cost of the new points alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class wxPlotterSource;

// Reads points of a source in pieces and keeps the last piece, so that neighbouring reads cost
// one call to the source. It never reads at or past its limit.
class wxPlotterPointReader
{
public:
    // piece: how many points one read fetches ahead. Column by column the next read follows
    // the last, so a whole piece is used; with the envelope only the edges of columns are read,
    // and a small piece keeps them from dragging thousands of unused points along.
    void Reset(wxPlotterSource* source, unsigned limit, unsigned piece = PieceSize);
    // Minimum and maximum of the admitted values of [first, end); mn > mx when there is none.
    void Scan(unsigned first, unsigned end, bool positiveOnly, double& mn, double& mx);
    // The values of [first, end), end - first at most PieceSize.
    const double* Read(unsigned first, unsigned end);

    static constexpr unsigned PieceSize = 4096;

private:
    wxPlotterSource* m_source = nullptr;
    unsigned m_limit = 0;
    unsigned m_piece = PieceSize;
    unsigned m_first = 0;
    unsigned m_count = 0;
    std::vector<double> m_buffer;
};

// Minimum and maximum of n values, NaN skipped (and values of 0 or below, positiveOnly); the
// extremes are widened, so several calls make one result. mn > mx afterwards means no value.
void wxPlotterScanMinMax(const double* v, unsigned n, bool positiveOnly, double& mn, double& mx);

class wxPlotterEnvelope
{
public:
    // 16 points per block at the lowest level, 16 blocks of a level per block of the next.
    static constexpr unsigned BlockShift = 4;
    static constexpr unsigned LevelShift = 4;
    static constexpr unsigned MaxLevels = 6;
    // Ranges shorter than this are scanned point by point: blocks would not save anything.
    static constexpr unsigned MinRange = 2u << BlockShift;
    // The reads of the edges: the right edge of one column and the left edge of the next lie
    // side by side, each shorter than a block.
    static constexpr unsigned EdgePiece = 4u << BlockShift;

    // Forgets every block; the next Sync reads the series again.
    void Invalidate() { m_valid = false; }
    // Brings the blocks up to the first count points of the source. Starts again when the
    // source object, its revision or the admission of values changed, or the count fell.
    void Sync(wxPlotterSource& source, unsigned count, bool positiveOnly);
    // Extremes of [first, end) within the synced points, edges read through the reader.
    void Range(wxPlotterPointReader& reader, unsigned first, unsigned end, double& mn,
               double& mx) const;

    unsigned GetSyncedCount() const { return m_count; }
    bool IsPositiveOnly() const { return m_positiveOnly; }
    // Blocks at a level (for the tests).
    size_t GetBlockCount(unsigned level) const
    {
        return level < MaxLevels ? m_min[level].size() : 0;
    }

private:
    void Clear();
    void ExtendLevel(unsigned level);

    bool m_valid = false;
    const wxPlotterSource* m_source = nullptr;
    uint64_t m_revision = 0;
    bool m_positiveOnly = false;
    unsigned m_count = 0;
    std::vector<double> m_min[MaxLevels];
    std::vector<double> m_max[MaxLevels];
    std::vector<double> m_piece;
};
