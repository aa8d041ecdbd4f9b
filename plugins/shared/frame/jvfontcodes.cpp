/*
 * Translates between wxFont and the numeric codes kept in plug-in configuration files. FromFont
 * passes the family, style and weight through the ToCode functions, which find a valid code for
 * any input. ApplyTo goes back through the FromCode functions, which return false for an unknown
 * code and leave the caller's value untouched, so it can start from the base font and replace one
 * property at a time. A default face is stored as an empty string and becomes a real name again at
 * the end of ApplyTo, once the family is settled.
 */
#include "plugins/shared/frame/jvfontcodes.h"

#include <wx/settings.h>

namespace yrk
{

namespace
{
// The face the files name when the user kept the dialog's default.
const char* const FileDefaultFace = "MS Shell Dlg 2";

wxString DefaultGuiFace()
{
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFaceName();
}
} // namespace

// A weight on a border goes to the heavier side: 350 is stored as normal and 550 as bold. Weights
// in between are not kept: 600 is stored as bold and comes back as 700.
int JVFontWeightToCode(int weight)
{
    // Half-way between the three weights the files know.
    if (weight < 350)
        return JVFONT_WEIGHT_LIGHT;
    if (weight < 550)
        return JVFONT_WEIGHT_NORMAL;
    return JVFONT_WEIGHT_BOLD;
}

bool JVFontWeightFromCode(int code, wxFontWeight* weight)
{
    switch (code)
    {
    case JVFONT_WEIGHT_NORMAL:
        *weight = wxFONTWEIGHT_NORMAL;
        return true;
    case JVFONT_WEIGHT_LIGHT:
        *weight = wxFONTWEIGHT_LIGHT;
        return true;
    case JVFONT_WEIGHT_BOLD:
        *weight = wxFONTWEIGHT_BOLD;
        return true;
    default:
        return false;
    }
}

int JVFontFamilyToCode(wxFontFamily family)
{
    // wx 3.2 still numbers its families as the files do; anything else is the default family.
    const int code = int(family);
    // wxFONTFAMILY_UNKNOWN lies just past the range, so a font whose family wx cannot tell is
    // stored as 70.
    return code >= JVFONT_FAMILY_DEFAULT && code <= JVFONT_FAMILY_TELETYPE ? code
                                                                           : JVFONT_FAMILY_DEFAULT;
}

bool JVFontFamilyFromCode(int code, wxFontFamily* family)
{
    if (code < JVFONT_FAMILY_DEFAULT || code > JVFONT_FAMILY_TELETYPE)
        return false;
    *family = static_cast<wxFontFamily>(code);
    return true;
}

int JVFontStyleToCode(wxFontStyle style)
{
    switch (style)
    {
    case wxFONTSTYLE_ITALIC:
        return JVFONT_STYLE_ITALIC;
    case wxFONTSTYLE_SLANT:
        return JVFONT_STYLE_SLANT;
    default:
        return JVFONT_STYLE_NORMAL;
    }
}

bool JVFontStyleFromCode(int code, wxFontStyle* style)
{
    switch (code)
    {
    case JVFONT_STYLE_NORMAL:
        *style = wxFONTSTYLE_NORMAL;
        return true;
    case JVFONT_STYLE_ITALIC:
        *style = wxFONTSTYLE_ITALIC;
        return true;
    case JVFONT_STYLE_SLANT:
        *style = wxFONTSTYLE_SLANT;
        return true;
    default:
        return false;
    }
}

wxString JVFontStoredFace(const wxString& face)
{
    // The comparison is exact, so a name that differs only in case is stored as it is.
    if (face == FileDefaultFace || face == DefaultGuiFace())
        return wxString();
    return face;
}

bool JVFontIsDefaultFace(const wxString& storedFace)
{
    return storedFace.empty() || storedFace == FileDefaultFace;
}

JVFontCodes JVFontCodes::FromFont(const wxFont& font)
{
    JVFontCodes c;
    c.m_pointSize = font.GetPointSize();
    c.m_family = JVFontFamilyToCode(font.GetFamily());
    c.m_style = JVFontStyleToCode(font.GetStyle());
    c.m_weight = JVFontWeightToCode(font.GetNumericWeight());
    c.m_underlined = font.GetUnderlined();
    c.m_face = JVFontStoredFace(font.GetFaceName());
    c.m_hasPointSize = c.m_hasFamily = c.m_hasStyle = c.m_hasWeight = true;
    c.m_hasUnderlined = c.m_hasFace = true;
    return c;
}

wxFont JVFontCodes::ApplyTo(const wxFont& base) const
{
    // An invalid base has no properties to read, so the normal font stands in for it.
    const wxFont from = base.IsOk() ? base : *wxNORMAL_FONT;
    int pointSize = from.GetPointSize();
    wxFontFamily family = from.GetFamily();
    wxFontStyle style = from.GetStyle();
    wxFontWeight weight = from.GetWeight();
    bool underlined = from.GetUnderlined();
    wxString face = from.GetFaceName();
    bool familyChanged = false;
    // A size outside 1 to 999 keeps the base font's size.
    if (m_hasPointSize && m_pointSize > 0 && m_pointSize < 1000)
        pointSize = m_pointSize;
    // Any valid family code sets the flag, even one equal to the base family, so a file with a
    // family but no face drops the base face.
    if (m_hasFamily && JVFontFamilyFromCode(m_family, &family))
        familyChanged = true;
    if (m_hasStyle)
        JVFontStyleFromCode(m_style, &style);
    if (m_hasWeight)
        JVFontWeightFromCode(m_weight, &weight);
    if (m_hasUnderlined)
        underlined = m_underlined;
    if (m_hasFace)
        face = m_face;
    else if (familyChanged)
        face.clear(); // the current face may not be of the new family
    if (JVFontIsDefaultFace(face))
    {
        // The face the writer left out was the default GUI face when the family is that face's.
        const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        face = family == wxFONTFAMILY_DEFAULT || family == gui.GetFamily() ? gui.GetFaceName()
                                                                           : wxString();
    }
    wxFontInfo info(pointSize);
    info.Family(family).Style(style).Weight(int(weight)).Underlined(underlined);
    if (!face.empty())
        info.FaceName(face);
    return wxFont(info);
}

wxString JVFontCodes::Describe() const
{
    // The presence flags are not printed: codes with nothing set read "0,70,90,90,0,".
    return wxString::Format("%d,%d,%d,%d,%d,%s", m_pointSize, m_family, m_style, m_weight,
                            m_underlined ? 1 : 0, m_face);
}

} // namespace yrk
