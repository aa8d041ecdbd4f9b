#include "src/common/vxmdataformatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

namespace yrk
{

namespace
{
constexpr int kPrefixZero = 4; // index of the empty prefix

// Decimals beyond this carry nothing a double holds and would make the
// rounding factor overflow.
constexpr int kMaxDecimals = 30;

// Always "." whatever the process locale says.
std::string Fixed(double value, int decimals)
{
    char buffer[400];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return std::string();
    return std::string(buffer, result.ptr);
}

// The exponent of engineering notation for a magnitude, from -15 to 15: -15 below 10^-12,
// 3 more for every power of 1000 reached, 15 from 10^15 on.
int ExponentByLimits(double magnitude)
{
    static const double limits[] = {1e-12, 1e-9, 1e-6, 1e-3, 1.0, 1e3, 1e6, 1e9, 1e12, 1e15};
    int c = -15;
    for (double limit : limits)
    {
        if (magnitude < limit)
            return c;
        c += 3;
    }
    return 15;
}

// The same, one look-up per binary exponent: an octave [2^k, 2^(k+1)) holds at most one of the
// limits, so the exponent is that of the octave's start, or 3 more from that limit on.
struct ExponentTable
{
    int8_t base[2048];
    double limit[2048];
    ExponentTable()
    {
        for (int e = 0; e < 2048; ++e)
        {
            const double low = e == 0 ? 0.0 : std::ldexp(1.0, e - 1023);
            const double high = std::ldexp(1.0, e - 1022);
            base[e] = static_cast<int8_t>(ExponentByLimits(low));
            limit[e] = std::numeric_limits<double>::infinity();
            const int atHigh = ExponentByLimits(std::nextafter(high, 0.0));
            if (atHigh != base[e])
            {
                // The one limit inside the octave: the least magnitude that reaches atHigh.
                for (double l : {1e-12, 1e-9, 1e-6, 1e-3, 1.0, 1e3, 1e6, 1e9, 1e12, 1e15})
                    if (l > low && l < high)
                        limit[e] = l;
            }
        }
    }
};

const ExponentTable& Exponents()
{
    static const ExponentTable table;
    return table;
}

inline int Exponent(double magnitude, const ExponentTable& table = Exponents())
{
    uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const size_t e = static_cast<size_t>((bits >> 52) & 0x7FF);
    return table.base[e] + (magnitude >= table.limit[e] ? 3 : 0);
}

double PrefixScale(wxUniChar first)
{
    switch (static_cast<char>(first.GetValue() < 128 ? first.GetValue() : 0))
    {
    case 'G':
        return 1e-9;
    case 'M':
        return 1e-6;
    case 'T':
        return 1e-12;
    case 'k':
        return 1e-3;
    case 'm':
        return 1e3;
    case 'n':
        return 1e9;
    case 'p':
        return 1e12;
    case 'u':
        return 1e6;
    default:
        return 1.0;
    }
}

// 10^k for k from 0 to 30, as std::pow gives it: the narrow path must scale by
// exactly the factors the wide one uses.
struct PowerTable
{
    double up[kMaxDecimals + 1];
    double exponent[31]; // 10^(-c) for c from -15 to 15, index c + 15
    PowerTable()
    {
        for (int k = 0; k <= kMaxDecimals; ++k)
            up[k] = std::pow(10.0, k);
        for (int c = -15; c <= 15; ++c)
            exponent[c + 15] = std::pow(10.0, -c);
    }
};

const PowerTable& Powers()
{
    static const PowerTable table;
    return table;
}

const char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233"
                           "34353637383940414243444546474849505152535455565758596061626364656667"
                           "6869707172737475767778798081828384858687888990919293949596979899";

// The decimal digits of n, most significant first, ending before `end`.
char* PutDigits(uint64_t n, char* end)
{
    while (n >= 100)
    {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * (n % 100), 2);
        n /= 100;
    }
    if (n >= 10)
    {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * n, 2);
    }
    else
        *--end = static_cast<char>('0' + n);
    return end;
}

// Truncation toward zero to a 64-bit integer, false where none exists.
bool ToInt64(double value, int64_t& out)
{
    double t = std::trunc(value);
    if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
        return false;
    out = static_cast<int64_t>(t);
    return true;
}
} // namespace

VXMDataFormatter::VXMDataFormatter()
{
    FillPrefixes();
}

VXMDataFormatter::VXMDataFormatter(int digits, char separator, int dataType, const wxString& unit,
                                   bool gmt)
    : m_digits(digits), m_separator(AsciiSeparator(separator)), m_dataType(dataType), m_unit(unit),
      m_gmt(gmt)
{
    FillPrefixes();
}

VXMDataFormatter::VXMDataFormatter(int digits, wxUniChar separator, int dataType,
                                   const wxString& unit, bool gmt)
    : m_digits(digits), m_separator(AsciiSeparator(separator)), m_dataType(dataType), m_unit(unit),
      m_gmt(gmt)
{
    FillPrefixes();
}

