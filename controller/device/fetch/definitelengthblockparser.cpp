#include "controller/device/fetch/definitelengthblockparser.h"

#include <algorithm>
#include <new>

namespace yrk
{

namespace
{

bool IsDigitByte(uint8_t b)
{
    return b >= '0' && b <= '9';
}

std::string Quoted(uint8_t byte)
{
    return std::string("'") + static_cast<char>(byte) + "'";
}

} // namespace

DefiniteLengthBlockParser::DefiniteLengthBlockParser()
{
    Reset();
}

void DefiniteLengthBlockParser::Reset()
{
    std::vector<uint32_t>(GROW_WORDS).swap(m_words);
    m_writePos = 0;
    m_state = STATE_WAIT_HASH;
    m_digitCount = m_digitsHeld = 0;
    m_blockLength = m_taken = 0;
    m_word = 0;
    m_errorText.clear();
}

bool DefiniteLengthBlockParser::Fail(const std::string& why)
{
    m_state = STATE_ERROR;
    m_errorText = why;
    return false;
}

bool DefiniteLengthBlockParser::AppendWord(uint32_t word)
{
    if (m_writePos == m_words.size())
    {
        try
        {
            m_words.resize(m_words.size() + GROW_WORDS);
        }
        catch (const std::bad_alloc&)
        {
            return Fail("out of memory for the block's words");
        }
    }
    m_words[m_writePos++] = word;
    return true;
}

// The byte after a block's last data byte.
bool DefiniteLengthBlockParser::FinishData(uint8_t byte)
{
    if (byte == '\n')
    {
        ++m_blocksFinished;
        m_state = STATE_WAIT_HASH;
        return true;
    }
    if (byte == '#')
    {
        // The next block follows without a line feed.
        ++m_blocksFinished;
        m_state = STATE_DIGIT_COUNT;
        return true;
    }
    return Fail("error read beginning with: " + Quoted(byte));
}

bool DefiniteLengthBlockParser::Feed(uint8_t byte)
{
    switch (m_state)
    {
    case STATE_WAIT_HASH:
        if (byte != '#')
            return false;
        m_state = STATE_DIGIT_COUNT;
        return true;
    case STATE_DIGIT_COUNT:
        if (byte < '1' || byte > '9')
            return Fail("bad digit count: " + Quoted(byte));
        m_digitCount = byte - '0';
        m_digitsHeld = 0;
        m_blockLength = 0;
        m_state = STATE_LENGTH;
        return true;
    case STATE_LENGTH:
        if (!IsDigitByte(byte))
            return Fail("bad length digit: " + Quoted(byte));
        m_blockLength = m_blockLength * 10 + (byte - '0');
        if (++m_digitsHeld < m_digitCount)
            return true;
        // Every record holds at least the date and time words; an empty block would make the
        // byte after it count as data and shift every following word.
        if (m_blockLength == 0)
            return Fail("block of length 0");
        m_taken = 0;
        m_word = 0;
        m_state = STATE_DATA;
        return true;
    case STATE_DATA:
        if (m_taken == m_blockLength)
            return FinishData(byte);
        m_word |= static_cast<uint32_t>(byte) << (8 * (m_taken % 4));
        ++m_taken;
        if (m_taken % 4 == 0)
        {
            const uint32_t word = m_word;
            m_word = 0;
            return AppendWord(word);
        }
        // Data bytes after the last whole word of a block give no word.
        return true;
    case STATE_ERROR:
        return true;
    }
    return false;
}

size_t DefiniteLengthBlockParser::Parse(const uint8_t* bytes, size_t length, size_t blockLimit)
{
    // The previous call's words were handed over before this call; reuse their room.
    m_writePos = 0;
    m_inputPos = 0;
    m_blocksFinished = 0;
    while (m_inputPos < length)
    {
        if (blockLimit != 0 && m_blocksFinished >= blockLimit)
            break;
        if (m_state == STATE_DATA && m_taken % 4 == 0 && TakeWords(bytes, length))
            continue;
        Feed(bytes[m_inputPos++]);
    }
    return 0;
}

// The fast path of the data state: whole words straight from the input, as many as both the
// block and the input hold. Gives exactly what Feed would give byte by byte.
bool DefiniteLengthBlockParser::TakeWords(const uint8_t* bytes, size_t length)
{
    const uint64_t inBlock = (m_blockLength - m_taken) / 4;
    const size_t inInput = (length - m_inputPos) / 4;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(inBlock, inInput));
    if (count == 0)
        return false;
    if (m_writePos + count > m_words.size())
    {
        const size_t steps = (m_writePos + count - m_words.size() + GROW_WORDS - 1) / GROW_WORDS;
        try
        {
            m_words.resize(m_words.size() + steps * GROW_WORDS);
        }
        catch (const std::bad_alloc&)
        {
            return false; // Feed takes the next byte and reports the failure
        }
    }
    const uint8_t* p = bytes + m_inputPos;
    uint32_t* out = m_words.data() + m_writePos;
    for (size_t i = 0; i < count; ++i, p += 4)
        out[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    m_writePos += count;
    m_taken += 4 * count;
    m_inputPos += 4 * count;
    return true;
}

} // namespace yrk
