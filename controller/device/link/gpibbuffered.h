// The buffered GPIB transport: reads the device in 1024-byte portions and keeps
// what lies beyond one answer line for the next read.
#pragma once

#include "platform/io/gpib.h"

#include <string>

namespace yrk
{

class wxGPIBBuffered : public wxGPIB
{
public:
    static constexpr size_t kPortion = 1024;
    // Pause after a device read that brought nothing.
    static constexpr long kIdleMs = 50;

    const char* ClassName() const override { return "wxGPIBBuffered"; }

    // Takes up to len bytes from the read-ahead; when that gave fewer than len,
    // one device read fills the rest.
    int Read(char* buf, size_t len) override;
    // Reads one line into line (without the end sequence). Returns 0 whether a
    // line came or the time-out expired; on time-out the line is empty and every
    // byte received stays in the read-ahead. Time-out -1: no limit, 0: 1 ms.
    // Returns -1 (line empty, read-ahead kept) when the device reports an error
    // other than a time-out, so that a vanished device ends the wait, and kLineTooLong (the
    // line holds the limit's bytes) when the line passed the line limit.
    int ReadUntilEOS(std::string& line, const std::string& eos = "\n", long timeoutMs = 1000,
                     char quote = '\0') override;

    size_t ReadAheadSize() const { return m_readAhead.size(); }
    void DropHeldInput() override
    {
        m_readAhead.clear();
        wxGPIB::DropHeldInput();
    }

private:
    std::string m_readAhead;
};

} // namespace yrk
