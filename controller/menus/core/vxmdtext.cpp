/*
 * Breaks the text of a menu description into words, parameters, numbers, flags and lists. The
 * caller owns the reading position: SkipBetweenElements and ReadParam take a byte offset and hand
 * back where to go on, so no state is kept between calls. ReadParam delivers a value as plain
 * text, which ParseNumber, ParseFlag or ParseList can then interpret. ReadParam and ParseList
 * report an error by their result and append a message to the caller's vector.
 */
#include "controller/menus/core/vxmdtext.h"

#include <climits>
#include <cstdarg>
#include <cstdio>

namespace yrk::vxmd
{

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The measuring pass uses up the list it is given, so it gets a copy and args stays fresh for
    // the writing pass.
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    // An empty result and a formatting error (negative size) both give an empty string.
    if (size > 0)
    {
        // vsnprintf also writes a terminating zero: "abc" needs 4 bytes, and the second resize
        // cuts back to 3.
        out.resize(size_t(size) + 1);
        std::vsnprintf(&out[0], out.size(), format, args);
        out.resize(size_t(size));
    }
    va_end(args);
    return out;
}

std::string Quoted(const std::string& text)
{
    // 64 bytes come back whole; 65 become the first 64 plus three dots.
    if (text.size() <= kMaxQuotedLength)
        return text;
    return text.substr(0, kMaxQuotedLength) + "...";
}

namespace
{

// Skips to the line end that closes a comment (not past it).
size_t SkipComment(const std::string& text, size_t pos)
{
    // Stopping on the line end matters to ReadParam, which takes it as the end of the element.
    const size_t end = text.find('\n', pos);
    return end == npos ? text.size() : end;
}

// Blanks and a comment on the element's own line.
size_t SkipInLine(const std::string& text, size_t pos)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    if (pos < text.size() && text[pos] == '#')
        pos = SkipComment(text, pos);
    return pos;
}

} // namespace

size_t SkipBetweenElements(const std::string& text, size_t pos)
{
    // A comment leaves pos on its line end, which the next round skips as ordinary space.
    while (pos < text.size())
    {
        const char c = text[pos];
        if (IsBlank(c) || c == '\n')
            ++pos;
        else if (c == '#')
            pos = SkipComment(text, pos);
        else
            break;
    }
    return pos;
}

// The position is not advanced, so the caller adds the word's length. A "#" inside a word does not
// end it. pos must not lie beyond text.size(), or substr throws.
std::string WordAt(const std::string& text, size_t pos)
{
    size_t end = pos;
    while (end < text.size() && !IsBlank(text[end]) && text[end] != '\n')
        ++end;
    return text.substr(pos, end - pos);
}

int ParseNumber(const std::string& value)
{
    size_t i = 0;
    while (i < value.size() && IsBlank(value[i]))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
    {
        negative = value[i] == '-';
        ++i;
    }
    // Accumulated as a negative number, so that INT_MIN itself is reachable.
    long long acc = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    {
        acc = acc * 10 - (value[i] - '0');
        // Leaving at the first excess keeps acc small enough that the next multiplication cannot
        // overflow long long, however many digits follow.
        if (acc < INT_MIN)
            return negative ? INT_MIN : INT_MAX;
    }
    if (negative)
        return int(acc);
    // "2147483648" ends with acc equal to INT_MIN, whose positive counterpart does not fit an int,
    // so it becomes INT_MAX.
    return acc < -INT_MAX ? INT_MAX : int(-acc);
}

// Tells a real "0" from text such as "abc", for which ParseNumber also gives 0. The prefix rules
// must stay the same as there.
bool HasLeadingNumber(const std::string& value)
{
    size_t i = 0;
    while (i < value.size() && IsBlank(value[i]))
        ++i;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        ++i;
    return i < value.size() && value[i] >= '0' && value[i] <= '9';
}

// Only the first byte counts: "10" is true, " 1" is false.
bool ParseFlag(const std::string& value)
{
    return !value.empty() && value[0] == '1';
}

