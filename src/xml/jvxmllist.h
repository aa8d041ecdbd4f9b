// Numbers and number lists in our parameter documents (waveform and transient parameters): a
// list is a group element holding one item element per value. Numbers are written and read in
// the C locale by the readers of jvxml.h.
#pragma once

#include "src/common/jvcommon.h"
#include "src/xml/jvxml.h"

#include <tinyxml2.h>

#include <cstdint>
#include <string>
#include <vector>

namespace yrk
{
namespace xmlnum
{

inline std::string Number(int32_t v)
{
    return FormatC("%d", v);
}

inline std::string Number(uint32_t v)
{
    return FormatC("%u", v);
}

inline std::string Number(float v)
{
    return Fixed10(static_cast<double>(v));
}

inline std::string Number(bool v)
{
    return v ? "1" : "0";
}

inline bool Parse(const char* text, int32_t* v)
{
    return ParseLeadingInt32(text, v);
}

inline bool Parse(const char* text, uint32_t* v)
{
    return ParseLeadingUInt32(text, v);
}

inline bool Parse(const char* text, float* v)
{
    return ParseLeadingFloat(text, v);
}

template <typename T>
void SaveList(tinyxml2::XMLElement* parent, const char* group, const char* item,
              const std::vector<T>& list)
{
    tinyxml2::XMLElement* g = parent->InsertNewChildElement(group);
    for (const T& v : list)
    {
        g->InsertNewChildElement(item)->SetText(Number(v).c_str());
    }
}

// An item without text does not parse, as any other text that is no number; other children than
// the items are passed over.
template <typename T>
bool LoadList(const tinyxml2::XMLElement* parent, const char* group, const char* item,
              std::vector<T>& list)
{
    list.clear();
    const tinyxml2::XMLElement* g = Child(parent, group);
    if (!g)
    {
        return false;
    }
    for (const tinyxml2::XMLElement* e = g->FirstChildElement(item); e;
         e = e->NextSiblingElement(item))
    {
        T v{};
        if (!Parse(e->GetText(), &v))
        {
            return false;
        }
        list.push_back(v);
    }
    return true;
}

} // namespace xmlnum
} // namespace yrk
