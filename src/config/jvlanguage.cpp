/*
 * Maps the stored language numbers to locale names and on to the window library's identifiers,
 * through one constant table searched from top to bottom. Command-line values and system locale
 * names are turned into table entries; stored numbers go the other way, through Find to ToLibrary.
 * The order of the table matters, since several entries share a language or a canonical name and
 * the first match wins.
 */
#include "src/config/jvlanguage.h"

#include <wx/intl.h>

#include <iterator>

namespace yrk
{

namespace
{
// The numbers are those plug-ins and older files know; the names are the usual locale names.
const JVLanguageEntry Table[] = {
    {56, "en_GB", "English"},
    {57, "en_GB", "English (U.K.)"},
    {58, "en_US", "English (U.S.)"},
    {59, "en_AU", "English (Australia)"},
    {60, "en_BZ", "English (Belize)"},
    {61, "en_CA", "English (Canada)"},
    {62, "en_CB", "English (Caribbean)"},
    {63, "en_DK", "English (Denmark)"},
    {64, "en_IE", "English (Eire)"},
    {65, "en_JM", "English (Jamaica)"},
    {66, "en_NZ", "English (New Zealand)"},
    {67, "en_PH", "English (Philippines)"},
    {68, "en_ZA", "English (South Africa)"},
    {69, "en_TT", "English (Trinidad & Tobago)"},
    {70, "en_ZW", "English (Zimbabwe)"},
    {87, "de_DE", "German"},
    {88, "de_AT", "German (Austrian)"},
    {89, "de_BE", "German (Belgium)"},
    {90, "de_LI", "German (Liechtenstein)"},
    {91, "de_LU", "German (Luxembourg)"},
    {92, "de_CH", "German (Swiss)"},
};

wxString Before(const wxString& text, char c)
{
    return text.BeforeFirst(c);
}
} // namespace

const JVLanguageEntry* JVLanguage::Find(int number)
{
    for (const JVLanguageEntry& e : Table)
    {
        if (e.number == number)
        {
            return &e;
        }
    }
    return nullptr;
}

const JVLanguageEntry* JVLanguage::Lookup(const wxString& value)
{
    if (value.empty())
    {
        return nullptr;
    }
    // "en_GB" stands in the table twice, so it gives 56 and never 57; the latter is reached here
    // by its description.
    for (const JVLanguageEntry& e : Table)
    {
        if (value.CmpNoCase(e.canonical) == 0 || value.CmpNoCase(e.description) == 0)
        {
            return &e;
        }
    }
    // A separate pass, so that a full match further down wins over a bare language: "de" matches
    // nothing above and gives 87.
    for (const JVLanguageEntry& e : Table)
    {
        if (value.CmpNoCase(Before(e.canonical, '_')) == 0)
        {
            return &e;
        }
    }
    return nullptr;
}

int JVLanguage::FromSystemName(const wxString& canonical)
{
    // Text without the separator comes back whole, so "de_CH.UTF-8" and "de_CH@euro" both become
    // "de_CH", number 92.
    const wxString name = Before(Before(canonical, '.'), '@');
    for (const JVLanguageEntry& e : Table)
    {
        if (name.CmpNoCase(e.canonical) == 0)
        {
            return e.number;
        }
    }
    // A region the table lacks falls back to its language: "de_IT" gives 87.
    const wxString language = Before(name, '_');
    for (const JVLanguageEntry& e : Table)
    {
        if (language.CmpNoCase(Before(e.canonical, '_')) == 0)
        {
            return e.number;
        }
    }
    return JVLANGUAGE_ENGLISH;
}

int JVLanguage::ToLibrary(int number)
{
    const JVLanguageEntry* e = Find(number);
    if (!e)
    {
        return -1;
    }
    const wxLanguageInfo* info = wxLocale::FindLanguageInfo(e->canonical);
    return info ? info->Language : -1;
}

int LanguageFromStoredNumber(long number)
{
    // Plug-ins load plain German for 87; the library's entry for "de_DE" is German (Germany).
    if (number == JVLANGUAGE_GERMAN)
    {
        return wxLANGUAGE_GERMAN;
    }
    const int stored = static_cast<int>(number);
    // The comparison rejects a number that narrowing to int changed: where long has 64 bits,
    // 4294967384 would otherwise pass as 88.
    const int language =
        stored == number && JVLanguage::IsGerman(stored) ? JVLanguage::ToLibrary(stored) : -1;
    return language >= 0 ? language : static_cast<int>(wxLANGUAGE_ENGLISH);
}

} // namespace yrk
