/*
 * Turns attribute and element texts into numbers and back, the same way in every locale. The
 * integer readers share one 64-bit parser and then narrow its result by a range check; the float
 * reader builds on the double reader in the same way. The attribute readers hand the looked-up
 * text to these parsers, which refuse a null pointer, so a missing attribute needs no check of its
 * own. A reader that returns false leaves the caller's value untouched, so a default set
 * beforehand survives.
 */
#include "src/xml/jvxml.h"

#include "src/common/jvcommon.h"

#include <tinyxml2.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <strings.h>

namespace yrk
{

namespace
{

const char* SkipBlanks(const char* p)
{
    // The terminating NUL is no blank, so the loop cannot run past the end of the text.
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
    {
        ++p;
    }
    return p;
}

bool IsDecimal(char c)
{
    return c >= '0' && c <= '9';
}

// The leading integer with sign; false without a digit or beyond int64.
bool ParseLeadingInt64(const char* text, bool allowSign, int64_t* value)
{
    if (!text)
    {
        return false;
    }
    const char* p = SkipBlanks(text);
    bool negative = false;
    if (allowSign && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        ++p;
    }
    if (!IsDecimal(*p))
    {
        return false;
    }
    uint64_t acc = 0;
    // The magnitude of the lowest int64, one more than the highest; both signs share this bound
    // while digits are gathered.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
    for (; IsDecimal(*p); ++p)
    {
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        // Tested before multiplying, so acc never passes the limit. After 922337203685477580 a
        // digit 8 is still taken and gives exactly the limit, but a 9 is refused.
        if (acc > (limit - digit) / 10)
        {
            return false;
        }
        acc = acc * 10 + digit;
    }
    // Only a negative number may reach the limit itself: 9223372036854775808 fails, while the same
    // digits after a minus give the lowest int64.
    if (!negative && acc == limit)
    {
        return false;
    }
    *value = negative ? static_cast<int64_t>(0 - acc) : static_cast<int64_t>(acc);
    return true;
}

} // namespace

bool ParseLeadingInt32(const char* text, int32_t* value)
{
    int64_t v = 0;
    // The text "2147483648" passes the 64-bit parser and is refused here, before the cast could
    // change its value.
    if (!ParseLeadingInt64(text, true, &v) || v < std::numeric_limits<int32_t>::min() ||
        v > std::numeric_limits<int32_t>::max())
    {
        return false;
    }
    *value = static_cast<int32_t>(v);
    return true;
}

bool ParseLeadingUInt32(const char* text, uint32_t* value)
{
    int64_t v = 0;
    // No lower bound is needed: with signs refused, v cannot be negative.
    if (!ParseLeadingInt64(text, false, &v) || v > std::numeric_limits<uint32_t>::max())
    {
        return false;
    }
    *value = static_cast<uint32_t>(v);
    return true;
}

bool ParseLeadingInt64(const char* text, int64_t* value)
{
    return ParseLeadingInt64(text, true, value);
}

bool ParseLeadingUInt64(const char* text, uint64_t* value)
{
    int64_t v = 0;
    if (!ParseLeadingInt64(text, false, &v))
    {
        return false;
    }
    *value = static_cast<uint64_t>(v);
    return true;
}

bool ParseLeadingDouble(const char* text, double* value)
{
    if (!text)
    {
        return false;
    }
    const char* p = SkipBlanks(text);
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    // A digit, or a point followed by a digit, must start the number.
    if (!IsDecimal(*p) && !(*p == '.' && IsDecimal(p[1])))
    {
        return false;
    }
    double v = 0.0;
    // from_chars takes no leading plus, hence the sign handled above. It would accept "inf" and
    // "nan", which the digit test keeps out. It stops at the first character that does not fit, so
    // "1.5 V" gives 1.5, and a number too large for a double, such as "1e400", is an error.
    const auto result = std::from_chars(p, p + std::strlen(p), v, std::chars_format::general);
    if (result.ec != std::errc())
    {
        return false;
    }
    *value = negative ? -v : v;
    return true;
}

bool ParseLeadingFloat(const char* text, float* value)
{
    double v = 0.0;
    if (ParseLeadingDouble(text, &v))
    {
        // Checked before the cast, since converting a double beyond the float range is undefined.
        // "1e39" is a valid double but ends here with false instead of becoming infinity.
        if (std::fabs(v) > std::numeric_limits<float>::max())
        {
            return false;
        }
        *value = static_cast<float>(v);
        return true;
    }
    // Not a number and infinity as Fixed10 writes them, and as the C library's "%f" wrote them
    // before ("-nan" too): an instrument reports NaN for a channel without signal.
    if (!text)
    {
        return false;
    }
    const char* p = SkipBlanks(text);
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
    {
        ++p;
    }
    // Only three letters are compared, so "infinity" passes the test below as well. The sign
    // matters for infinity alone; "-nan" gives the same value as "nan".
    if (strncasecmp(p, "nan", 3) == 0)
    {
        *value = std::numeric_limits<float>::quiet_NaN();
        return true;
    }
    if (strncasecmp(p, "inf", 3) == 0)
    {
        *value = negative ? -std::numeric_limits<float>::infinity()
                          : std::numeric_limits<float>::infinity();
        return true;
    }
    return false;
}

bool AttrInt32(const tinyxml2::XMLElement* e, const char* name, int32_t* value)
{
    return e && ParseLeadingInt32(e->Attribute(name), value);
}

bool AttrUInt32(const tinyxml2::XMLElement* e, const char* name, uint32_t* value)
{
    return e && ParseLeadingUInt32(e->Attribute(name), value);
}

bool AttrFloat(const tinyxml2::XMLElement* e, const char* name, float* value)
{
    return e && ParseLeadingFloat(e->Attribute(name), value);
}

bool AttrText(const tinyxml2::XMLElement* e, const char* name, wxString* value)
{
    // An attribute that is present but empty succeeds with an empty string, unlike in AttrLetter,
    // which needs a character.
    const char* text = e ? e->Attribute(name) : nullptr;
    if (!text)
    {
        return false;
    }
    *value = FromLatin1(text, std::strlen(text));
    return true;
}

bool AttrLetter(const tinyxml2::XMLElement* e, const char* name, char* value)
{
    const char* text = e ? e->Attribute(name) : nullptr;
    if (!text)
    {
        return false;
    }
    text = SkipBlanks(text);
    if (*text == '\0')
    {
        return false;
    }
    *value = *text;
    return true;
}

void SetAttrText(tinyxml2::XMLElement* e, const char* name, const wxString& value)
{
    e->SetAttribute(name, ToLatin1(value).c_str());
}

std::string Fixed10(double value)
{
    // One spelling for each value that has no digits, whatever the sign bit of a NaN.
    if (std::isnan(value))
    {
        return "nan";
    }
    if (std::isinf(value))
    {
        return value < 0 ? "-inf" : "inf";
    }
    return FormatC("%.10f", value);
}

std::string PrintXml(const tinyxml2::XMLDocument& doc)
{
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    const char* text = printer.CStr();
    // CStrSize counts the terminating NUL, which must not enter the result; the test for zero
    // keeps the subtraction from wrapping around.
    const size_t size = printer.CStrSize() > 0 ? static_cast<size_t>(printer.CStrSize()) - 1 : 0;
    std::string out;
    out.reserve(size);
    // The printer escapes '<' in text and '"' in values, so a quote inside a tag always opens
    // or closes an attribute value.
    bool inTag = false;
    // Set only between the quotes of a tag. Line breaks and indentation between elements are
    // therefore copied unchanged.
    bool inValue = false;
    for (size_t i = 0; i < size; ++i)
    {
        const char c = text[i];
        if (inValue)
        {
            if (c == '"')
                inValue = false;
            else if (c == '\t' || c == '\n' || c == '\r')
            {
                // The reference replaces the raw character, so the copy at the end of the loop is
                // skipped; otherwise both would be written.
                out += c == '\t' ? "&#9;" : c == '\n' ? "&#10;" : "&#13;";
                continue;
            }
        }
        else if (inTag)
        {
            if (c == '"')
                inValue = true;
            else if (c == '>')
                inTag = false;
        }
        else if (c == '<')
            inTag = true;
        out += c;
    }
    return out;
}

// A null element gives null again, so calls can be nested along a path and only the last result
// tested.
const tinyxml2::XMLElement* Child(const tinyxml2::XMLElement* e, const char* name)
{
    return e ? e->FirstChildElement(name) : nullptr;
}

} // namespace yrk
