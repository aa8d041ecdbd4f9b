#pragma once
// One connection to the instrument (the pseudo-terminal, or one GPIB handle):
// received bytes become lines for the instrument, and its answers wait in an
// output queue, one message per answer, shaped by the --fault in force.
#include <cstdint>
#include <deque>
#include <random>
#include <string>

#include "tools/vxmsim/instrument/instrument.h"
#include "tools/vxmsim/instrument/lineparser.h"
#include "tools/vxmsim/options.h"

namespace yrk::sim
{

// --log: every received line, one per line, control bytes escaped; each line is
// written with one write() to a file opened for appending, so it is there at once.
class CommandLog
{
public:
    ~CommandLog();
    // Opens or makes the log; false with the reason in `error`, also when the path turns out
    // not to be a regular file (it is opened without waiting, so a FIFO cannot hold us).
    bool Open(const std::string& path, std::string& error);
    void Write(const std::string& line);
    // "\n" -> \n, "\r" -> \r, "\t" -> \t, '\\' -> \\, other control bytes -> \xHH.
    static std::string Escape(const std::string& line);

private:
    int m_fd = -1;
};

class Session
{
public:
    // How long the slow fault holds an answer back.
    static constexpr int64_t kSlowDelayMs = 2000;

    Session(Instrument& instrument, const Fault& fault, CommandLog* log, int id);
    int Id() const { return m_id; }

    // Bytes from the controller, at time `nowMs` (steady clock).
    void Receive(const char* data, size_t size, int64_t nowMs);
    // An answer or output record to send, subject to the fault.
    void Queue(std::string message, int64_t nowMs);

    // Whether output is due now, and when the next message falls due (-1: none).
    bool HasDueOutput(int64_t nowMs) const;
    int64_t NextDueMs() const;
    // Takes up to `max` bytes of due output, stopping after the byte `eos` when
    // it is 0..255. `end` tells whether the last byte taken ends a message (or is
    // the end-of-string byte).
    std::string TakeOutput(size_t max, int64_t nowMs, bool& end, int eos = -1);
    // Device clear: pending output and a partial line are dropped.
    void Clear();

    Instrument& Device() { return m_instrument; }

private:
    // The silent-after fault has used up its answers: lines are only logged.
    bool Silenced() const
    {
        return m_fault.kind == FaultKind::SilentAfter && m_answered >= m_fault.lines;
    }

    struct Message
    {
        std::string bytes;
        size_t sent = 0;
        int64_t dueMs = 0;
    };

    Instrument& m_instrument;
    Fault m_fault;
    CommandLog* m_log;
    int m_id;
    LineReader m_reader;
    std::deque<Message> m_output;
    std::mt19937 m_random{12345};
    long m_answered = 0; // answers sent (for silent-after)
};

} // namespace yrk::sim
