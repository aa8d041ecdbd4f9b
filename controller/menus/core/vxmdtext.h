// The lexical layer of menu descriptions: blanks, comments, numbers, flags, lists and one
// NAME=value parameter. Everything works on the description's bytes and a position in them;
// nothing is copied but the parameter being read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace yrk
{

// The messages of one reading or building, innermost first.
using VXMDMessages = std::vector<std::string>;

namespace vxmd
{

// A control's window identifier is this plus its element's ID.
constexpr int kWindowIdBase = 20000;
// The window toolkit refuses identifiers above 32766, hence the highest ID.
constexpr int kMaxId = 32766 - kWindowIdBase;
// The instrument's own limits: a name of 64 characters or more and a value of 255 characters
// or more (as written) are refused.
constexpr size_t kMaxNameLength = 63;
constexpr size_t kMaxValueLength = 254;
// Real menus nest a handful of levels; the bound keeps a hostile description from exhausting
// the stack of the recursive reader and builder.
constexpr int kMaxDepth = 48;
// Words and names quoted in messages are cut here, so a huge bad word cannot flood the log.
constexpr size_t kMaxQuotedLength = 64;

constexpr size_t npos = std::string::npos;

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
inline bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// printf-style message text.
std::string Format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// A word or name as a message shows it (cut at kMaxQuotedLength).
std::string Quoted(const std::string& text);

// Skips blanks, line ends and comments between elements; the position of the next element
// word, or text.size().
size_t SkipBetweenElements(const std::string& text, size_t pos);
// The element word at pos: up to a space, tab, line end or the end of the text.
std::string WordAt(const std::string& text, size_t pos);

// A decimal integer: leading blanks skipped, an optional sign, digits; what follows the digits
// is ignored, no digits give 0. Values beyond the int range saturate.
int ParseNumber(const std::string& value);
// Whether the value starts (after blanks and a sign) with a digit.
bool HasLeadingNumber(const std::string& value);
// True exactly when the first character is "1".
bool ParseFlag(const std::string& value);
// Integers separated by ";" (AFFECTS, GROWCOLS, GROWROWS), appended to list. False (with
// "failed to parse list") on a character where a number or ";" is expected.
bool ParseList(const std::string& value, std::vector<int>& list, VXMDMessages& messages);

struct VXMDParam
{
    std::string name;
    std::string value; // quotes removed, "''" made "'"
};

// Reads one parameter at pos (the rules of the description language).
struct VXMDParamResult
{
    enum Kind
    {
        Param, // one parameter read; next is the position after it
        End,   // the element's line ended; next is the position after its line end
        Failed // a message was added
    } kind = Failed;
    size_t next = npos;
};
VXMDParamResult ReadParam(const std::string& text, size_t pos, VXMDParam& param,
                          VXMDMessages& messages);

} // namespace vxmd
} // namespace yrk
