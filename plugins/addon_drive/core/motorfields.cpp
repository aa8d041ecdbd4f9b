/*
 * Checks the text of number fields and converts between text and double. The two checks are
 * separate: MotorFieldRules looks at the shape of the text alone, while ParseFieldValue goes
 * through ParseDecimal, which accepts more. So "1e3" breaks the colour rule and yet parses as
 * 1000. The parsers write their output parameter only on success, so a caller keeps its old value
 * after a refusal.
 */
#include "plugins/addon_drive/core/motorfields.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include <locale.h>

namespace yrk
{

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits, an optional decimal point and optional digits after it, from `from` to the end: at
// least one digit before the point.
bool IsUnsignedNumber(const std::string& text, size_t from)
{
    if (text.size() > MotorFieldRules::MaxValidLength)
        return false;
    size_t i = from;
    const size_t n = text.size();
    while (i < n && IsDigit(text[i]))
        ++i;
    if (i == from)
        return false;
    if (i < n && text[i] == '.')
        ++i;
    while (i < n && IsDigit(text[i]))
        ++i;
    // Anything left over refuses the text: "12." passes, while "1.2.3" stops at the second point.
    return i == n;
}

} // namespace

const std::vector<std::string>& MotorFieldNames()
{
    static const std::vector<std::string> names = {"pn", "nn", "pz", "fn", "un",
                                                   "jn", "cn", "rk", "mk"};
    return names;
}

bool MotorFieldRules::MatchesUnsigned(const std::string& text) const
{
    return IsUnsignedNumber(text, 0);
}

bool MotorFieldRules::MatchesSigned(const std::string& text) const
{
    // For "-" alone the check starts at 1, finds no digit and fails; an empty text fails from 0.
    return IsUnsignedNumber(text, !text.empty() && text[0] == '-' ? 1 : 0);
}

bool MotorFieldRules::IsValid(const std::string& name, const std::string& text) const
{
    return name == "mk" ? MatchesSigned(text) : MatchesUnsigned(text);
}

bool ParseDecimal(const std::string& text, double& value)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\v' ||
                     text[i] == '\f' || text[i] == '\r'))
        ++i;
    // Only characters accepted here are copied, so strtod_l never gets to see "inf", "nan" or a
    // hexadecimal number.
    std::string number;
    if (i < n && (text[i] == '+' || text[i] == '-'))
    {
        if (text[i] == '-')
            number.push_back('-');
        ++i;
    }
    size_t digits = 0;
    while (i < n && IsDigit(text[i]))
        number.push_back(text[i++]), ++digits;
    if (i < n && text[i] == '.')
    {
        number.push_back(text[i++]);
        while (i < n && IsDigit(text[i]))
            number.push_back(text[i++]), ++digits;
    }
    // Digits on both sides of the point count together: ".5" and "5." pass, "." does not.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E'))
    {
        std::string exponent = "e";
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            exponent.push_back(text[j++]);
        const size_t first = j;
        while (j < n && IsDigit(text[j]))
            exponent.push_back(text[j++]);
        // Without digits the "e" is a character left over.
        if (j == first)
            return false;
        number += exponent;
        i = j;
    }
    if (i != n)
        return false;
    // The C locale's reading whatever the process's locale is; overflow gives an infinity.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char* end = nullptr;
    const double parsed = strtod_l(number.c_str(), &end, c);
    // "1e999" is read as infinity and refused here; "1e-999" is read as 0 and accepted.
    if (end != number.c_str() + number.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool ParseFieldValue(const std::string& name, const std::string& text, double& value)
{
    double parsed = 0.0;
    if (!ParseDecimal(text, parsed))
        return false;
    // Refuses 0 and negative numbers before the caller's value is touched.
    if (name == "pz" && !(parsed > 0.0))
        return false;
    value = parsed;
    return true;
}

std::string FormatSixDecimals(double value)
{
    // The longest "%f" of a double: 309 digits, sign, point and six decimals.
    char buffer[400];
    // to_chars writes no terminating zero, so the end of the text comes from result.ptr: 1.5 gives
    // the eight characters "1.500000".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

} // namespace yrk
