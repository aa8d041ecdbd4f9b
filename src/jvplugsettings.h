// The settings a plug-in program reads, behind one door: the keys, the store and the language
// numbers kept in it.
#pragma once

#include <memory>

#include <wx/string.h>

class wxConfigBase;

namespace yrk
{

namespace JVPlugKeys
{
constexpr const char* Language = "/misc/language";
constexpr const char* NumDigits = "/settings/numdigits";
} // namespace JVPlugKeys

// The store shared with the controller: ~/.Juvano, falling back to /etc/Juvano.conf.
std::unique_ptr<wxConfigBase> OpenPluginConfig();

// The language number kept in the store (56 English, 87 to 92 German and its regions) as the
// toolkit's language; English for numbers the table does not know.
int LanguageFromStoredNumber(long number);

// "/misc/language", written back as 56 when missing.
long ReadLanguageNumber(wxConfigBase& config);
// "/settings/numdigits" within 3 to 9, 6 when missing.
int ReadNumDigits(wxConfigBase& config);

} // namespace yrk
