/*
 * Converts typed values to text in the attributes and child elements of an XML element, and reads
 * them back. The overloads are chosen by the C++ type of the value, and the numeric readers leave
 * the parsing to the ParseLeading functions. Failure is told by the result alone, so a caller can
 * tell a missing or unreadable setting from a stored one.
 */
#include "controller/recording/export/settings/jvexportsettings.h"

#include "src/xml/jvxml.h"

#include <cstring>

namespace yrk
{

void SetXmlAttribute(tinyxml2::XMLElement* element, const char* name, const wxString& value)
{
    // The buffer from utf8_str() is a temporary that lives to the end of this statement; that is
    // long enough, because tinyxml2 copies the text into the attribute.
    element->SetAttribute(name, value.utf8_str().data());
}

void SetXmlAttribute(tinyxml2::XMLElement* element, const char* name, const std::string& value)
{
    element->SetAttribute(name, value.c_str());
}

void SetXmlAttribute(tinyxml2::XMLElement* element, const char* name, const char* value)
{
    element->SetAttribute(name, value);
}

bool GetXmlAttribute(const tinyxml2::XMLElement* element, const char* name, int32_t* value)
{
    return element && ParseLeadingInt32(element->Attribute(name), value);
}

bool GetXmlAttribute(const tinyxml2::XMLElement* element, const char* name, uint32_t* value)
{
    return element && ParseLeadingUInt32(element->Attribute(name), value);
}

bool GetXmlAttribute(const tinyxml2::XMLElement* element, const char* name, uint64_t* value)
{
    return element && ParseLeadingUInt64(element->Attribute(name), value);
}

bool GetXmlAttribute(const tinyxml2::XMLElement* element, const char* name, bool* value)
{
    int64_t v = 0;
    // Parsed as a number, then limited to two values: "2" or "-1" fails instead of counting as
    // true, and *value stays as it was.
    if (!element || !ParseLeadingInt64(element->Attribute(name), &v) || (v != 0 && v != 1))
    {
        return false;
    }
    *value = v == 1;
    return true;
}

bool GetXmlAttribute(const tinyxml2::XMLElement* element, const char* name, char* value)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    // A separator is written into UTF-8 text as one byte: the first byte of a longer character
    // (0xC2 of a middle dot) would stand alone there, no character at all.
    if (!text || *text == '\0' || static_cast<unsigned char>(*text) >= 0x80)
    {
        return false;
    }
    *value = *text;
    return true;
}

bool GetXmlAttribute(const tinyxml2::XMLElement* element, const char* name, std::string* value)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    if (!text)
    {
        return false;
    }
    *value = text;
    return true;
}

bool GetXmlAttribute(const tinyxml2::XMLElement* element, const char* name, wxString* value)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    if (!text)
    {
        return false;
    }
    *value = wxString::FromUTF8(text);
    return true;
}

void SetXmlList(tinyxml2::XMLElement* element, const char* name, const char* item,
                const std::vector<int32_t>& list)
{
    tinyxml2::XMLElement* child = element->InsertNewChildElement(name);
    for (int32_t entry : list)
    {
        std::ostringstream out;
        // A global locale with digit grouping could otherwise turn 65500 into "65.500", which
        // would not read back as the same number.
        out.imbue(std::locale::classic());
        out << entry;
        child->InsertNewChildElement(item)->SetText(out.str().c_str());
    }
}

bool GetXmlList(const tinyxml2::XMLElement* element, const char* name, std::vector<int32_t>* list)
{
    list->clear();
    const tinyxml2::XMLElement* child = Child(element, name);
    if (!child)
    {
        return false;
    }
    // Entries are taken in document order whatever their element names are; a child without
    // entries gives an empty list and true.
    for (const tinyxml2::XMLElement* e = child->FirstChildElement(); e; e = e->NextSiblingElement())
    {
        int32_t v = 0;
        if (!ParseLeadingInt32(e->GetText(), &v))
        {
            return false;
        }
        list->push_back(v);
    }
    return true;
}

} // namespace yrk
