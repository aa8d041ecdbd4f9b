// Fonts in plug-in configuration files: the files keep the font codes of the toolkit the format
// was made with (family 70 to 76, style 90/93/94, weight 90 normal, 91 light, 92 bold), whatever
// the toolkit here numbers them. This is the one place that maps them both ways.
#pragma once

#include <wx/font.h>
#include <wx/string.h>

namespace yrk
{

// The stored codes.
enum JVFontCode
{
    JVFONT_FAMILY_DEFAULT = 70,
    JVFONT_FAMILY_TELETYPE = 76,
    JVFONT_STYLE_NORMAL = 90,
    JVFONT_STYLE_ITALIC = 93,
    JVFONT_STYLE_SLANT = 94,
    JVFONT_WEIGHT_NORMAL = 90,
    JVFONT_WEIGHT_LIGHT = 91,
    JVFONT_WEIGHT_BOLD = 92
};

// A numeric weight of wx 3.2 (100 to 900) as the nearest of light (300), normal (400) and bold
// (700).
int JVFontWeightToCode(int weight);
// The numeric weight of a code; false for a code that names none.
bool JVFontWeightFromCode(int code, wxFontWeight* weight);
int JVFontFamilyToCode(wxFontFamily family);
bool JVFontFamilyFromCode(int code, wxFontFamily* family);
int JVFontStyleToCode(wxFontStyle style);
bool JVFontStyleFromCode(int code, wxFontStyle* style);

// The face a file stores: empty for the face the files were written with by default
// ("MS Shell Dlg 2") and for this system's default GUI face, which the reader puts back.
wxString JVFontStoredFace(const wxString& face);
// True when a stored face stands for the default face.
bool JVFontIsDefaultFace(const wxString& storedFace);

// One font as a file stores it. A field a file lacks (or has in a form that means nothing) is
// flagged as missing, so that the reader keeps the current font's own.
struct JVFontCodes
{
    int m_pointSize = 0;
    int m_family = JVFONT_FAMILY_DEFAULT;
    int m_style = JVFONT_STYLE_NORMAL;
    int m_weight = JVFONT_WEIGHT_NORMAL;
    bool m_underlined = false;
    wxString m_face;

    bool m_hasPointSize = false;
    bool m_hasFamily = false;
    bool m_hasStyle = false;
    bool m_hasWeight = false;
    bool m_hasUnderlined = false;
    bool m_hasFace = false;

    // Every field of the font, all present.
    static JVFontCodes FromFont(const wxFont& font);
    // The base font with every present and meaningful field of these codes in its place. An
    // empty or default stored face gives the default GUI face for the default family and the
    // GUI face's own, and lets the toolkit choose for the other families.
    wxFont ApplyTo(const wxFont& base) const;
    // "pt,family,style,weight,underlined,face": what tests and notes compare.
    wxString Describe() const;
};

} // namespace yrk
