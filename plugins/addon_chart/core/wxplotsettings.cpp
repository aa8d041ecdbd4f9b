/*
 * Turns the plot settings into XML attributes and back. Writing turns each field that has a value
 * into text on one of two new elements. Reading takes each attribute through a strict integer,
 * list or number parser and then a range check, and assigns the field only when both succeed, so
 * the caller's earlier values survive bad input. The style checks and limits are applied on
 * reading only; the writer puts down what it is given. Both directions share the name tables,
 * which ties the array positions to the attribute names.
 */
#include "plugins/addon_chart/core/wxplotsettings.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "plugins/plotter/core/scale/wxplotterscale.h"
#include "src/xml/jvxml.h"

namespace yrk
{

namespace
{

// The position in these tables is the index into m_brushes and m_pens. Reordering one without the
// other swaps colours, and renaming an entry makes settings saved earlier unreadable.
const char* const BrushNames[4] = {"background", "ruler", "mag", "graph_alternate"};
const char* const PenNames[4] = {"graph", "zeroline", "helplines", "thinhelplines"};

// The whole text as a decimal integer of that range (blanks around it allowed); none otherwise.
std::optional<int64_t> WholeInteger(const char* text, int64_t lo, int64_t hi)
{
    if (!text)
        return std::nullopt;
    int64_t v = 0;
    if (!ParseLeadingInt64(text, &v))
        return std::nullopt;
    // The text is walked a second time to see what follows the number: "12 " ends at the
    // terminator and passes, while "12px" stops at the p and "12.5" at the dot, and both give
    // none.
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    while (*p >= '0' && *p <= '9')
        ++p;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != '\0' || v < lo || v > hi)
        return std::nullopt;
    return v;
}

// The whole text as a decimal integer, saturated to +-limit; none when it is no integer.
std::optional<int64_t> SaturatedInteger(const char* text, int64_t limit)
{
    if (!text)
        return std::nullopt;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    // At least one digit is required, so an empty text or a lone sign gives none instead of 0.
    if (*p < '0' || *p > '9')
        return std::nullopt;
    int64_t v = 0;
    // Once another digit would pass the limit, v sticks at limit + 1, so a number of any length
    // cannot overflow. With limit 100, "1234" runs 1, 12, 101, 101 and is cut to 100 below.
    for (; *p >= '0' && *p <= '9'; ++p)
        v = v > limit / 10 ? limit + 1 : v * 10 + (*p - '0');
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != '\0')
        return std::nullopt;
    v = std::min(v, limit);
    // The sign is applied after the cut, so "-1234" with limit 100 gives -100 and the range is
    // symmetric.
    return negative ? -v : v;
}

// Exactly `count` integers first in a blank-separated list; none when the list is shorter or a
// word is no integer. Words after them are ignored, as a scanf of the format would.
std::optional<std::vector<int64_t>> Integers(const char* text, size_t count)
{
    if (!text)
        return std::nullopt;
    std::vector<int64_t> out;
    const char* p = text;
    while (out.size() < count)
    {
        while (*p == ' ' || *p == '\t')
            ++p;
        // The text ended before enough numbers were found: "10 20" for a count of 3 gives none,
        // not a partial list.
        if (*p == '\0')
            return std::nullopt;
        const char* end = p;
        while (*end != '\0' && *end != ' ' && *end != '\t')
            ++end;
        // The word is copied out because WholeInteger needs text that ends where the word does.
        const std::string word(p, end);
        // The 32-bit range is what lets the readers below cast each value to int without loss.
        const std::optional<int64_t> v = WholeInteger(word.c_str(), INT32_MIN, INT32_MAX);
        if (!v)
            return std::nullopt;
        out.push_back(*v);
        p = end;
    }
    return out;
}

bool IsColour(int64_t v)
{
    return v >= 0 && v <= 255;
}

std::optional<wxPlotBrushSetting> ReadBrush(const char* text)
{
    // The order is red, green, blue, style. "0 200 0 100" is a solid green; "0 200 0 105" is
    // refused as a whole, since 105 is no accepted brush style. The check for a missing list must
    // come first, as the others read its elements.
    const auto v = Integers(text, 4);
    if (!v || !IsColour((*v)[0]) || !IsColour((*v)[1]) || !IsColour((*v)[2]) ||
        !wxPlotIsBrushStyle(int((*v)[3])))
        return std::nullopt;
    return wxPlotBrushSetting{int((*v)[0]), int((*v)[1]), int((*v)[2]), int((*v)[3])};
}

