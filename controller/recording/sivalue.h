// A number typed with an optional SI prefix and unit ("20.5k", "1,5m", "5ms", "25°C"), as the
// rate, time and limit fields take it. Built from the text once and not changed afterwards.
#pragma once

#include <wx/string.h>

namespace yrk
{

class SIValue
{
public:
    // Blanks are dropped wherever they stand; then the whole text must be digits, an optional
    // "." or "," and digits, an optional prefix (n u m k M G T, case-sensitive) and unit letters,
    // "%" or the degree sign. A prefix letter right after the number is always the prefix.
    explicit SIValue(const wxString& text);

    // The number times the prefix factor, or InvalidValue() when the text was not read. The
    // invalid value is a tiny positive number, not a NaN, so a caller that uses it anyway gets
    // about 0; callers that care ask IsValid.
    double GetValue() const { return m_value; }
    bool IsValid() const { return m_valid; }
    // What followed the number and the prefix; empty when the text was not read.
    const wxString& GetUnit() const { return m_unit; }

    // The double whose bit pattern is 0x000000007FFFFFFF.
    static double InvalidValue();

private:
    double m_value;
    bool m_valid = false;
    wxString m_unit;
};

} // namespace yrk