void VXMDataFormatter::FillPrefixes()
{
    static const char* const prefixes[9] = {"p", "n", "u", "m", "", "k", "M", "G", "T"};
    for (int i = 0; i < 9; ++i)
        m_prefixes[i] = prefixes[i];
}

const wxString& VXMDataFormatter::Format(double value)
{
    if (!std::isfinite(value))
    {
        m_result = "----";
        return m_result;
    }
    switch (m_dataType)
    {
    case 1:
    case 4:
        m_result = Fixed(value, 0);
        break;
    case 2:
        return FormatWithPrefix(value, wxString());
    case 3:
    case 6:
        FormatDate(value);
        break;
    case 5:
    case 7:
        FormatTime(value);
        break;
    case 8:
    {
        int64_t whole = 0;
        if (!ToInt64(value, whole))
            m_result = "----";
        else
            FormatBits(static_cast<int32_t>(static_cast<uint32_t>(whole)));
        break;
    }
    default:
        m_result.Printf("DATATYPE: %i", m_dataType);
        break;
    }
    return m_result;
}

void VXMDataFormatter::AppendFormatted(double value, std::string& out)
{
    char text[FastRoom];
    if (const char* end = FormatFast(value, text))
    {
        out.append(text, static_cast<size_t>(end - text));
        return;
    }
    const wxScopedCharBuffer wide = Format(value).utf8_str();
    out.append(wide.data(), wide.length());
}

// Whole cells are whole numbers; a fraction, a negative zero or a value that is no number goes
// the long way, so that "%.0lf" rounding stays the one rule.
char* VXMDataFormatter::FormatWholeFast(double value, char* out) const
{
    if (!(std::fabs(value) < 9.0e15) || value != std::trunc(value) ||
        (value == 0.0 && std::signbit(value)))
        return nullptr;
    char digits[24];
    char* end = digits + sizeof digits;
    char* begin = PutDigits(static_cast<uint64_t>(std::fabs(value)), end);
    if (value < 0.0)
        *out++ = '-';
    std::memcpy(out, begin, static_cast<size_t>(end - begin));
    return out + (end - begin);
}

// FormatWithPrefix(value, "") with show-unit off, where the rounded number is an integer of
// at most eight digits: its digits with the separator put in give what the fixed-point print
// of that integer over 10^d gives, since the division is off by less than half a unit of the
// last decimal. None where that does not hold or the text is not plain ASCII.
char* VXMDataFormatter::FormatNumberFast(double value, char* out) const
{
    const auto separator = static_cast<unsigned char>(m_separator);
    if (m_showUnit || separator >= 128 || !std::isfinite(value))
        return nullptr;
    if (value == 0.0)
    {
        out[0] = '0';
        out[1] = static_cast<char>(separator);
        out[2] = '0';
        return out + 3;
    }
    static const PowerTable& powers = Powers();
    static const ExponentTable& exponents = Exponents();
    const int c = Exponent(std::fabs(value), exponents);
    const double scaled = value * powers.exponent[c + 15];
    const double magnitude = std::fabs(scaled);
    if (!std::isfinite(scaled))
        return nullptr;
    const int integerDigits = magnitude < 10.0 ? 1 : magnitude < 100.0 ? 2 : 3;
    const int decimals = std::clamp(m_digits - integerDigits, 0, kMaxDecimals);
    if (decimals > 7)
        return nullptr;
    const double shifted = scaled * powers.up[decimals];
    if (!(std::fabs(shifted) < 99999999.0))
        return nullptr;
    // floor(shifted + 0.5) without a library call: truncation, one down below zero.
    const double sum = shifted + 0.5;
    int64_t whole = static_cast<int64_t>(sum);
    if (static_cast<double>(whole) > sum)
        --whole;
    const bool negative = whole < 0;
    const uint32_t n = static_cast<uint32_t>(negative ? -whole : whole);

    // The eight digits of n with leading zeros, in two independent halves.
    char digits[16];
    const uint32_t high = n / 10000;
    const uint32_t low = n % 10000;
    std::memcpy(digits, kDigitPairs + 2 * (high / 100), 2);
    std::memcpy(digits + 2, kDigitPairs + 2 * (high % 100), 2);
    std::memcpy(digits + 4, kDigitPairs + 2 * (low / 100), 2);
    std::memcpy(digits + 6, kDigitPairs + 2 * (low % 100), 2);
    std::memset(digits + 8, 0, 8);
    const int length = 1 + (n >= 10) + (n >= 100) + (n >= 1000) + (n >= 10000) + (n >= 100000) +
                       (n >= 1000000) + (n >= 10000000);
    const int shown = std::max(length, decimals + 1);
    const int integers = shown - decimals;
    const char* first = digits + 8 - shown;

    char* p = out;
    if (negative)
        *p++ = '-';
    // Fixed eight-byte copies, each then cut to its length.
    std::memcpy(p, first, 8);
    p += integers;
    if (decimals > 0)
    {
        *p++ = static_cast<char>(separator);
        std::memcpy(p, first + integers, 8);
        p += decimals;
    }
    if (c != 0)
    {
        *p++ = 'E';
        if (c < 0)
            *p++ = '-';
        const int e = c < 0 ? -c : c;
        if (e >= 10)
        {
            std::memcpy(p, kDigitPairs + 2 * e, 2);
            p += 2;
        }
        else
            *p++ = static_cast<char>('0' + e);
    }
    return p;
}

