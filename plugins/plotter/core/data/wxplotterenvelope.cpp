/*
 * Finds the smallest and largest value in a range of plotter points without reading each point
 * again. Sync keeps a pyramid of block extremes: the lowest level is read from the source, and
 * each higher level merges groups of blocks from the one below. Range combines the largest blocks
 * that fit and scans the ragged ends through a wxPlotterPointReader, which buffers pieces of the
 * source. Sync must run before Range, and the reader must be reset to the same source. Extremes
 * are passed in and only widened, so calls can be chained.
 */
#include "plugins/plotter/core/data/wxplotterenvelope.h"

#include <algorithm>
#include <cmath>

#include "plugins/plotter/core/data/wxplottersource.h"

void wxPlotterScanMinMax(const double* v, unsigned n, bool positiveOnly, double& mn, double& mx)
{
    // Four independent pairs keep the comparisons from waiting on each other. A comparison with
    // NaN is false, so NaN never replaces an extreme.
    double mn0 = mn, mn1 = mn, mn2 = mn, mn3 = mn;
    double mx0 = mx, mx1 = mx, mx2 = mx, mx3 = mx;
    unsigned i = 0;
    if (!positiveOnly)
    {
        for (; i + 4 <= n; i += 4)
        {
            mn0 = v[i] < mn0 ? v[i] : mn0;
            mx0 = v[i] > mx0 ? v[i] : mx0;
            mn1 = v[i + 1] < mn1 ? v[i + 1] : mn1;
            mx1 = v[i + 1] > mx1 ? v[i + 1] : mx1;
            mn2 = v[i + 2] < mn2 ? v[i + 2] : mn2;
            mx2 = v[i + 2] > mx2 ? v[i + 2] : mx2;
            mn3 = v[i + 3] < mn3 ? v[i + 3] : mn3;
            mx3 = v[i + 3] > mx3 ? v[i + 3] : mx3;
        }
        // The last one to three points go to the first pair: with n = 10 the loop above takes 0 to
        // 7, this one 8 and 9.
        for (; i < n; ++i)
        {
            mn0 = v[i] < mn0 ? v[i] : mn0;
            mx0 = v[i] > mx0 ? v[i] : mx0;
        }
    }
    else
    {
        for (; i < n; ++i)
        {
            const double x = v[i];
            if (x > 0.0)
            {
                mn0 = x < mn0 ? x : mn0;
                mx0 = x > mx0 ? x : mx0;
            }
        }
    }
    // Pairs that saw no point still hold the caller's extremes, so merging them changes nothing.
    mn = std::min(std::min(mn0, mn1), std::min(mn2, mn3));
    mx = std::max(std::max(mx0, mx1), std::max(mx2, mx3));
}

// ---------------------------------------------------------------------------------------------

void wxPlotterPointReader::Reset(wxPlotterSource* source, unsigned limit, unsigned piece)
{
    m_source = source;
    m_piece = std::clamp(piece, 1u, PieceSize);
    // Without a source the limit is 0, which makes Scan return before it reads.
    m_limit = source ? std::min(limit, source->GetCount()) : 0;
    m_first = 0;
    m_count = 0;
}

const double* wxPlotterPointReader::Read(unsigned first, unsigned end)
{
    // The pointer returned is good only until the next Read, which may refill or move the buffer.
    // first must not exceed m_limit, or the unsigned m_limit - first below wraps. With m_piece 100
    // and a limit of 250, reading 200 to 210 on a miss fetches 50 points.
    if (first >= m_first && end <= m_first + m_count)
        return m_buffer.data() + (first - m_first);
    // A new piece from first on, as long as the limit allows: the next read usually follows.
    const unsigned count = std::max(end - first, std::min(m_piece, m_limit - first));
    if (m_buffer.size() < count)
        m_buffer.resize(std::max<size_t>(count, PieceSize));
    m_source->GetValues(first, count, m_buffer.data());
    m_first = first;
    m_count = count;
    return m_buffer.data();
}

void wxPlotterPointReader::Scan(unsigned first, unsigned end, bool positiveOnly, double& mn,
                                double& mx)
{
    end = std::min(end, m_limit);
    while (first < end)
    {
        const unsigned piece = std::min(end - first, PieceSize);
        wxPlotterScanMinMax(Read(first, first + piece), piece, positiveOnly, mn, mx);
        first += piece;
    }
}

// ---------------------------------------------------------------------------------------------

void wxPlotterEnvelope::Clear()
{
    for (unsigned l = 0; l < MaxLevels; ++l)
    {
        m_min[l].clear();
        m_max[l].clear();
    }
    m_count = 0;
}

