// Cuts the instrument's continuous output into definite-length blocks ("#", one digit n, n length
// digits, then that many data bytes) and collects their data as 4-byte little-endian words.
// A pure state machine over bytes: no I/O, no logging, no clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace yrk
{

class DefiniteLengthBlockParser
{
public:
    enum State
    {
        STATE_WAIT_HASH = 0,   // waiting for "#"
        STATE_DIGIT_COUNT = 1, // waiting for the number of length digits
        STATE_LENGTH = 2,      // reading the length digits
        STATE_DATA = 3,        // reading the block's data
        STATE_ERROR = 5        // malformed stream: every byte is ignored until Reset
    };

    // Room for 1020 words to begin with; the buffer grows by as much when a call needs more.
    static constexpr size_t GROW_WORDS = 1020;

    DefiniteLengthBlockParser();

    // Back to waiting for "#", with an empty buffer of the initial size.
    void Reset();

    // One byte through the state machine; false when the byte was rejected.
    bool Feed(uint8_t byte);

    // Feeds bytes until all are used or, when blockLimit is not 0, until that many blocks were
    // finished in this call. Returns the buffer position where this call's words begin; they end
    // at GetWritePos(). The words of earlier calls are gone: the buffer is rewound at the start
    // of every call, so it never holds more than one call's words however long the stream runs.
    size_t Parse(const uint8_t* bytes, size_t length, size_t blockLimit = 0);

    State GetState() const { return m_state; }
    const uint32_t* GetBuffer() const { return m_words.data(); }
    size_t GetWritePos() const { return m_writePos; }
    // Room in the buffer, in words.
    size_t GetCapacity() const { return m_words.size(); }
    // How many input bytes the last Parse call used, and how many blocks it finished.
    size_t GetInputPos() const { return m_inputPos; }
    size_t GetBlocksFinished() const { return m_blocksFinished; }
    // Why the parser entered the error state, for the log; empty otherwise.
    const std::string& GetErrorText() const { return m_errorText; }

private:
    bool Fail(const std::string& why);
    bool AppendWord(uint32_t word);
    bool FinishData(uint8_t byte);
    bool TakeWords(const uint8_t* bytes, size_t length);

    std::vector<uint32_t> m_words;
    size_t m_writePos = 0;
    State m_state = STATE_WAIT_HASH;
    unsigned m_digitCount = 0;  // length digits announced
    unsigned m_digitsHeld = 0;  // length digits read so far
    uint64_t m_blockLength = 0; // data bytes of the current block
    uint64_t m_taken = 0;       // data bytes of the current block taken so far
    uint32_t m_word = 0;        // the current word's bytes so far
    size_t m_inputPos = 0;
    size_t m_blocksFinished = 0;
    std::string m_errorText;
};

} // namespace yrk
