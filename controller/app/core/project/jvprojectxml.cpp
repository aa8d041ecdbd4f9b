/*
 * Builds, prints and reads back the texts of a Latin-1 XML document. Callers grow a tree with Add
 * and Set or copy one out of tinyxml2; PrintLatin1Document then walks it recursively and passes
 * each attribute value and element text through EscapeLatin1. DecodeLatin1 is the way back for raw
 * texts, undoing the references that EscapeLatin1 writes.
 */
#include "controller/app/core/project/jvprojectxml.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>

#include "src/common/jvcommon.h"

namespace yrk
{

// The reference points into the children vector, so the next Add on the same parent may invalidate
// it. Finish a child before adding its sibling.
JVXmlElement& JVXmlElement::Add(const std::string& childName)
{
    children.emplace_back(childName);
    return children.back();
}

// Appends without looking for an existing name, so each attribute may be set only once per
// element. Returning the element lets calls be chained.
JVXmlElement& JVXmlElement::Set(const std::string& attribute, const wxString& value)
{
    attributes.emplace_back(attribute, value);
    return *this;
}

JVXmlElement& JVXmlElement::Set(const std::string& attribute, long value)
{
    return Set(attribute, wxString::Format("%ld", value));
}

JVXmlElement CopyLatin1Element(const tinyxml2::XMLElement& element)
{
    JVXmlElement copy(element.Name());
    for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a; a = a->Next())
        copy.Set(a->Name(), FromLatin1(std::string(a->Value())));
    // GetText gives null unless the element begins with text, so text that follows a child element
    // is not copied.
    if (const char* text = element.GetText())
        copy.text = FromLatin1(std::string(text));
    for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child;
         child = child->NextSiblingElement())
        copy.children.push_back(CopyLatin1Element(*child));
    return copy;
}

std::string EscapeLatin1(const wxString& text, bool attribute)
{
    std::string out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar::value_type c = (*it).GetValue();
        switch (c)
        {
        case '&':
            out += "&amp;";
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '"':
            out += attribute ? "&quot;" : "\"";
            continue;
        default:
            break;
        }
        // Line ends and tabs inside attributes would be read back as blanks.
        const bool control = c < 0x20 && !(!attribute && (c == '\n' || c == '\t'));
        // One byte can hold U+00E4, which goes out as 0xE4, while U+20AC becomes "&#8364;". A tab
        // becomes "&#9;" in an attribute but stays a tab in element text; a carriage return is a
        // reference in both.
        if (control || c > 0xFF || (c >= 0x7F && c < 0xA0))
            out += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
        else
            out.push_back(static_cast<char>(static_cast<unsigned char>(c)));
    }
    return out;
}

namespace
{

void Print(const JVXmlElement& e, int depth, std::string& out)
{
    const std::string indent(size_t(depth) * 4, ' ');
    out += indent + "<" + e.name;
    for (const auto& [name, value] : e.attributes)
        out += " " + name + "=\"" + EscapeLatin1(value, true) + "\"";
    if (e.children.empty() && e.text.empty())
    {
        out += "/>\n";
        return;
    }
    out += ">";
    if (!e.text.empty())
        out += EscapeLatin1(e.text, false);
    // Line breaks and indentation are added only around children, so the text of an element
    // without children is printed with no extra blanks.
    if (!e.children.empty())
    {
        out += "\n";
        for (const JVXmlElement& child : e.children)
            Print(child, depth + 1, out);
        out += indent;
    }
    out += "</" + e.name + ">\n";
}

} // namespace

std::string PrintLatin1Document(const JVXmlElement& root)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"iso8859-1\"?>\n";
    Print(root, 0, out);
    return out;
}

wxString DecodeLatin1(const char* raw)
{
    wxString out;
    if (!raw)
        return out;
    static const struct
    {
        const char* name;
        char c;
    } entities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const char* p = raw; *p;)
    {
        if (*p == '&')
        {
            const char* end = std::strchr(p, ';');
            // The ";" must lie within 12 characters of the "&", otherwise the "&" is plain text.
            // The longest hexadecimal code point, "&#x10FFFF;", has it at distance 9 and fits.
            if (end && end - p <= 12)
            {
                const std::string ref(p + 1, end);
                unsigned long code = 0;
                bool known = false;
                if (ref.size() > 1 && ref[0] == '#')
                {
                    const bool hex = ref[1] == 'x' || ref[1] == 'X';
                    const std::string digits = ref.substr(hex ? 2 : 1);
                    char* stop = nullptr;
                    code = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
                    // The digits must be used up completely, so "&#12a;" stays as written, as do
                    // zero and values beyond the Unicode range.
                    known =
                        !digits.empty() && stop && *stop == '\0' && code > 0 && code <= 0x10FFFF;
                }
                for (const auto& e : entities)
                {
                    if (ref == e.name)
                    {
                        code = static_cast<unsigned char>(e.c);
                        known = true;
                    }
                }
                if (known)
                {
                    out += wxUniChar(static_cast<unsigned int>(code));
                    // Going on behind the ";" resolves each reference once: "&amp;lt;" gives the
                    // text "&lt;", not "<".
                    p = end + 1;
                    continue;
                }
            }
        }
        // The cast to unsigned char keeps bytes from 0x80 up from turning negative. An "&" that
        // starts no known reference also ends up here.
        out += wxUniChar(static_cast<unsigned int>(static_cast<unsigned char>(*p)));
        ++p;
    }
    return out;
}

} // namespace yrk
