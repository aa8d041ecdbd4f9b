#pragma once
// --paced: the pseudo-terminal carries bytes as fast as a serial line at the instrument's baud
// rate would, not all at once. A byte takes ten bit times (start bit, eight data bits, stop
// bit), so a large record trickles in over tens or hundreds of milliseconds, as it does on a
// real line, and a reader that competes with the fetch thread finds a record half arrived.
// Pure arithmetic over a steady clock in nanoseconds.
#include <cstddef>
#include <cstdint>

namespace yrk::sim
{

class PacedLine
{
public:
    explicit PacedLine(long baud);
    int64_t ByteNs() const { return m_byteNs; }
    // Bytes were queued at `nowNs` while the line may have been idle: a line that has finished
    // its last byte starts the next one now, not in the past.
    void Wake(int64_t nowNs);
    // How many queued bytes the line has carried to the far end by `nowNs`.
    size_t Ready(int64_t nowNs) const;
    // `count` bytes went out.
    void Sent(size_t count);
    // When the next byte will have arrived.
    int64_t NextNs() const { return m_lineNs + m_byteNs; }

private:
    int64_t m_byteNs;
    // The time up to which the line has carried every byte sent so far.
    int64_t m_lineNs = 0;
};

} // namespace yrk::sim