std::optional<wxPlotPenSetting> ReadPen(const char* text)
{
    // As for a brush, with the width as fifth number: "0 0 0 100 1" is a solid black pen one wide.
    // A width of 101 is refused, not reduced to the maximum.
    const auto v = Integers(text, 5);
    if (!v || !IsColour((*v)[0]) || !IsColour((*v)[1]) || !IsColour((*v)[2]) ||
        !wxPlotIsPenStyle(int((*v)[3])) || (*v)[4] < 0 || (*v)[4] > wxPlotMaxPenWidth)
        return std::nullopt;
    return wxPlotPenSetting{int((*v)[0]), int((*v)[1]), int((*v)[2]), int((*v)[3]), int((*v)[4])};
}

std::optional<wxPlotColourSetting> ReadColour(const char* text)
{
    const auto v = Integers(text, 3);
    if (!v || !IsColour((*v)[0]) || !IsColour((*v)[1]) || !IsColour((*v)[2]))
        return std::nullopt;
    return wxPlotColourSetting{int((*v)[0]), int((*v)[1]), int((*v)[2])};
}

// A flag of "parameters": 0 or 1; missing gives the default; anything else changes nothing.
void ReadFlag(const tinyxml2::XMLElement* e, const char* name, bool fallback,
              std::optional<bool>& out)
{
    const char* text = e->Attribute(name);
    if (!text)
    {
        out = fallback;
        return;
    }
    if (const auto v = WholeInteger(text, 0, 1))
        out = *v == 1;
}

// Serves lists of three, four and five numbers: snprintf ignores arguments the format does not
// use. Five ints of at most 11 characters and four blanks make 59, which fits the buffer.
std::string Format(const char* format, int a, int b, int c, int d = 0, int e = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c, d, e);
    return text;
}

} // namespace

bool wxPlotIsBrushStyle(int style)
{
    // Stipples need a bitmap no file carries.
    return style == 100 || style == 106 || (style >= 111 && style <= 116);
}

bool wxPlotIsPenStyle(int style)
{
    // 105 (user dashes) needs a dash list, stipples a bitmap: neither is in a file.
    return (style >= 100 && style <= 104) || style == 106 || (style >= 111 && style <= 116);
}

std::string wxPlotFormatScale(double scale)
{
    // Seventeen significant digits read back to the same double; %g never depends on the
    // locale here, as the number formatting of the program stays in the C locale, but the
    // decimal mark is made sure of all the same.
    char text[64];
    // For example, 0.1 is written as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", scale);
    for (char* p = text; *p; ++p)
        if (*p == ',')
            *p = '.';
    return text;
}

