/*
 * Opens the wxConfig store and reads from it so that a missing entry still gives a usable value.
 * The language number comes back raw and needs the table lookup before wx can use it.
 */
#include "src/jvplugsettings.h"

#include <algorithm>
#include <cstdlib>

#include <wx/fileconf.h>
#include <wx/intl.h>

namespace yrk
{

std::unique_ptr<wxConfigBase> OpenPluginConfig()
{
    const char* home = std::getenv("HOME");
    // With HOME unset or empty the path is ./.Juvano, relative to the working directory.
    const wxString local = wxString::FromUTF8(home && *home ? home : ".") + "/.Juvano";
    auto config =
        std::make_unique<wxFileConfig>("Juvano", wxEmptyString, local, "/etc/Juvano.conf",
                                       wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
    return config;
}

int LanguageFromStoredNumber(long number)
{
    // The stored numbers are the older toolkit's; ours count differently.
    static const struct
    {
        long stored;
        int language;
    } table[] = {
        {56, wxLANGUAGE_ENGLISH},
        {87, wxLANGUAGE_GERMAN},
        {88, wxLANGUAGE_GERMAN_AUSTRIAN},
        {89, wxLANGUAGE_GERMAN_BELGIUM},
        {90, wxLANGUAGE_GERMAN_LIECHTENSTEIN},
        {91, wxLANGUAGE_GERMAN_LUXEMBOURG},
        {92, wxLANGUAGE_GERMAN_SWISS},
    };
    for (const auto& entry : table)
        if (entry.stored == number)
            return entry.language;
    return wxLANGUAGE_ENGLISH;
}

long ReadLanguageNumber(wxConfigBase& config)
{
    long number = 56;
    if (!config.Read(JVPlugKeys::Language, &number))
    {
        config.Write(JVPlugKeys::Language, 56L);
        // Flushed at once, so the default does not wait for the object's destruction to reach the
        // file.
        config.Flush();
        number = 56;
    }
    return number;
}

int ReadNumDigits(wxConfigBase& config)
{
    const long digits = config.ReadLong(JVPlugKeys::NumDigits, 6);
    // Clamped while still a long, so a huge number cannot wrap in the cast: 12 gives 9, 0 gives 3.
    return static_cast<int>(std::clamp(digits, 3L, 9L));
}

} // namespace yrk
