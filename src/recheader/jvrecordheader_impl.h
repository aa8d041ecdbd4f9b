// The template part of the recording headers (included by jvrecordheader.h).
#pragma once

#include "src/xml/jvxml.h"

#include <tinyxml2.h>

#include <cstring>

namespace yrk
{

namespace detail
{

// White space between elements is the printer's layout, not content.
inline bool IsBlankText(const tinyxml2::XMLNode* node)
{
    const tinyxml2::XMLText* text = node->ToText();
    if (!text || text->CData())
    {
        return false;
    }
    for (const char* p = text->Value(); p && *p; ++p)
    {
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
        {
            return false;
        }
    }
    return true;
}

} // namespace detail

template <typename T, typename Load>
bool ReadRecordset(const tinyxml2::XMLElement* set, uint32_t* rows, std::vector<T>* list, Load load)
{
    uint32_t requests = 0;
    if (!set || !AttrUInt32(set, "requests", &requests) || !AttrUInt32(set, "rows", rows))
    {
        return false;
    }
    uint32_t count = 0;
    for (const tinyxml2::XMLNode* node = set->FirstChild(); node; node = node->NextSibling())
    {
        if (detail::IsBlankText(node))
        {
            continue;
        }
        const tinyxml2::XMLElement* e = node->ToElement();
        if (!e || std::strcmp(e->Name(), "request") != 0)
        {
            return false; // a comment, a text or another element
        }
        if (++count > requests)
        {
            return false;
        }
        T item;
        load(item, e);
        list->push_back(item);
    }
    return count == requests;
}

} // namespace yrk
