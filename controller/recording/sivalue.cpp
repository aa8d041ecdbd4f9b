/*
 * Scans the text once from left to right, collecting digits, prefix and unit, and converts the
 * number only if the scan reaches the end. The constructor starts out with the invalid value, so
 * each early return leaves the object invalid.
 */
#include "controller/recording/sivalue.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace yrk
{

namespace
{

bool IsDigit(wxUniChar c)
{
    // ASCII digits only, which makes the casts to char in the constructor lossless.
    return c >= '0' && c <= '9';
}

bool IsUnitChar(wxUniChar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '%' || c == 0xB0;
}

double PrefixFactor(wxUniChar c)
{
    switch (static_cast<wxChar>(c))
    {
    case 'n':
        return 1e-9;
    case 'u':
        return 1e-6;
    case 'm':
        return 1e-3;
    case 'k':
        return 1e3;
    case 'M':
        return 1e6;
    case 'G':
        return 1e9;
    case 'T':
        return 1e12;
    default:
        // 0 means "not a prefix"; the constructor tests for it before applying the factor.
        return 0.0;
    }
}

} // namespace

double SIValue::InvalidValue()
{
    const uint64_t bits = 0x000000007FFFFFFFull;
    double value;
    // Copying the bytes is the defined way to reinterpret a bit pattern. With all exponent bits 0
    // the result is about 1e-314.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

SIValue::SIValue(const wxString& text) : m_value(InvalidValue())
{
    wxString s = text;
    s.Replace(" ", "");
    const size_t n = s.length();
    size_t i = 0;
    std::string whole, fraction;
    while (i < n && IsDigit(s[i]))
        whole += static_cast<char>(s[i++].GetValue());
    if (i < n && (s[i] == '.' || s[i] == ','))
        ++i;
    while (i < n && IsDigit(s[i]))
        fraction += static_cast<char>(s[i++].GetValue());
    double factor = 1.0;
    // "1,5m" gives 1.5 * 0.001 = 0.0015 with no unit, "5ms" gives 0.005 with the unit "s".
    if (i < n && PrefixFactor(s[i]) != 0.0)
        factor = PrefixFactor(s[i++]);
    const size_t unitStart = i;
    while (i < n && IsUnitChar(s[i]))
        ++i;
    // Something was left over, such as the sign in "-5" or the second mark in "1.2.3".
    if (i != n)
        return;
    // The mark is whatever the C library reads as one, so the conversion below never stops at it.
    const char* point = std::localeconv()->decimal_point;
    const std::string number = whole + (point && *point ? point : ".") + fraction;
    char* end = nullptr;
    const double parsed = std::strtod(number.c_str(), &end);
    m_unit = s.Mid(unitStart);
    // Catches text without a digit, such as "k" or an empty one, where strtod converts nothing.
    // "5." and ".5" pass.
    if (end != number.c_str() + number.size())
        return;
    m_value = parsed * factor;
    m_valid = true;
}

} // namespace yrk