void wxPlotterEnvelope::Sync(wxPlotterSource& source, unsigned count, bool positiveOnly)
{
    // Growth alone keeps the finished blocks; this relies on the revision changing whenever points
    // already read change.
    if (!m_valid || m_source != &source || m_revision != source.GetRevision() ||
        m_positiveOnly != positiveOnly || count < m_count)
    {
        Clear();
        m_valid = true;
        m_source = &source;
        m_revision = source.GetRevision();
        m_positiveOnly = positiveOnly;
    }
    const unsigned blockSize = 1u << BlockShift;
    size_t done = m_min[0].size();
    // Only whole blocks are stored. If BlockShift were 6, 1000 points would give 15 blocks, and
    // Range would scan the last 40 points itself.
    const size_t wanted = count >> BlockShift;
    if (wanted > done)
    {
        m_min[0].resize(wanted);
        m_max[0].resize(wanted);
        // Whole pieces of blocks at a time: one call to the source for many points.
        const size_t blocksPerPiece = wxPlotterPointReader::PieceSize >> BlockShift;
        // PieceSize must hold at least one block, otherwise blocks would be 0 and the loop below
        // would not advance.
        m_piece.resize(blocksPerPiece << BlockShift);
        while (done < wanted)
        {
            const size_t blocks = std::min(blocksPerPiece, wanted - done);
            const unsigned first = unsigned(done << BlockShift);
            source.GetValues(first, unsigned(blocks << BlockShift), m_piece.data());
            for (size_t b = 0; b < blocks; ++b)
            {
                double mn = HUGE_VAL, mx = -HUGE_VAL;
                wxPlotterScanMinMax(m_piece.data() + (b << BlockShift), blockSize, positiveOnly, mn,
                                    mx);
                m_min[0][done + b] = mn;
                m_max[0][done + b] = mx;
            }
            done += blocks;
        }
    }
    // Levels go from low to high because each one reads the level just extended below it.
    for (unsigned l = 1; l < MaxLevels; ++l)
        ExtendLevel(l);
    m_count = count;
}

void wxPlotterEnvelope::ExtendLevel(unsigned level)
{
    const std::vector<double>& lowMin = m_min[level - 1];
    const std::vector<double>& lowMax = m_max[level - 1];
    std::vector<double>& mins = m_min[level];
    std::vector<double>& maxs = m_max[level];
    const size_t wanted = lowMin.size() >> LevelShift;
    const size_t per = size_t(1) << LevelShift;
    // Starts after the parents already made, and makes a parent only once all its children exist;
    // finished blocks therefore need no update.
    for (size_t b = mins.size(); b < wanted; ++b)
    {
        double mn = HUGE_VAL, mx = -HUGE_VAL;
        // An empty block holds +inf and -inf and so never widens the extremes.
        for (size_t k = b * per; k < (b + 1) * per; ++k)
        {
            mn = std::min(mn, lowMin[k]);
            mx = std::max(mx, lowMax[k]);
        }
        mins.push_back(mn);
        maxs.push_back(mx);
    }
}

void wxPlotterEnvelope::Range(wxPlotterPointReader& reader, unsigned first, unsigned end,
                              double& mn, double& mx) const
{
    end = std::min(end, m_count);
    if (first >= end)
        return;
    const unsigned blockSize = 1u << BlockShift;
    // Besides saving work, this keeps a <= b below, provided MinRange is at least one block: a
    // short range inside a single block would round to a start behind its end.
    if (end - first < MinRange)
    {
        reader.Scan(first, end, m_positiveOnly, mn, mx);
        return;
    }
    // Rounds the start up and the end down to block borders, which needs a power of two. With
    // blocks of 64, 100 to 1000 gives a = 128 and b = 960.
    const unsigned a = (first + blockSize - 1) & ~(blockSize - 1);
    const unsigned b = end & ~(blockSize - 1);
    reader.Scan(first, a, m_positiveOnly, mn, mx);
    reader.Scan(b, end, m_positiveOnly, mn, mx);
    // Whole blocks [ia, ib) of one level; the inner part moves up a level while the next level
    // has whole blocks inside.
    size_t ia = a >> BlockShift, ib = b >> BlockShift;
    const size_t per = size_t(1) << LevelShift;
    for (unsigned level = 0;; ++level)
    {
        const std::vector<double>& mins = m_min[level];
        const std::vector<double>& maxs = m_max[level];
        // Continuing with LevelShift 2, blocks [2, 15) give ja = 4 and jb = 12: blocks 2, 3 and 12
        // to 14 are merged here, and 4 to 11 go on as [1, 3) one level up.
        const size_t ja = (ia + per - 1) & ~(per - 1);
        const size_t jb = ib & ~(per - 1);
        const bool up = level + 1 < MaxLevels && ja < jb;
        // When the climb ends here, the left loop takes all the remaining blocks.
        const size_t leftEnd = up ? ja : ib;
        for (size_t k = ia; k < leftEnd; ++k)
        {
            mn = std::min(mn, mins[k]);
            mx = std::max(mx, maxs[k]);
        }
        if (!up)
            return;
        for (size_t k = jb; k < ib; ++k)
        {
            mn = std::min(mn, mins[k]);
            mx = std::max(mx, maxs[k]);
        }
        ia = ja >> LevelShift;
        ib = jb >> LevelShift;
    }
}
