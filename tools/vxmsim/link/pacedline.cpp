/*
 * Keeps one time mark that Sent moves on byte by byte and Ready measures against.
 */
#include "tools/vxmsim/link/pacedline.h"

#include <algorithm>

namespace yrk::sim
{

namespace
{
constexpr int64_t kBitsPerByte = 10;
constexpr int64_t kNsPerSecond = 1000000000;
} // namespace

// At 9600 baud a byte takes 1041666 ns; the floor of 1 prevents division by zero.
PacedLine::PacedLine(long baud) : m_byteNs(kBitsPerByte * kNsPerSecond / std::max(1L, baud))
{
}

void PacedLine::Wake(int64_t nowNs)
{
    m_lineNs = std::max(m_lineNs, nowNs);
}

size_t PacedLine::Ready(int64_t nowNs) const
{
    return nowNs <= m_lineNs ? 0 : size_t((nowNs - m_lineNs) / m_byteNs);
}

void PacedLine::Sent(size_t count)
{
    m_lineNs += int64_t(count) * m_byteNs;
}

} // namespace yrk::sim
