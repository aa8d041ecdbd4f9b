/*
 * Collects typed answer items and renders the answers of one line as text or as binary blocks. The
 * adders can be chained and all end in Add(), which stores the value with its kind. RenderAnswers
 * later turns each item into text or bytes by that kind, and it alone places the separators and
 * the closing newline.
 */
#include "tools/vxmsim/instrument/reply.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace yrk::sim
{

Answer& Answer::Add(AnswerItem::Kind kind, int64_t intValue, float floatValue, std::string text)
{
    AnswerItem item;
    item.kind = kind;
    item.intValue = intValue;
    item.floatValue = floatValue;
    item.text = std::move(text);
    m_items.push_back(std::move(item));
    return *this;
}

Answer& Answer::Text(std::string text)
{
    return Add(AnswerItem::Text, 0, 0, std::move(text));
}

Answer& Answer::Int(int32_t value)
{
    return Add(AnswerItem::Int, value, 0, {});
}

Answer& Answer::UInt(uint32_t value)
{
    return Add(AnswerItem::UInt, value, 0, {});
}

Answer& Answer::Float(float value)
{
    return Add(AnswerItem::Float, 0, value, {});
}

Answer& Answer::Byte(uint8_t value)
{
    return Add(AnswerItem::Byte, value, 0, {});
}

// Marks the whole answer raw, not just this item: RenderAnswers then sends only the text of its
// items, so a number added to the same answer would not go out.
Answer& Answer::Raw(std::string bytes)
{
    Text(std::move(bytes));
    m_raw = true;
    return *this;
}

// A 12-byte body gives "#212" and then the bytes; an empty body gives "#10".
std::string DefiniteLengthBlock(const std::string& body)
{
    const std::string count = std::to_string(body.size());
    return "#" + std::to_string(count.size()) + count + body;
}

std::string FormatFloat(double value)
{
    // The shortest text that reads back as the same float32, so the text and the
    // binary format carry the same value (0.2 stays "0.2", 111000.125 keeps its
    // last digit). printf uses the C locale's "." here: the program never sets one.
    const float f = float(value);
    char buffer[32];
    // Nine significant digits identify every finite float32, so the last pass always fits. NaN
    // compares equal to nothing, runs through all passes and keeps the last text.
    for (int digits = 6; digits <= 9; ++digits)
    {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, double(f));
        if (std::strtof(buffer, nullptr) == f)
            break;
    }
    return buffer;
}

namespace
{

// Shifting puts the least significant byte first whatever the host's byte order: 0x01020304 goes
// out as 04 03 02 01.
void AppendWord(std::string& out, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
}

std::string ItemText(const AnswerItem& item)
{
    switch (item.kind)
    {
    case AnswerItem::Text:
        return item.text;
    case AnswerItem::Int:
    case AnswerItem::UInt:
    case AnswerItem::Byte:
        return std::to_string(item.intValue);
    case AnswerItem::Float:
        return FormatFloat(item.floatValue);
    }
    return {};
}

std::string ItemBytes(const AnswerItem& item)
{
    std::string out;
    switch (item.kind)
    {
    case AnswerItem::Text:
        out = item.text;
        break;
    case AnswerItem::Int:
    case AnswerItem::UInt:
        // The cast keeps the low 32 bits, so an Int of -1 becomes FF FF FF FF.
        AppendWord(out, static_cast<uint32_t>(item.intValue));
        break;
    case AnswerItem::Float:
    {
        uint32_t word;
        std::memcpy(&word, &item.floatValue, sizeof word);
        AppendWord(out, word);
        break;
    }
    case AnswerItem::Byte:
        out.push_back(static_cast<char>(item.intValue));
        break;
    }
    return out;
}

} // namespace

std::string BinaryBody(const Answer& answer)
{
    std::string body;
    for (const auto& item : answer.Items())
        body += ItemBytes(item);
    return body;
}

// Two answers holding the Ints 1, 2 and the Int 3 give "1,2;3" and a newline in text. In binary
// they give "#18" with 8 bytes and "#14" with 4, with no separator between the blocks, and then
// the newline.
std::string RenderAnswers(const std::vector<Answer>& answers, OutputFormat format)
{
    if (answers.empty())
        return {};
    std::string out;
    for (size_t a = 0; a < answers.size(); ++a)
    {
        const auto& items = answers[a].Items();
        if (answers[a].IsRaw())
        {
            for (const auto& item : items)
                out += item.text;
            continue;
        }
        if (format == OutputFormat::Binary)
        {
            out += DefiniteLengthBlock(BinaryBody(answers[a]));
            continue;
        }
        // A raw answer gets no ";" on either side, since its own branch above adds none.
        if (a > 0 && !answers[a - 1].IsRaw())
            out += ";";
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (i > 0)
                out += ",";
            out += ItemText(items[i]);
        }
    }
    if (!answers.back().IsRaw())
        out += "\n";
    return out;
}

} // namespace yrk::sim
