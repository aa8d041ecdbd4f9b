// The project document as the file holds it: ISO-8859-1 for real (characters beyond Latin-1 as
// character references), elements and attributes in the order they were added. tinyxml2 prints
// UTF-8 and escapes every "&" it is given, so the document is built in this small tree and
// printed here; the parts other modules write into tinyxml2 elements (triggers, configuration,
// whose texts are Latin-1 bytes) are copied in.
#pragma once

#include <wx/string.h>

#include <string>
#include <utility>
#include <vector>

namespace tinyxml2
{
class XMLElement;
}

namespace yrk
{

struct JVXmlElement
{
    explicit JVXmlElement(const std::string& elementName = std::string()) : name(elementName) {}

    // Adds a child at the end and returns it.
    JVXmlElement& Add(const std::string& childName);
    JVXmlElement& Set(const std::string& attribute, const wxString& value);
    JVXmlElement& Set(const std::string& attribute, long value);

    std::string name;
    std::vector<std::pair<std::string, wxString>> attributes;
    wxString text;
    std::vector<JVXmlElement> children;
};

// A copy of a tinyxml2 element and everything below it; its texts are taken as Latin-1 bytes.
JVXmlElement CopyLatin1Element(const tinyxml2::XMLElement& element);

// The declaration (version "1.0", encoding "iso8859-1") and the element, indented.
std::string PrintLatin1Document(const JVXmlElement& root);

// A text as an attribute value or element text of such a document: Latin-1 bytes, markup and
// control characters escaped, other characters as "&#N;".
std::string EscapeLatin1(const wxString& text, bool attribute);

// An attribute value or text read with entity processing switched off: its bytes as Latin-1,
// its character and entity references resolved (an unknown reference stays as written).
wxString DecodeLatin1(const char* raw);

} // namespace yrk
