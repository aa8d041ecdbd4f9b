// The numeric display's part of the plug-in configuration: one "request_display" per entry,
// "background" and "state", read with C-locale numbers. What a file leaves out or spoils keeps
// what the list has.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>

#include <vector>

#include "plugins/shared/frame/jvfontcodes.h"

namespace tinyxml2
{
class XMLElement;
}

namespace yrk
{

struct DisplayEntry;

// One "request_display" as read: the font fields it holds and its colour, if it holds one.
struct JVStoredDisplay
{
    JVFontCodes m_font;
    bool m_hasColour = false;
    wxColour m_colour;
};

JVStoredDisplay JVReadRequestDisplay(const tinyxml2::XMLElement* element);
// "red", "green", "blue", "pt", "family", "style", "weight", "underlined", "face", in this order.
void JVWriteRequestDisplay(tinyxml2::XMLElement* element, const wxColour& colour,
                           const wxFont& font);

// One entry's look as the configuration keeps it.
struct JVDisplayLook
{
    wxColour m_colour;
    JVFontCodes m_font;
};

// A font that is not set counts as the toolkit's normal font.
JVDisplayLook JVDisplayLookOf(const wxColour& colour, const wxFont& font);

// The display's part of "config": one "request_display" per entry in list order, "background",
// "state".
void JVWriteDisplaySettings(tinyxml2::XMLElement* config, const std::vector<JVDisplayLook>& looks,
                            const wxColour& background, bool paused);
// The entry's colour and font from the stored element; a missing or bad part keeps the
// current one.
void JVApplyStoredDisplay(const JVStoredDisplay& stored, const wxFont& currentFont,
                          const wxColour& currentColour, DisplayEntry& entry);

// "red", "green", "blue" of the element; false (and nothing changed) unless all three are
// numbers from 0 to 255.
bool JVReadColour(const tinyxml2::XMLElement* element, wxColour* colour);
void JVWriteColour(tinyxml2::XMLElement* element, const wxColour& colour);
// "paused" of the "state" element; false when it is missing or not a number.
bool JVReadPaused(const tinyxml2::XMLElement* element, bool* paused);

} // namespace yrk
