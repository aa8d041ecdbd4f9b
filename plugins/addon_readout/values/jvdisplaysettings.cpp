/*
 * Turns the colour and font of display entries, the background and the paused flag into XML
 * attributes and back. Both public writers of a look go through one local helper, so the
 * attributes come out the same whichever is called. Reading takes two steps: the element first
 * becomes a JVStoredDisplay whose flags tell which parts were usable, and JVApplyStoredDisplay
 * then merges those over the current look.
 */
#include "plugins/addon_readout/values/jvdisplaysettings.h"

#include <tinyxml2.h>

#include "plugins/addon_readout/values/jvdisplayentry.h"
#include "src/xml/jvxml.h"

namespace yrk
{

namespace
{
// *value may hold an out-of-range number when this returns false, so the caller passes a local and
// copies it only on success.
bool Component(const tinyxml2::XMLElement* e, const char* name, int32_t* value)
{
    return AttrInt32(e, name, value) && *value >= 0 && *value <= 255;
}

void WriteRequestDisplay(tinyxml2::XMLElement* element, const wxColour& colour,
                         const JVFontCodes& f)
{
    JVWriteColour(element, colour);
    element->SetAttribute("pt", f.m_pointSize);
    element->SetAttribute("family", f.m_family);
    element->SetAttribute("style", f.m_style);
    element->SetAttribute("weight", f.m_weight);
    element->SetAttribute("underlined", f.m_underlined ? 1 : 0);
    SetAttrText(element, "face", f.m_face);
}
} // namespace

JVStoredDisplay JVReadRequestDisplay(const tinyxml2::XMLElement* element)
{
    JVStoredDisplay stored;
    stored.m_hasColour = JVReadColour(element, &stored.m_colour);
    JVFontCodes& f = stored.m_font;
    int32_t v = 0;
    // A size of 0 or below counts as missing: pt="-3" gives m_hasPointSize false and a size of 0.
    f.m_hasPointSize = AttrInt32(element, "pt", &v) && v > 0;
    f.m_pointSize = f.m_hasPointSize ? v : 0;
    f.m_hasFamily = AttrInt32(element, "family", &f.m_family);
    f.m_hasStyle = AttrInt32(element, "style", &f.m_style);
    f.m_hasWeight = AttrInt32(element, "weight", &f.m_weight);
    f.m_hasUnderlined = AttrInt32(element, "underlined", &v);
    // v may still hold the point size when the attribute is absent, so the flag is tested first.
    f.m_underlined = f.m_hasUnderlined && v != 0;
    f.m_hasFace = AttrText(element, "face", &f.m_face);
    return stored;
}

void JVWriteRequestDisplay(tinyxml2::XMLElement* element, const wxColour& colour,
                           const wxFont& font)
{
    const JVDisplayLook look = JVDisplayLookOf(colour, font);
    WriteRequestDisplay(element, look.m_colour, look.m_font);
}

JVDisplayLook JVDisplayLookOf(const wxColour& colour, const wxFont& font)
{
    // Only the font is replaced here; an invalid colour passes through and becomes black when
    // JVWriteColour stores it.
    return {colour, JVFontCodes::FromFont(font.IsOk() ? font : *wxNORMAL_FONT)};
}

void JVWriteDisplaySettings(tinyxml2::XMLElement* config, const std::vector<JVDisplayLook>& looks,
                            const wxColour& background, bool paused)
{
    // The document that owns config must create its new elements. They are appended, so
    // request_display elements already there stay in front.
    tinyxml2::XMLDocument* doc = config->GetDocument();
    for (const JVDisplayLook& look : looks)
    {
        tinyxml2::XMLElement* element = doc->NewElement("request_display");
        WriteRequestDisplay(element, look.m_colour, look.m_font);
        config->InsertEndChild(element);
    }
    tinyxml2::XMLElement* back = doc->NewElement("background");
    JVWriteColour(back, background);
    config->InsertEndChild(back);
    tinyxml2::XMLElement* state = doc->NewElement("state");
    state->SetAttribute("paused", paused ? 1 : 0);
    config->InsertEndChild(state);
}

void JVApplyStoredDisplay(const JVStoredDisplay& stored, const wxFont& currentFont,
                          const wxColour& currentColour, DisplayEntry& entry)
{
    entry.m_colour = stored.m_hasColour ? stored.m_colour : currentColour;
    entry.m_font = stored.m_font.ApplyTo(currentFont);
}

bool JVReadColour(const tinyxml2::XMLElement* element, wxColour* colour)
{
    // Red 10 with green 300 stops at green, and the locals keep *colour untouched.
    int32_t r = 0, g = 0, b = 0;
    if (!element || !Component(element, "red", &r) || !Component(element, "green", &g) ||
        !Component(element, "blue", &b))
        return false;
    *colour = wxColour(uint8_t(r), uint8_t(g), uint8_t(b), wxALPHA_OPAQUE);
    return true;
}

void JVWriteColour(tinyxml2::XMLElement* element, const wxColour& colour)
{
    // Alpha is not stored, so a translucent colour reads back opaque.
    const wxColour c = colour.IsOk() ? colour : *wxBLACK;
    element->SetAttribute("red", int(c.Red()));
    element->SetAttribute("green", int(c.Green()));
    element->SetAttribute("blue", int(c.Blue()));
}

bool JVReadPaused(const tinyxml2::XMLElement* element, bool* paused)
{
    int32_t v = 0;
    if (!element || !AttrInt32(element, "paused", &v))
        return false;
    *paused = v != 0;
    return true;
}

} // namespace yrk
