#pragma once
// The answers of one command line and how they go out in the two output formats:
// "FRMT 0" text (answers joined by ";", list items by ",") and "FRMT 1" binary
// (one IEEE 488.2 definite-length block per answer, numbers as little-endian
// 4-byte words). Either way the line ends in "\n".
#include <cstdint>
#include <string>
#include <vector>

namespace yrk::sim
{

enum class OutputFormat
{
    Text = 0,
    Binary = 1
};

// One item of an answer. Numbers keep their type so that the binary form can
// send 4-byte words (Int, Float) or a single byte (Byte).
struct AnswerItem
{
    enum Kind
    {
        Text,
        Int,
        Float,
        Byte,
        UInt
    };
    Kind kind = Text;
    std::string text;
    int64_t intValue = 0;
    float floatValue = 0;
};

// The answer of one query: one or more items (a list value has many).
class Answer
{
public:
    Answer& Text(std::string text);
    Answer& Int(int32_t value);
    Answer& UInt(uint32_t value);
    Answer& Float(float value);
    Answer& Byte(uint8_t value);
    // Bytes that go out exactly as given in both formats, with nothing added
    // after them when they end the line (an answer that frames itself).
    Answer& Raw(std::string bytes);
    const std::vector<AnswerItem>& Items() const { return m_items; }
    bool IsRaw() const { return m_raw; }

private:
    Answer& Add(AnswerItem::Kind kind, int64_t intValue, float floatValue, std::string text);

    std::vector<AnswerItem> m_items;
    bool m_raw = false;
};

// The bytes of an answer in binary format, without the block framing.
std::string BinaryBody(const Answer& answer);
// "#" + digit count + byte count + bytes.
std::string DefiniteLengthBlock(const std::string& body);
// A number as the text form sends it.
std::string FormatFloat(double value);
// All answers of one line in the given format, "\n" appended; empty when there
// is no answer at all (a line of settings only is not answered).
std::string RenderAnswers(const std::vector<Answer>& answers, OutputFormat format);

} // namespace yrk::sim