// " 1;;-2" appends 1 and -2. Numbers read before an error stay in the list.
bool ParseList(const std::string& value, std::vector<int>& list, VXMDMessages& messages)
{
    size_t i = 0;
    const size_t n = value.size();
    for (;;)
    {
        while (i < n && IsBlank(value[i]))
            ++i;
        // Reached for an empty value and after a closing ";", so "3;" is a valid list of one.
        if (i == n)
            return true;
        if (value[i] == ';')
        {
            // An empty place adds nothing.
            ++i;
            continue;
        }
        size_t digits = i;
        if (value[digits] == '+' || value[digits] == '-')
            ++digits;
        size_t end = digits;
        while (end < n && value[end] >= '0' && value[end] <= '9')
            ++end;
        if (end == digits)
        {
            messages.push_back("failed to parse list");
            return false;
        }
        list.push_back(ParseNumber(value.substr(i, end - i)));
        i = end;
        // A blank after a number ends the list without an error: "1 ;2" gives just 1.
        if (i == n || IsBlank(value[i]))
            return true;
        if (value[i] != ';')
        {
            messages.push_back("failed to parse list");
            return false;
        }
        ++i;
    }
}

VXMDParamResult ReadParam(const std::string& text, size_t pos, VXMDParam& param,
                          VXMDMessages& messages)
{
    // The result starts as Failed, so the error paths only add their message and return.
    VXMDParamResult result;
    const size_t n = text.size();
    pos = SkipInLine(text, pos);
    if (pos >= n)
    {
        result.kind = VXMDParamResult::End;
        result.next = n;
        return result;
    }
    if (text[pos] == '\n')
    {
        result.kind = VXMDParamResult::End;
        result.next = pos + 1;
        return result;
    }
    if (!IsLetter(text[pos]))
    {
        messages.push_back("parameter names can only start with an character");
        return result;
    }
    // The name is everything up to the next "=", blanks included: "COLS =2" gives "COLS " with its
    // blank.
    const size_t equals = text.find('=', pos);
    if (equals == npos)
    {
        messages.push_back("unexpected end of input. expected \"=\".");
        return result;
    }
    param.name.assign(text, pos, equals - pos);
    if (param.name.size() > kMaxNameLength)
    {
        // No element knows a name this long; it is refused like any other unknown name.
        messages.push_back(Format("Error handling the parameter '%s'. Please check for "
                                  "syntactical and semantical correctness.",
                                  Quoted(param.name).c_str()));
        return result;
    }
    param.value.clear();
    size_t i = equals + 1;
    // Counts bytes as written, so a doubled quote counts 2 though it adds one character to the
    // value.
    size_t written = 0;
    if (i < n && text[i] == '\'')
    {
        ++i;
        for (;;)
        {
            if (i >= n)
            {
                messages.push_back("unexpected end of input. expected \"'\".");
                return result;
            }
            if (text[i] == '\'')
            {
                // A quote followed by another is a literal one: 'it''s' gives it's. A single quote
                // closes the value.
                if (i + 1 < n && text[i + 1] == '\'')
                {
                    param.value.push_back('\'');
                    written += 2;
                    i += 2;
                }
                else
                {
                    ++i;
                    break;
                }
            }
            else
            {
                param.value.push_back(text[i]);
                ++written;
                ++i;
            }
            if (written > kMaxValueLength)
            {
                messages.push_back("parameter arguments can only be 255 characters large!");
                return result;
            }
        }
    }
    else
    {
        const size_t start = i;
        // Only a blank or line end stops an unquoted value; "1#x" is taken whole, and nothing
        // after "=" gives an empty value.
        while (i < n && !IsBlank(text[i]) && text[i] != '\n')
            ++i;
        if (i - start > kMaxValueLength)
        {
            messages.push_back("parameter arguments can only be 255 characters large!");
            return result;
        }
        param.value.assign(text, start, i - start);
    }
    result.kind = VXMDParamResult::Param;
    // The line end itself is left for the next call, which then reports End.
    result.next = SkipInLine(text, i);
    return result;
}

} // namespace yrk::vxmd