void wxWritePlotSettings(tinyxml2::XMLElement* node, const wxPlotSettings& s)
{
    if (!node)
        return;
    // tinyxml2 only links elements made by the same document as their parent, so both come from
    // the node's own document, which also owns them.
    tinyxml2::XMLDocument* doc = node->GetDocument();
    tinyxml2::XMLElement* visuals = doc->NewElement("visuals");
    for (int i = 0; i < 4; ++i)
        if (const auto& b = s.m_brushes[i])
            visuals->SetAttribute(
                BrushNames[i],
                Format("%d %d %d %d", b->m_red, b->m_green, b->m_blue, b->m_style).c_str());
    for (int i = 0; i < 4; ++i)
        if (const auto& p = s.m_pens[i])
            visuals->SetAttribute(PenNames[i], Format("%d %d %d %d %d", p->m_red, p->m_green,
                                                      p->m_blue, p->m_style, p->m_width)
                                                   .c_str());
    if (s.m_text)
        visuals->SetAttribute(
            "text",
            Format("%d %d %d", s.m_text->m_red, s.m_text->m_green, s.m_text->m_blue).c_str());
    if (s.m_minDeltaX)
        visuals->SetAttribute("mindeltax", *s.m_minDeltaX);
    if (s.m_minDeltaY)
        visuals->SetAttribute("mindeltay", *s.m_minDeltaY);
    // The element is added even when it has no attributes. wxReadPlotSettings looks at the first
    // "visuals" and the first "parameters" it finds, so an older pair under the same node would
    // hide this one.
    node->InsertEndChild(visuals);

    tinyxml2::XMLElement* parameters = doc->NewElement("parameters");
    const auto flag = [&](const char* name, const std::optional<bool>& v)
    {
        // Written as the numbers 1 and 0: tinyxml2 writes a bool as "true" or "false", which
        // ReadFlag would not accept.
        if (v)
            parameters->SetAttribute(name, *v ? 1 : 0);
    };
    flag("autorange", s.m_autorange);
    flag("autoscale", s.m_autoscale);
    flag("follow", s.m_follow);
    flag("xruler", s.m_xruler);
    flag("yruler", s.m_yruler);
    if (s.m_yscale)
        parameters->SetAttribute("yscale", wxPlotFormatScale(*s.m_yscale).c_str());
    if (s.m_xzoom)
        parameters->SetAttribute("xzoom", *s.m_xzoom);
    if (s.m_zeroline)
        parameters->SetAttribute("zeroline", std::to_string(*s.m_zeroline).c_str());
    if (s.m_painter)
        parameters->SetAttribute("graph_painter", *s.m_painter);
    // Also added when empty, which matters on reading: an empty "parameters" still sets the five
    // flags to their defaults, whereas an absent one leaves them alone.
    node->InsertEndChild(parameters);
}

void wxReadPlotSettings(const tinyxml2::XMLElement* node, wxPlotSettings& s)
{
    if (!node)
        return;
    if (const tinyxml2::XMLElement* v = node->FirstChildElement("visuals"))
    {
        for (int i = 0; i < 4; ++i)
            if (const auto b = ReadBrush(v->Attribute(BrushNames[i])))
                s.m_brushes[i] = b;
        for (int i = 0; i < 4; ++i)
            if (const auto p = ReadPen(v->Attribute(PenNames[i])))
                s.m_pens[i] = p;
        if (const auto t = ReadColour(v->Attribute("text")))
            s.m_text = t;
        // A distance out of range is ignored, not moved to the nearest limit: "501" keeps the
        // spacing held before.
        if (const auto x = WholeInteger(v->Attribute("mindeltax"), wxPlotMinLabelSpacing,
                                        wxPlotMaxLabelSpacing))
            s.m_minDeltaX = int(*x);
        if (const auto y = WholeInteger(v->Attribute("mindeltay"), wxPlotMinTickDistance,
                                        wxPlotMaxTickDistance))
            s.m_minDeltaY = int(*y);
    }
    if (const tinyxml2::XMLElement* p = node->FirstChildElement("parameters"))
    {
        ReadFlag(p, "autorange", true, s.m_autorange);
        ReadFlag(p, "autoscale", false, s.m_autoscale);
        ReadFlag(p, "follow", true, s.m_follow);
        ReadFlag(p, "xruler", true, s.m_xruler);
        ReadFlag(p, "yruler", true, s.m_yruler);
        double scale = 0.0;
        // The order of the tests matters: the attribute may be missing, and scale holds a read
        // value only once the parse has succeeded.
        if (const char* text = p->Attribute("yscale");
            text && ParseLeadingDouble(text, &scale) && wxPlotterScale::IsValidScale(scale))
            s.m_yscale = scale;
        // Positive zooms count points per column and negative ones columns per point: 4 puts four
        // points in a column, -4 spreads one point over four. 0 has no meaning on that scale and
        // is ignored.
        if (const auto z = WholeInteger(p->Attribute("xzoom"), INT32_MIN, INT32_MAX); z && *z != 0)
            s.m_xzoom = int(*z);
        // Any integer is a place for the origin; one beyond what the scale reaches is put at
        // its edge.
        if (const auto origin =
                SaturatedInteger(p->Attribute("zeroline"), wxPlotterScale::FarPixels))
            s.m_zeroline = *origin;
        if (const auto g = WholeInteger(p->Attribute("graph_painter"), 0, 2))
            s.m_painter = int(*g);
    }
}

} // namespace yrk
