#include "src/vxmdataformatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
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

// The exponent of engineering notation for a magnitude, from -15 to 15.
int Exponent(double magnitude)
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
    : m_digits(digits), m_separator(separator), m_dataType(dataType), m_unit(unit), m_gmt(gmt)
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

// Seconds since 1970, shown as a date of the local time zone.
void VXMDataFormatter::FormatDate(double value)
{
    int64_t seconds = 0;
    struct tm parts = {};
    time_t t = 0;
    if (!ToInt64(value, seconds) || (t = static_cast<time_t>(seconds)) != seconds ||
        !localtime_r(&t, &parts))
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
        m_result.Replace(".", wxString(wxUniChar(static_cast<unsigned char>(m_separator))));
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