// Seconds since 1970, shown as a date of the local time zone.
void VXMDataFormatter::FormatDate(double value)
{
    int64_t seconds = 0;
    struct tm parts = {};
    time_t t = 0;
    if (!IsDate(value) || !ToInt64(value, seconds) ||
        (t = static_cast<time_t>(seconds)) != seconds || !localtime_r(&t, &parts))
    {
        m_result = "----";
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday);
    m_result = text;
}

// Milliseconds; their low 32 bits make the instant, shown as a time of day.
void VXMDataFormatter::FormatTime(double value)
{
    int64_t whole = 0;
    if (!ToInt64(value, whole))
    {
        m_result = "----";
        return;
    }
    uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(whole));
    time_t seconds = static_cast<time_t>(low / 1000u);
    unsigned millis = low % 1000u;
    struct tm parts = {};
    if (!(m_gmt ? gmtime_r(&seconds, &parts) : localtime_r(&seconds, &parts)))
    {
        m_result = "----";
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03u", parts.tm_hour, parts.tm_min,
                  parts.tm_sec, millis);
    m_result = text;
}

const wxString& VXMDataFormatter::FormatNumber(double value)
{
    m_showUnit = true;
    wxString prefix = GetAutoPrefix(value);
    FormatWithPrefix(value, prefix);
    m_showUnit = false;
    return m_result;
}

const wxString& VXMDataFormatter::FormatWithPrefix(double value, const wxString& prefix)
{
    if (!std::isfinite(value))
    {
        m_result = "------";
        return m_result;
    }
    if (value == 0.0)
    {
        m_result = "0.0";
        if (m_showUnit)
            m_result << ' ' << m_unit;
    }
    else
    {
        int c = Exponent(std::fabs(value));
        double scaled =
            prefix.empty() ? value * std::pow(10.0, -c) : value * PrefixScale(prefix[0]);
        if (!std::isfinite(scaled))
        {
            // A prefix far too small for the value: no number to show.
            m_result = "------";
            return m_result;
        }
        double magnitude = std::fabs(scaled);
        int integerDigits = magnitude < 10.0 ? 1 : magnitude < 100.0 ? 2 : 3;
        // Fewer digits than integer digits show the whole number.
        int decimals = std::clamp(m_digits - integerDigits, 0, kMaxDecimals);
        // Halves round toward +infinity, for negative values too; a value
        // too large to carry decimals is whole already.
        double factor = std::pow(10.0, decimals);
        double shifted = scaled * factor;
        if (std::fabs(shifted) < 4503599627370496.0) // 2^52
            scaled = std::floor(shifted + 0.5) / factor;

        // The unit and the prefix are appended as text, never taken into a
        // format, so a "%" in them shows as it stands.
        std::string number = Fixed(scaled, decimals);
        m_result = wxString::FromAscii(number.c_str());
        if (!prefix.empty())
            m_result << ' ' << prefix << m_unit;
        else
        {
            if (c != 0)
                m_result << 'E' << c;
            if (m_showUnit)
                m_result << ' ' << m_unit;
        }
    }
    if (m_separator != '.')
        m_result.Replace(".", wxString(1, wxUniChar(m_separator)));
    return m_result;
}

const wxString& VXMDataFormatter::GetAutoPrefix(double value) const
{
    int index = kPrefixZero;
    if (value == 0.0 || !std::isfinite(value))
        return m_prefixes[index];
    double v = std::fabs(value);
    // The table ends at "p" and "T"; magnitudes beyond keep the outermost.
    while (v < 1.0 && index > 0)
    {
        v *= 1000.0;
        --index;
    }
    while (v >= 1000.0 && index < 8)
    {
        v /= 1000.0;
        ++index;
    }
    return m_prefixes[index];
}

const wxString& VXMDataFormatter::FormatBits(int32_t bits)
{
    uint32_t word = static_cast<uint32_t>(bits);
    int length = std::max(m_digits, 0);
    std::string text(size_t(length), '0');
    for (int i = 0; i < length; ++i)
        if (word & (1u << (i % 32)))
            text[size_t(i)] = '1';
    m_result = wxString::FromAscii(text.c_str());
    return m_result;
}

} // namespace yrk
