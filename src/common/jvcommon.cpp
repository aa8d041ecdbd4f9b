/*
 * Turns numbers into text and back, rounds and clamps them, splits and recodes texts, and
 * implements the measuring modes and their sets on top of these helpers. The number-to-text
 * functions go through FormatC, which switches the calling thread to the C locale for the length
 * of one call. In the other direction both text constructors rely on StringToLong to reject
 * anything that is not a plain number. A mode set is one bit mask, and its searches First, Next
 * and Get share a cursor, so a walk must start with First.
 */
#include "src/common/jvcommon.h"

#include <wx/log.h>
#include <wx/translation.h>

#include <cerrno>

#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <locale.h>
#include <vector>

namespace yrk
{

namespace
{

// The C locale as an object, made once; uselocale switches only the calling
// thread, so formatting stays thread-safe while the program runs in another
// locale.
locale_t CLocale()
{
    // A static local is initialised on the first call, even with several threads calling. It is
    // never freed, because every later FormatC call needs it.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

} // namespace

std::string FormatC(const char* format, ...)
{
    // The thread's former locale is kept and put back before the return; otherwise the caller
    // would go on running in the C locale.
    locale_t previous = uselocale(CLocale());
    va_list args;
    va_start(args, format);
    char small[128];
    // vsnprintf uses up the list it is given, so the first try works on a copy and leaves args
    // intact for a second pass.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string out;
    // n is the full length without the terminating zero: 127 characters still fit into small, 128
    // need the second pass with 129 bytes. A negative n, a formatting error, leaves the result
    // empty.
    if (n >= 0 && static_cast<size_t>(n) < sizeof small)
    {
        out.assign(small, static_cast<size_t>(n));
    }
    else if (n >= 0)
    {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, args);
        out.assign(big.data(), static_cast<size_t>(n));
    }
    va_end(args);
    uselocale(previous);
    return out;
}

wxString IntToString(int value)
{
    return wxString(FormatC("%i", value));
}

wxString LongToString(long value)
{
    return wxString(FormatC("%li", value));
}

wxString FloatToString(float value)
{
    return wxString(FormatC("%f", static_cast<double>(value)));
}

wxString DoubleToString(double value)
{
    return wxString(FormatC("%lf", value));
}

bool StringToLong(const wxString& text, long* value)
{
    size_t i = 0;
    const size_t n = text.length();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    if (i == n)
    {
        return false;
    }
    // Accumulate as a negative number: its range holds the magnitude of LONG_MIN.
    long acc = 0;
    const long min = std::numeric_limits<long>::min();
    for (; i < n; ++i)
    {
        if (!IsDigit(text[i]))
        {
            return false;
        }
        const long digit = static_cast<long>(text[i].GetValue() - '0');
        // Tests before multiplying, since signed overflow is undefined. The division truncates
        // towards zero, which gives the exact lower limit for acc. With a 64-bit long and acc at
        // -922337203685477580, a digit 8 passes and reaches the minimum exactly, while a 9 is
        // refused.
        if (acc < (min + digit) / 10)
        {
            return false;
        }
        acc = acc * 10 - digit;
    }
    if (!negative)
    {
        // The minimum has no positive counterpart, so negating it would overflow.
        if (acc == min)
        {
            return false;
        }
        acc = -acc;
    }
    // A null pointer is allowed and makes this a pure check. On failure the caller's value stays
    // untouched.
    if (value)
    {
        *value = acc;
    }
    return true;
}

int64_t LeadingInteger(const char* text)
{
    if (!text)
    {
        return 0;
    }
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
    {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    const int64_t max = std::numeric_limits<int64_t>::max();
    int64_t acc = 0;
    bool saturated = false;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const int digit = *p - '0';
        // Once saturated, further digits are only skipped. "-9223372036854775808" also takes this
        // path, and the minimum returned is its exact value.
        if (saturated || acc > (max - digit) / 10)
        {
            saturated = true;
            continue;
        }
        acc = acc * 10 + digit;
    }
    if (saturated)
    {
        return negative ? std::numeric_limits<int64_t>::min() : max;
    }
    return negative ? -acc : acc;
}

int32_t ClampToInt32(int64_t value)
{
    if (value < std::numeric_limits<int32_t>::min())
    {
        return std::numeric_limits<int32_t>::min();
    }
    if (value > std::numeric_limits<int32_t>::max())
    {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

float RoundHalfUp(float value)
{
    // Negative inputs and NaN give 0.
    if (!(value >= 0.0f))
    {
        return 0.0f;
    }
    const float whole = std::floor(value);
    // Comparing the fraction avoids adding 0.5 first, which in float would lift 0.49999997 to 1.
    // So 2.5 gives 3 and 2.4 gives 2.
    return (value - whole >= 0.5f) ? whole + 1.0f : whole;
}

int32_t RoundToInt(float value)
{
    const float r = RoundHalfUp(value);
    // The limit is 2^31, because a float cannot hold 2^31 - 1. Casting a value at or above it,
    // infinity included, would be undefined.
    if (r >= 2147483648.0f)
    {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(r);
}

int64_t RoundToInt64(float value)
{
    const float r = RoundHalfUp(value);
    if (r >= 9223372036854775808.0f)
    {
        return std::numeric_limits<int64_t>::max();
    }
    return static_cast<int64_t>(r);
}

wxArrayString SplitString(const wxString& text, const wxString& separator)
{
    wxArrayString pieces;
    // An empty separator would be found at pos again and again without moving on, so the loop
    // would never end.
    if (separator.empty())
    {
        pieces.Add(text);
        return pieces;
    }
    size_t pos = 0;
    for (;;)
    {
        const size_t hit = text.find(separator, pos);
        if (hit == wxString::npos)
        {
            pieces.Add(text.substr(pos));
            return pieces;
        }
        pieces.Add(text.substr(pos, hit - pos));
        pos = hit + separator.length();
    }
}

// Works in one pass from the left, so a separator formed by the joining stays: removing "ab" from
// "aabb" leaves "ab".
wxString RemoveAll(const wxString& text, const wxString& separator)
{
    wxString out;
    for (const wxString& piece : SplitString(text, separator))
    {
        out += piece;
    }
    return out;
}

bool IsDigit(wxUniChar c)
{
    // Only ASCII digits count, which keeps the subtraction of '0' in StringToLong within 0 to 9.
    return c >= '0' && c <= '9';
}

std::string ToLatin1(const wxString& text)
{
    std::string out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar::value_type code = (*it).GetValue();
        out.push_back(code < 256 ? static_cast<char>(static_cast<unsigned char>(code)) : '?');
    }
    return out;
}

wxString JVSystemErrorText(int error)
{
    return wxSysErrorMsgStr(static_cast<unsigned long>(error != 0 ? error : EIO));
}

wxString JVByteText(char byte)
{
    const auto value = static_cast<unsigned char>(byte);
    // The space is left out on purpose of the quoted range and appears as 0x20.
    if (value > 0x20 && value < 0x7F)
        return wxString::Format("\"%c\"", byte);
    return wxString::Format("0x%02X", unsigned(value));
}

wxString FromLatin1(const char* bytes, size_t length)
{
    wxString out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        // Where char is signed, a byte such as 0xE9 would be negative without the step through
        // unsigned char.
        out += wxUniChar(static_cast<unsigned int>(static_cast<unsigned char>(bytes[i])));
    }
    return out;
}

// ---------------------------------------------------------------------------

MeasuringMode::MeasuringMode(const wxString& text)
{
    long value = 0;
    // The range is checked on the long, before narrowing, so a large number cannot wrap into a
    // valid mode. Otherwise m_value keeps its default, Invalid.
    if (StringToLong(text, &value) && value >= 0 && value <= 4)
    {
        m_value = static_cast<int32_t>(value);
    }
}

wxString MeasuringMode::GetName() const
{
    // The names are translated, so they change with the user's language; ToString gives the
    // number, which does not.
    switch (m_value)
    {
    case Norm:
        return _("Norm");
    case CEharm:
        return _("CEharm");
    case Flick:
        return _("Flick");
    case Harm:
        return _("Harm");
    case Trans:
        return _("Trans");
    default:
        return _("Invalid");
    }
}

wxString MeasuringMode::ToString() const
{
    return IntToString(m_value);
}

// Tokens are not trimmed: "0,2,,7" split at "," gives the mask 5, but in "1, 2" the second token
// counts only if the space is a delimiter too.
MeasuringModeList::MeasuringModeList(const wxString& text, const wxString& delimiters)
{
    wxString token;
    auto take = [this](const wxString& t)
    {
        long value = 0;
        if (StringToLong(t, &value) && value >= 0 && value <= 4)
        {
            Add(static_cast<int>(value));
        }
    };
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        if (delimiters.find(*it) != wxString::npos)
        {
            take(token);
            token.clear();
        }
        else
        {
            token += *it;
        }
    }
    // The last token has no delimiter behind it and must be taken here.
    take(token);
}

int MeasuringModeList::Add(int mode)
{
    // Also guards the shift below, which is undefined for a negative count such as that of an
    // invalid mode.
    if (!MeasuringMode::IsValid(mode))
    {
        return -1;
    }
    m_mask |= 1u << mode;
    return 0;
}

int MeasuringModeList::Remove(int mode)
{
    if (!MeasuringMode::IsValid(mode))
    {
        return -1;
    }
    m_mask &= ~(1u << mode);
    return 0;
}

bool MeasuringModeList::Contains(int mode) const
{
    return MeasuringMode::IsValid(mode) && (m_mask & (1u << mode)) != 0;
}

int MeasuringModeList::Count() const
{
    int n = 0;
    // Each step clears the lowest set bit: 22, 20, 16, 0 makes three. Bits above 4 set through
    // SetMask count as well.
    for (uint32_t m = m_mask; m != 0; m &= m - 1)
    {
        ++n;
    }
    return n;
}

int MeasuringModeList::First(bool set) const
{
    m_cursor = 0;
    return Next(set);
}

int MeasuringModeList::Next(bool set) const
{
    // With mask 5, First(true) gives 0 and Next(true) gives 2, then -1. Searches for set and for
    // clear bits move the same cursor.
    for (int bit = m_cursor; bit < 32; ++bit)
    {
        if (((m_mask >> bit) & 1u) == (set ? 1u : 0u))
        {
            m_cursor = bit + 1;
            return bit;
        }
    }
    return -1;
}

MeasuringMode MeasuringModeList::Get(int index) const
{
    if (index < 0 || index >= Count())
    {
        return MeasuringMode();
    }
    int bit = First(true);
    for (int i = 0; i < index; ++i)
    {
        bit = Next(true);
    }
    // A bit above 4 is counted by the index but comes out as an invalid mode.
    return MeasuringMode(bit);
}

wxString MeasuringModeList::ToNames() const
{
    wxString out;
    for (int mode = 0; mode <= 4; ++mode)
    {
        if (Contains(mode))
        {
            if (!out.empty())
            {
                out += ",";
            }
            out += MeasuringMode(mode).GetName();
        }
    }
    return out;
}

wxString MeasuringModeList::ToNumbers(const wxString& separator) const
{
    wxString out;
    bool first = true;
    // Walks the modes directly rather than with First and Next, so a search in progress keeps its
    // place. Mask 22 with ";" gives "1;2;4".
    for (int mode = 0; mode <= 4; ++mode)
    {
        if (Contains(mode))
        {
            if (!first)
            {
                out += separator;
            }
            first = false;
            out += IntToString(mode);
        }
    }
    return out;
}

} // namespace yrk
