// Reading and writing numbers and texts in our own XML documents (recording
// headers, waveform and transient parameters). Every number is parsed by our
// own C-locale readers: tinyxml2's would take "0x10" as sixteen and "-1" as an
// unsigned number.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>

namespace tinyxml2
{
class XMLDocument;
class XMLElement;
}

namespace yrk
{

// The number at the start of the text after leading white space; the rest of
// the text is ignored. False when the text does not start with such a number
// or the number does not fit the type.
bool ParseLeadingInt32(const char* text, int32_t* value);
// No sign is accepted for unsigned numbers.
bool ParseLeadingUInt32(const char* text, uint32_t* value);
bool ParseLeadingInt64(const char* text, int64_t* value);
// Up to the int64 range; no sign.
bool ParseLeadingUInt64(const char* text, uint64_t* value);
// Decimal or exponent notation with an optional sign; "inf" and "nan" are
// not numbers here.
bool ParseLeadingDouble(const char* text, double* value);
// As ParseLeadingDouble, within the float range; and the texts "nan", "inf" and "-inf" (any case,
// any sign) that Fixed10 writes for a float without a value: an instrument's answer may be one.
bool ParseLeadingFloat(const char* text, float* value);

// Attribute readers: false when the attribute is missing or does not parse.
bool AttrInt32(const tinyxml2::XMLElement* e, const char* name, int32_t* value);
bool AttrUInt32(const tinyxml2::XMLElement* e, const char* name, uint32_t* value);
bool AttrFloat(const tinyxml2::XMLElement* e, const char* name, float* value);
// A missing attribute gives false; the text is read as ISO-8859-1.
bool AttrText(const tinyxml2::XMLElement* e, const char* name, wxString* value);
// The first character after leading white space; false when there is none.
bool AttrLetter(const tinyxml2::XMLElement* e, const char* name, char* value);

// A text attribute written as ISO-8859-1.
void SetAttrText(tinyxml2::XMLElement* e, const char* name, const wxString& value);
// Fixed notation with 10 decimals (a float is widened to double first, so 0.1
// is written 0.1000000015); "nan", "inf" or "-inf" for a value that has no digits.
std::string Fixed10(double value);

// The printed document, where a tabulator, line feed or carriage return inside an attribute
// value is written as a character reference: a conforming reader turns those characters, when
// raw, into blanks, and a comment typed on two lines would come back on one.
std::string PrintXml(const tinyxml2::XMLDocument& doc);

// The first child element of that name, or none.
const tinyxml2::XMLElement* Child(const tinyxml2::XMLElement* e, const char* name);

} // namespace yrk
