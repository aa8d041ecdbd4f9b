// The nine fields of the motor's type-plate form as data: their names (which are also the
// script's variable names and the parameter files' keys), the colour rule of a typed text and
// the conversion of a text to the number the script and the files use. No windows here.
#pragma once

#include <string>
#include <vector>

namespace yrk
{

// The window id of the torque adjustment "mk", the one field found by its id.
constexpr int kTorqueAdjustmentFieldId = 10025;

// pn, nn, pz, fn, un, jn, cn, rk, mk: the order of every read, write, file and script (the
// number of poles comes third, not in the order the form shows).
const std::vector<std::string>& MotorFieldNames();

// The colour rule: a field is white when its whole text is digits with at most one decimal
// point after the first digit; "mk" also admits a leading minus sign. No blanks, no exponent.
// A text longer than the longest number the form writes itself is no value of the form and is
// not read at all: a paste of any length is judged at once, in a fixed stack.
class MotorFieldRules
{
public:
    // "-" with the 309 digits of the largest double and six decimals.
    static constexpr size_t MaxValidLength = 317;

    bool IsValid(const std::string& name, const std::string& text) const;
    bool MatchesUnsigned(const std::string& text) const;
    bool MatchesSigned(const std::string& text) const;
};

// The whole text as a finite decimal number, as the C locale reads one: leading blanks, a sign,
// digits with at most one decimal point, an optional exponent, nothing left over. Infinity,
// NaN, hexadecimal numbers and numbers beyond the range of a double are refused.
bool ParseDecimal(const std::string& text, double& value);

// The number a field gives to the script and the files: a finite decimal, and for the number
// of poles "pz" one above 0 (the script divides by it).
bool ParseFieldValue(const std::string& name, const std::string& text, double& value);

// "%lf": six decimals, a decimal point whatever the process's locale.
std::string FormatSixDecimals(double value);

} // namespace yrk
