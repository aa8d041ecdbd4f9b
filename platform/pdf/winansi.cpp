#include "platform/pdf/winansi.h"

namespace yrk
{

namespace
{

// The code points of the bytes 0x80 to 0x9F, where code page 1252 differs from ISO-8859-1;
// 0 marks the five bytes that stand for no character.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Decodes one UTF-8 sequence at text[i]; advances i. Returns U+FFFD for a malformed one
// (over-long forms, surrogates and values past U+10FFFF included).
char32_t NextCodePoint(const std::string& text, size_t& i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i++);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0)
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    else
        return 0xFFFD;
    for (int k = 0; k < extra; ++k)
    {
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}

} // namespace

unsigned char WinAnsiByte(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    for (int k = 0; k < 32; ++k)
        if (kHighControls[k] != 0 && kHighControls[k] == cp)
            return static_cast<unsigned char>(0x80 + k);
    return 0;
}

std::string ToWinAnsi(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size())
    {
        const char32_t cp = NextCodePoint(utf8, i);
        if (cp == '\r')
            continue;
        if (cp == '\n')
        {
            out.push_back('\n');
            continue;
        }
        if (cp < 0x20 || cp == 0x7F)
        {
            out.push_back(' ');
            continue;
        }
        const unsigned char b = WinAnsiByte(cp);
        out.push_back(b != 0 ? static_cast<char>(b) : '?');
    }
    return out;
}

} // namespace yrk
