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
    // The instrument's own menus: whether it has them (an instrument that has them answers at
    // once), and the poll five times a second for their changes, which must not hold the window.
    MenuSupport,
    MenuPoll,
};

// The time-out of a kind of wait, in milliseconds.
long VXMWaitMs(VXMWait wait);

// How long an acquisition may go without a record: a few of the instrument's measuring cycles,
// or, when it did not tell its cycle (cycleSeconds not positive), a wait that finds out whether
// it sends at all.
long VXMOutputWaitMs(float cycleSeconds);

// The longest command line the instrument keeps (its input buffer): a longer one it drops whole.
constexpr size_t kVXMLongestCommandLine = 65536;
// The longest answer line the instrument gives. Its own texts are short: a menu description
// ("*tst? 13" to "*tst? 16") a few kilobytes, the error queue ten entries of some 30 bytes, the
// identity, and "shead? 1" is a block whose header counts its body. The longest is a text it was
// given and gives back: the command database's one text setting is the script form, and "FORM?"
// answers the quoted script of the longest "FORM" line the instrument keeps, that line less its
// header "FORM ". A line longer than this is no answer: it is cut and the exchange ends
// unanswered, the instrument found silent and told.
constexpr size_t kVXMLongestAnswer = kVXMLongestCommandLine - (sizeof "FORM " - 1);
// Input is dropped in portions of this size.
constexpr size_t kVXMFlushReadSize = 4096;

} // namespace yrk
