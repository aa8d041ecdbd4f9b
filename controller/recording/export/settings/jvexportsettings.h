// The "exportsettings" element that carries every setting of one export from the dialog to the
// exporter and on to its writer, and the small family that puts typed values into its
// attributes and reads them back. The element lives in memory only.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <tinyxml2.h>

namespace yrk
{

// The keys, spelled as the exporter, the writers and the dialog share them ("writecolumheaders"
// is spelled so).
namespace exportkey
{
constexpr const char* Element = "exportsettings";
constexpr const char* FileName = "filename";
constexpr const char* StartIdx = "startidx";
constexpr const char* EndIdx = "endidx";
constexpr const char* NthValue = "nthvalue";
constexpr const char* WriteHeader = "writeheader";
constexpr const char* WriteColumnHeaders = "writecolumheaders";
constexpr const char* DecimalSeparator = "decimalseparator";
constexpr const char* NumDigits = "numdigits";
constexpr const char* ExportType = "exporttype";
constexpr const char* CsvSeparator = "csvseparator";
constexpr const char* MaxNumRows = "maxnumrows";
constexpr const char* MaxFileSize = "maxfilesize";
constexpr const char* SelectedColumns = "selectedcolumns";
constexpr const char* Column = "col";
} // namespace exportkey

// Writing: the value through a C-locale stream in fixed notation with precision 10, so integers
// come out in decimal, bools as "1" or "0" and a character as itself. Setting a key again
// replaces its value.
template <typename T>
void SetXmlAttribute(tinyxml2::XMLElement* element, const char* name, const T& value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(10) << value;
    element->SetAttribute(name, out.str().c_str());
}
// Texts unchanged, as UTF-8.
void SetXmlAttribute(tinyxml2::XMLElement* element, const char* name, const wxString& value);
void SetXmlAttribute(tinyxml2::XMLElement* element, const char* name, const std::string& value);
void SetXmlAttribute(tinyxml2::XMLElement* element, const char* name, const char* value);

// Reading: false when the attribute is missing or its text is not of the type; the caller then
// applies its default. Numbers are read by the project's C-locale readers (a sign only where
// the type has one); bools only from "0" and "1"; a character is the first one of the text
// taken unchanged, so a blank or a tabulator is a separator like any other, but only an ASCII
// one (a character of several bytes is refused).
bool GetXmlAttribute(const tinyxml2::XMLElement* element, const char* name, int32_t* value);
bool GetXmlAttribute(const tinyxml2::XMLElement* element, const char* name, uint32_t* value);
bool GetXmlAttribute(const tinyxml2::XMLElement* element, const char* name, uint64_t* value);
bool GetXmlAttribute(const tinyxml2::XMLElement* element, const char* name, bool* value);
bool GetXmlAttribute(const tinyxml2::XMLElement* element, const char* name, char* value);
bool GetXmlAttribute(const tinyxml2::XMLElement* element, const char* name, std::string* value);
bool GetXmlAttribute(const tinyxml2::XMLElement* element, const char* name, wxString* value);

// A child element of that name holding one element per entry (named by `item`) with the entry
// as its text. Reading clears the list first; false when the child is missing or an entry is
// no number (the entries before it stay).
void SetXmlList(tinyxml2::XMLElement* element, const char* name, const char* item,
                const std::vector<int32_t>& list);
bool GetXmlList(const tinyxml2::XMLElement* element, const char* name, std::vector<int32_t>* list);

} // namespace yrk
