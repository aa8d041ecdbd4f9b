// The language numbers kept in "/misc/language". Plug-ins read these numbers (56 English, 87 to
// 92 German), which differ from the window library's own; this table is the one mapping.
#pragma once

#include <wx/string.h>

namespace yrk
{

struct JVLanguageEntry
{
    int number;            // as stored in "/misc/language"
    const char* canonical; // "de_DE"
    const char* description;
};

constexpr int JVLANGUAGE_ENGLISH = 56;
constexpr int JVLANGUAGE_GERMAN = 87;

class JVLanguage
{
public:
    // The entry of that number, or null.
    static const JVLanguageEntry* Find(int number);
    // The "-l" option's lookup, ignoring letter case: an entry whose canonical name or description
    // equals the value; else the first whose canonical name before "_" equals it. Null when none.
    static const JVLanguageEntry* Lookup(const wxString& value);
    // The number for a canonical name of the system ("de_CH.UTF-8", "en_US", "C"): the exact
    // entry, else the first of its language, else English.
    static int FromSystemName(const wxString& canonical);

    static bool IsGerman(int number) { return number >= 87 && number <= 92; }
    // "de" for the German numbers, else "en".
    static wxString Code(int number) { return IsGerman(number) ? "de" : "en"; }
    // The window library's language identifier for a number (its own table), or -1.
    static int ToLibrary(int number);
};

// The window library's language for a stored number as plug-ins take it: the German numbers
// with their regions, English for every other number.
int LanguageFromStoredNumber(long number);

} // namespace yrk
