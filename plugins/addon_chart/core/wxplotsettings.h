// The time plot's settings as the plug-in's configuration keeps them: the elements "visuals"
// (colours and styles of the plot's brushes and pens, the text colour, the two distances) and
// "parameters" (mode flags, ruler visibility, scale, x zoom, origin, painter), as plain data
// between the window and the XML. Reading is lenient: what is missing stays as it was, and a
// value this program could never have written is ignored, so a damaged or hostile file changes
// nothing it does not hold in good form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tinyxml2
{
class XMLElement;
}

namespace yrk
{

struct wxPlotBrushSetting
{
    int m_red = 0, m_green = 0, m_blue = 0;
    // The toolkit's brush style code (100 solid, 106 transparent, 111 to 116 hatches).
    int m_style = 100;
    bool operator==(const wxPlotBrushSetting& o) const
    {
        return m_red == o.m_red && m_green == o.m_green && m_blue == o.m_blue &&
               m_style == o.m_style;
    }
};

struct wxPlotPenSetting
{
    int m_red = 0, m_green = 0, m_blue = 0;
    // The toolkit's pen style code (100 solid, 101 dotted, 102 to 104 dashes, 106 transparent,
    // 111 to 116 hatches); style and width 0 for a pen without data.
    int m_style = 100;
    int m_width = 1;
    bool operator==(const wxPlotPenSetting& o) const
    {
        return m_red == o.m_red && m_green == o.m_green && m_blue == o.m_blue &&
               m_style == o.m_style && m_width == o.m_width;
    }
};

struct wxPlotColourSetting
{
    int m_red = 0, m_green = 0, m_blue = 0;
    bool operator==(const wxPlotColourSetting& o) const
    {
        return m_red == o.m_red && m_green == o.m_green && m_blue == o.m_blue;
    }
};

// Every field is optional: a saved window fills them all; a read fills what the XML held in
// good form (and, in a present "parameters" element, the defaults of missing flags).
struct wxPlotSettings
{
    // 0 background, 1 ruler, 2 mag (zoom band), 3 graph_alternate (bar fill).
    std::optional<wxPlotBrushSetting> m_brushes[4];
    // 0 graph, 1 zeroline, 2 helplines, 3 thinhelplines.
    std::optional<wxPlotPenSetting> m_pens[4];
    std::optional<wxPlotColourSetting> m_text;
    std::optional<int> m_minDeltaX; // label spacing, 1 to 500
    std::optional<int> m_minDeltaY; // minimum tick distance, 10 to 100

    std::optional<bool> m_autorange;
    std::optional<bool> m_autoscale;
    std::optional<bool> m_follow;
    std::optional<bool> m_xruler;
    std::optional<bool> m_yruler;
    std::optional<double> m_yscale;    // finite and above 0
    std::optional<int> m_xzoom;        // not 0
    std::optional<int64_t> m_zeroline; // clamped to what the scale can place
    std::optional<int> m_painter;      // 0 lines, 1 bars, 2 spline
};

// The limits a read keeps to (and the key commands of the window).
constexpr int wxPlotMinLabelSpacing = 1;
constexpr int wxPlotMaxLabelSpacing = 500;
constexpr int wxPlotMinTickDistance = 10;
constexpr int wxPlotMaxTickDistance = 100;
// A pen this program draws with is at most this wide; a wider one cannot come from it.
constexpr int wxPlotMaxPenWidth = 100;

bool wxPlotIsBrushStyle(int style);
bool wxPlotIsPenStyle(int style);

// Appends a new "visuals" and a new "parameters" element, in that order, to the node, with the
// attributes in their fixed order; a field without a value writes nothing.
void wxWritePlotSettings(tinyxml2::XMLElement* node, const wxPlotSettings& settings);
// Reads "visuals" and "parameters" under the node into the settings: a field is set only when
// its attribute is present and in good form; with "parameters" present, a missing autorange,
// follow, xruler or yruler reads as 1 and a missing autoscale as 0.
void wxReadPlotSettings(const tinyxml2::XMLElement* node, wxPlotSettings& settings);

// "yscale" in the C locale with the digits that read back to the same double.
std::string wxPlotFormatScale(double scale);

} // namespace yrk
