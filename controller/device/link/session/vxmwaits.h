// How long each kind of wait on the instrument may take: the one table every exchange uses.
#pragma once

#include <cstddef>

namespace yrk
{

enum class VXMWait
{
    // One command line going out.
    Write,
    // The answer line of a question, and the error query's.
    Answer,
    // A command that answers once carried out (";*opc?").
    Completion,
    // Each byte of a definite-length block's header, and each block's body.
    Block,
    // The error query asked after an answer that did not come: an instrument that answers at
    // all answers it within this time.
    Recheck,
    // Dropping stale input before a command: a line that never goes quiet cannot keep it longer.
    Flush,
    // After the continuous output went off, the rest of the record under way.
    Drain,
    // A line quiet this long carries no more of a record.
    StreamQuiet,
    // A serial instrument needs this long after its port opened before it listens.
    Settle,
    // The device search's probe of one port or address: the identity question, its answer (an
    // instrument that is there answers at once), the time an instrument gets to come out of the
    // reset before it, and the "GTL" after it.
    ProbeWrite,
    ProbeAnswer,
    ProbeReset,
    ProbeGoodbye,
};

// The time-out of a kind of wait, in milliseconds.
long VXMWaitMs(VXMWait wait);

// How long an acquisition may go without a record: a few of the instrument's measuring cycles,
// or, when it did not tell its cycle (cycleSeconds not positive), a wait that finds out whether
// it sends at all.
long VXMOutputWaitMs(float cycleSeconds);

// The longest answer line the instrument gives: its longest answers are texts (the script form
// of "FORM?", the error queue, the identity), and it keeps no line longer than 64 KiB, so it
// never answers one either. A line longer than this is cut: the exchange ends unanswered.
constexpr size_t kVXMLongestAnswer = 65536;
// Input is dropped in portions of this size.
constexpr size_t kVXMFlushReadSize = 4096;

} // namespace yrk
